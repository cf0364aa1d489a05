#pragma once

#include <optional>
#include <string>

namespace ports {

// The file dialogs. The filter is written as the program has always written
// it: "caption|pattern;pattern". Paths are UTF-8; no path means Cancel.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;
    virtual std::optional<std::string> openFile(const std::string& filter, const std::string& startFolder) = 0;
    // The save dialog proposes `fileName` in `startFolder`. It never asks
    // about overwriting: the program asks its own question.
    virtual std::optional<std::string> saveFile(const std::string& filter, const std::string& startFolder,
                                                const std::string& fileName) = 0;
};

}  // namespace ports
