#pragma once

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/trace.h"
#include "ports/FileDialogPort.h"
#include "ports/StatusPort.h"
#include "workflows/imageLoader.h"

// Records every status text.
class RecordingStatus : public ports::StatusPort {
public:
    std::vector<std::string> texts;
    void statusCaption(const std::string& messStr) override { texts.push_back(messStr); }
};

// Answers file dialogs from a script; no answer left means Cancel.
class ScriptedFileDialog : public ports::FileDialogPort {
public:
    struct Shown {
        std::string filter;
        std::string startFolder;
        std::string fileName;  // proposed by a save dialog; empty for an open dialog
    };
    std::vector<Shown> shown;
    std::deque<std::optional<std::string>> answers;

    std::optional<std::string> openFile(const std::string& filter, const std::string& startFolder) override
    {
        return answer({filter, startFolder, ""});
    }
    std::optional<std::string> saveFile(const std::string& filter, const std::string& startFolder,
                                        const std::string& fileName) override
    {
        return answer({filter, startFolder, fileName});
    }

private:
    std::optional<std::string> answer(const Shown& dialog)
    {
        shown.push_back(dialog);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Stands in for the image loading: the files it knows load, others do not.
// A loaded picture is shown fitted to `fitted`, as the view would fit it.
class FakeImageLoader : public workflows::ImageLoader {
public:
    std::set<std::string> readable;
    std::vector<std::string> loaded;
    QSize fitted{600, 400};
    bool loadImage(const std::string& path) override
    {
        if (!readable.count(path))
            return false;
        loaded.push_back(path);
        return true;
    }
    QSize fittedPicture() const override { return fitted; }
};
