#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ports/MessagePort.h"

// Records every box that was shown and answers from a script; when the script
// runs out it answers OK (or Yes for a Yes/No question).
class ScriptedMessagePort : public ports::MessagePort {
public:
    struct Shown {
        std::string text;
        std::string title;
        ports::Buttons buttons;
    };

    std::vector<Shown> shown;
    std::deque<ports::Answer> answers;

    ports::Answer showMessage(const std::string& text, const std::string& title, ports::Buttons buttons) override
    {
        shown.push_back({text, title, buttons});
        if (!answers.empty()) {
            const ports::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == ports::Buttons::YesNo ? ports::Answer::Yes : ports::Answer::Ok;
    }
};
