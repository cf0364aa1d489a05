#pragma once

#include <string>

namespace ports {

// The buttons a message box offers. The two Save forms are a question's own
// buttons with 保存 before them, offered while the work has unsaved changes;
// Escape, or closing the box, answers as Cancel or No does.
enum class Buttons { Ok, OkCancel, YesNo, SaveOkCancel, SaveYesNo };

// The answer codes of a message box; the numbers are the ones the program
// has always compared against.
enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7, Save = 8 };

// Every message and question box of the program goes through this port. Texts
// and titles are UTF-8 and may contain CR LF. The main window shows a real
// box; tests answer from a script and record what was shown.
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual Answer showMessage(const std::string& text, const std::string& title, Buttons buttons) = 0;
};

}  // namespace ports
