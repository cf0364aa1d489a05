#pragma once

// Scripted stand-ins for what the image command talks to beside the trace
// workflow's ports; they write into the same shared log.

#include <QImage>
#include <deque>
#include <optional>
#include <string>

#include "fakes/SessionFakes.h"
#include "workflows/imageCommand.h"
#include "ports/FileDialogPort.h"
#include "ports/ProgressPort.h"
#include "fakes/ViewWorld.h"

// Answers open dialogs from a script; no answer left means Cancel.
class LoggedFiles : public ports::FileDialogPort {
public:
    explicit LoggedFiles(Log& log) : log_(log) { }
    std::deque<std::optional<std::string>> answers;

    std::optional<std::string> openFile(const std::string& filter, const std::string& startFolder) override
    {
        log_.push_back("open [" + filter + "] " + startFolder);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Save dialogs take the same answers.
    std::optional<std::string> saveFile(const std::string&, const std::string&, const std::string& name) override
    {
        log_.push_back("save " + name);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

private:
    Log& log_;
};

// Records the progress bar's calls in their order.
class RecordingProgress : public ports::ProgressPort {
public:
    std::vector<std::string> calls;
    void setMaximum(int maximum) override { calls.push_back("maximum " + std::to_string(maximum)); }
    void setValue(int value) override { calls.push_back("value " + std::to_string(value)); }
    void setVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
};
