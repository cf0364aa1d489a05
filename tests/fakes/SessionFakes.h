/*
 * Each logged fake holds a reference to a Log that the test owns, so the log must outlive the
 * fakes. Each call adds one formatted line: boxes with their buttons and title, input prompts with
 * their default text, status texts. Answers come from public deques, taken from the front, with a
 * fixed fallback once a script is empty. The canvas, feedback and view fakes instead keep what
 * they receive in public fields for direct checks, and log only view focus, display lock and, when
 * given a log, highlight lines and clears.
 */
#pragma once

// Scripted stand-ins for every port the trace workflow talks to. They write
// one shared log, so that a test can compare the whole conversation with the
// person: messages, questions, input boxes and status texts in their order.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ports/CanvasPort.h"
#include "ports/FeedbackPort.h"
#include "ports/InputBoxPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "ports/ViewPort.h"

using Log = std::vector<std::string>;

// Any value not named here, YesNo included, prints as Yes/No.
inline std::string buttonsName(ports::Buttons buttons)
{
    switch (buttons) {
    case ports::Buttons::Ok: return "OK";
    case ports::Buttons::OkCancel: return "OK/Cancel";
    case ports::Buttons::SaveOkCancel: return "Save/OK/Cancel";
    case ports::Buttons::SaveYesNo: return "Save/Yes/No";
    default: return "Yes/No";
    }
}

// Questions take their answers from the script (Yes or OK when it is empty);
// plain messages answer OK without using it.
class LoggedMessages : public ports::MessagePort {
public:
    explicit LoggedMessages(Log& log) : log_(log) { }
    std::deque<ports::Answer> answers;
    ports::Answer showMessage(const std::string& text, const std::string& title, ports::Buttons buttons) override
    {
        log_.push_back("box " + buttonsName(buttons) + " [" + title + "] " + text);
        // OK-only boxes never take a scripted answer, so a script lists answers for questions
        // alone.
        if (buttons != ports::Buttons::Ok && !answers.empty()) {
            const ports::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        const bool yesNo = buttons == ports::Buttons::YesNo || buttons == ports::Buttons::SaveYesNo;
        // With an empty script, Yes/No kinds answer Yes and every other button set answers OK.
        return yesNo ? ports::Answer::Yes : ports::Answer::Ok;
    }

private:
    Log& log_;
};

class LoggedInput : public ports::InputBoxPort {
public:
    explicit LoggedInput(Log& log) : log_(log) { }
    std::deque<std::optional<std::string>> answers;
    // left and top keep the position passed with the latest input box.
    double left = 0, top = 0;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, double l, double t) override
    {
        log_.push_back("input [" + title + "] " + prompt + " (" + defaultText + ")");
        left = l;
        top = t;
        // An empty script answers "1"; a scripted empty optional is returned as it is.
        auto answer = answers.empty() ? std::optional<std::string>("1") : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }

private:
    Log& log_;
};

class LoggedStatus : public ports::StatusPort {
public:
    explicit LoggedStatus(Log& log) : log_(log) { }
    void statusCaption(const std::string& messStr) override { log_.push_back("status " + messStr); }

private:
    Log& log_;
};

// Records the primitives drawn since the last clear.
class RecordingCanvas : public ports::CanvasPort {
public:
    // One drawing call: a kind name, its numbers in argument order, and the colour.
    struct Primitive {
        std::string kind;
        std::vector<double> values;
        ports::Rgb color;
    };
    std::vector<Primitive> drawn;
    int clears = 0;

    void dot(double x, double y, ports::Rgb c) override { drawn.push_back({"dot", {x, y}, c}); }
    void line(double x1, double y1, double x2, double y2, ports::Rgb c) override
    {
        drawn.push_back({"line", {x1, y1, x2, y2}, c});
    }
    void circle(double cx, double cy, double r, ports::Rgb c) override { drawn.push_back({"circle", {cx, cy, r}, c}); }
    void arc(double cx, double cy, double r, double a, double b, ports::Rgb c) override
    {
        drawn.push_back({"arc", {cx, cy, r, a, b}, c});
    }
    void lineLabel(double x1, double y1, double x2, double y2, const std::string& text, ports::Rgb c) override
    {
        // The label text becomes part of the kind, so a test matches it through the kind string.
        drawn.push_back({"label " + text, {x1, y1, x2, y2}, c});
    }
    void clear() override
    {
        drawn.clear();
        // clears counts the calls, so a test can tell a canvas that was cleared from one that
        // never was.
        ++clears;
    }
};

// Keeps what follows the pointer, the scale and the highlight. With a log,
// the highlight's drawing and clearing are logged beside the questions.
class RecordingFeedback : public ports::FeedbackPort {
public:
    // Only lines and clears are logged; other primitives are recorded without a log entry.
    class Highlight : public RecordingCanvas {
    public:
        Log* log = nullptr;
        std::vector<Primitive> cleared;  // what the last clear took away
        void line(double x1, double y1, double x2, double y2, ports::Rgb c) override
        {
            RecordingCanvas::line(x1, y1, x2, y2, c);
            if (log)
                log->push_back("highlight line");
        }
        void clear() override
        {
            // Copied before the base clear empties drawn.
            cleared = drawn;
            RecordingCanvas::clear();
            if (log)
                log->push_back("highlight cleared");
        }
    };

    ports::PointerFeedback shown;
    std::string scale;
    Highlight highlighted;
    ports::PanPointer pan = ports::PanPointer::None;

    void showPointerFeedback(const ports::PointerFeedback& feedback) override { shown = feedback; }
    void showScale(const std::string& text) override { scale = text; }
    // Returns the same Highlight each time, so what is drawn through it stays open to checks.
    ports::CanvasPort& highlight() override { return highlighted; }
    void showPan(ports::PanPointer p) override { pan = p; }
};

class FakeView : public ports::ViewPort {
public:
    explicit FakeView(Log& log) : log_(log) { }
    // mode stays -1 until showTraceMode is called, and cross starts true.
    int mode = -1;
    bool cross = true;

    void focusMainWindow() override { log_.push_back("view focus"); }
    // The window size is fixed at 11500 × 8000 twips.
    double windowWidthTwips() const override { return 11500; }
    double windowHeightTwips() const override { return 8000; }
    void setCrossPointer(bool c) override { cross = c; }
    void showTraceMode(int m) override { mode = m; }
    void lockWindowSize() override { log_.push_back("display lock"); }
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    // busyCalls keeps every setBusy value in order, so paired true and false calls can be checked.
    std::vector<bool> busyCalls;

private:
    Log& log_;
};
