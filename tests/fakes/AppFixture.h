#pragma once

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <memory>

#include "fakes/TraceSetup.h"
#include "Form2.h"
#include "Form5.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/imageDrawing.h"

// The real window with scripted ports, a settings store and a program
// folder of its own.
struct App {
    QTemporaryDir dir;
    QSettings store{dir.filePath("Quorlinetracker.ini"), QSettings::IniFormat};
    Log log;
    LoggedMessages messages{log};
    LoggedInput input{log};
    ScriptedFileDialog files;
    FakeImageLoader images;
    std::unique_ptr<Form5> window;

    void open()
    {
        window = std::make_unique<Form5>(store, workflows::ProgramFiles::allIn(dir.path()), WindowPorts{&messages, &input, &files, &images});
        window->show();
        window->start();
    }

    // A trace in progress with a common scale of 1 and two picked points.
    void openTracing()
    {
        open();
        trace::Trace& trace = trace::TraceSetup::of(window->document());
        trace.traceState = trace::TraceState::Tracing;
        trace.scaleX = 1;
        trace.scaleY = 1;
        window->session().pickPoint(150, 150);
        window->session().pickPoint(300, 300);
        log.clear();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The window's outer size when it next opens, as the stored placement.
    void storeWindowSize(QSize outer)
    {
        store.setValue("Form/z_width", outer.width() * trace::twipsPerPixel);
        store.setValue("Form/z_height", outer.height() * trace::twipsPerPixel);
    }

    // Surface twips of a point of the shown picture (its pixels' corners at
    // whole numbers), wherever the view draws it now.
    QPointF twipsOf(QPointF picturePoint) const
    {
        const trace::Trace& t = window->trace();
        const image::ImageDrawing drawn =
            image::imageDrawing(t.picture.size(), window->view().fitRatio(), window->view().transform().zoom);
        return drawn.transform.map(picturePoint) * trace::twipsPerPixel;
    }

    // A press of the left button at surface twips, as the trace receives it.
    void pressAt(QPointF twips) { window->session().mousePressed(trace::MouseButton::Left, 0, twips.x(), twips.y()); }

    // The pointer readout with the pointer at surface twips: "X 1.50  Y 2.00".
    QString readoutAt(QPointF twips) const
    {
        window->session().pointerMoved(twips.x(), twips.y(), 0, true);
        return find<QLabel>("pointerReadout")->text();
    }

    template <typename T> T* find(const QString& name) const { return window->findChild<T*>(name); }

    QAction* toolButton(const QString& key) const
    {
        for (QAction* action : find<QToolBar>("tbToolBar")->actions()) {
            if (action->data().toString() == key)
                return action;
        }
        return nullptr;
    }

    int checkedMode() const
    {
        for (int i = 0; i < 4; ++i) {
            if (find<QRadioButton>(QString("Option1_%1").arg(i))->isChecked())
                return i;
        }
        return -1;
    }

    // What a command changed, in one line.
    QString summary() const
    {
        const auto* help = window->findChild<QTextBrowser*>("helpWindow");
        return QString("elements=%1 picks=%2 mode=%3 boxes=%4 fileDialogs=%5 settings=%6 help=%7")
            .arg(window->trace().elementCount)
            .arg(window->trace().pickedCount)
            .arg(checkedMode())
            .arg(log.size())
            .arg(files.shown.size())
            .arg(window->settingsDialog()->isVisible())
            .arg(help && help->isVisible());
    }
};

