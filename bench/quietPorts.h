/*
 * One object stands for all five port interfaces, so a benchmark can pass it wherever any of them
 * is wanted. Each question returns at once with a fixed answer, and each display call does
 * nothing.
 */
#pragma once

// The session's ports that ask or tell the person something, answering
// nothing and showing nothing: a benchmark measures the work, not the asking.

#include <optional>
#include <string>

#include "ports/InputBoxPort.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"
#include "ports/ViewPort.h"

struct QuietPorts : ports::MessagePort, ports::InputBoxPort, ports::StatusPort, ports::ViewPort, ports::ProgressPort {
    ports::Answer showMessage(const std::string&, const std::string&, ports::Buttons) override
    {
        // Ok for every message, whatever buttons were offered.
        return ports::Answer::Ok;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&, double,
                                        double) override
    {
        // No text, as if the box were cancelled.
        return std::nullopt;
    }
    void statusCaption(const std::string&) override { }
    void focusMainWindow() override { }
    // A fixed window size keeps anything sized to the window the same from run to run.
    double windowWidthTwips() const override { return 11500; }
    double windowHeightTwips() const override { return 8000; }
    void setCrossPointer(bool) override { }
    void showTraceMode(int) override { }
    void lockWindowSize() override { }
    void setBusy(bool) override { }
    void setMaximum(int) override { }
    void setValue(int) override { }
    void setVisible(bool) override { }
};
