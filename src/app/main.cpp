#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "Form5.h"
#include "commandLine.h"

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The export and the help need no window, nor a screen.
int runWithoutWindow(int argc, char* argv[], const CommandLine& command)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quorlinetracker");
    switch (command.run) {
    case CommandLine::Run::Help:
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Run::ExportDxf: return exportFromCommandLine(command);
    default:
        std::fputs(("quorline: " + command.whatIsWrong + "\n" + "quorline --help で使い方を表示します。\n")
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 2;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    const CommandLine command = readCommandLine(argumentsOf(argc, argv));
    if (command.run != CommandLine::Run::Window)
        return runWithoutWindow(argc, argv, command);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorlinetracker");
    // Desktops match the window to its menu entry by this name; the icon is
    // the installed one.
    QGuiApplication::setDesktopFileName(QUORLINE_APP_ID);
    QApplication::setWindowIcon(QIcon::fromTheme(QUORLINE_APP_ID));

    // Qt's own dialogs (the file dialogs above all) speak Japanese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const auto store = trace::Settings::openUserStore();
    Form5 window(*store, workflows::locateProgramFiles(QApplication::applicationDirPath()));
    window.show();
    window.start();
    // A picture or trace file named on the command line (or opened from the
    // desktop) is opened as if chosen in the dialog.
    if (!command.file.isEmpty())
        window.openImageFile(command.file);
    return app.exec();
}
