#pragma once

#include <optional>
#include <string>

namespace ports {

// A modal input box with a prompt, a title and a default text, placed with
// its top-left corner at (left, top) twips of the main window. Cancel gives
// no text.
class InputBoxPort {
public:
    virtual ~InputBoxPort() = default;
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText, double left, double top) = 0;
};

}  // namespace ports
