#pragma once

// What the program is asked to do on its command line:
//   quorline [FILE]
//   quorline --export-dxf OUT.dxf [--dxf-form exact|r12] FILE.quorline
//   quorline --help

#include <QString>
#include <QStringList>
#include <optional>

#include "trace/settings.h"

struct CommandLine {
    enum class Run { Window, Help, ExportDxf, Wrong };
    Run run = Run::Window;
    QString file;  // the picture or trace file to open, or the trace file to export
    QString dxfPath;
    std::optional<trace::DxfForm> dxfForm;  // none: the form the trace file names
    QString whatIsWrong;  // for Wrong
};

// The arguments after the program's name.
CommandLine readCommandLine(const QStringList& arguments);

// The text of --help.
QString commandLineHelp();

// Runs the export the command line asks for, without a window: 0 when the
// file was written, else 1 with the reason on standard error.
int exportFromCommandLine(const CommandLine& command);
