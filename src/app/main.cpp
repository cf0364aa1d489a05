#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "Form5.h"

int main(int argc, char* argv[])
{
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
    // An image named on the command line is opened as if chosen in the dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openImageFile(arguments.at(1));
    return app.exec();
}
