#pragma once

#include <QAction>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <memory>

#include "Form2.h"
#include "Form5.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"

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
        trace::Trace& trace = window->document().startHistory();
        trace.traceState = trace::TraceState::Tracing;
        trace.scaleX = 1;
        trace.scaleY = 1;
        window->session().pickPoint(150, 150);
        window->session().pickPoint(300, 300);
        log.clear();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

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

