#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ports/MessagePort.h"

// Records every box that was shown and answers from a script; when the script
// runs out it answers OK (or Yes for a question answered Yes or No).
inline bool isYesNo(ports::Buttons buttons)
{
    return buttons == ports::Buttons::YesNo || buttons == ports::Buttons::SaveYesNo;
}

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
        return isYesNo(buttons) ? ports::Answer::Yes : ports::Answer::Ok;
    }
};
