/*
 * Declares the Qt implementations of the message, input box, file dialog, status and progress
 * ports, along with the text and filter converters they share. Each class keeps a raw pointer to
 * the widget it works through, set at construction and never deleted here. The dialog classes use
 * it as the parent of the boxes they open, and it may be null. The status and progress classes
 * write straight to their label or bar on each call.
 */
#pragma once

#include <QString>

#include "ports/FileDialogPort.h"
#include "ports/InputBoxPort.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"

class QLabel;
class QProgressBar;
class QWidget;

// The Qt forms of the ports: real boxes and dialogs owned by the main window.

QString fromPortText(const std::string& text);

class QtMessageBox : public ports::MessagePort {
public:
    explicit QtMessageBox(QWidget* owner) : owner_(owner) { }
    ports::Answer showMessage(const std::string& text, const std::string& title, ports::Buttons buttons) override;

private:
    QWidget* owner_;
};

class QtInputBox : public ports::InputBoxPort {
public:
    explicit QtInputBox(QWidget* owner) : owner_(owner) { }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, double left, double top) override;

private:
    // The parent of the input dialog and the origin of its twips position. When it is null, the
    // position counts from the screen's origin.
    QWidget* owner_;
};

class QtFileDialogs : public ports::FileDialogPort {
public:
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) { }
    std::optional<std::string> openFile(const std::string& filter, const std::string& startFolder) override;
    std::optional<std::string> saveFile(const std::string& filter, const std::string& startFolder,
                                        const std::string& fileName) override;

private:
    QWidget* owner_;
};

// "caption|pattern;pattern|..." as a Qt name filter list.
QString qtNameFilter(const std::string& filter);

class StatusLabel : public ports::StatusPort {
public:
    explicit StatusLabel(QLabel* label) : label_(label) { }
    void statusCaption(const std::string& messStr) override;

private:
    QLabel* label_;
};

class ProgressBarPort : public ports::ProgressPort {
public:
    explicit ProgressBarPort(QProgressBar* bar) : bar_(bar) { }
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setVisible(bool visible) override;

private:
    QProgressBar* bar_;
};
