#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "Form5.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorlinetracker");

    // Qt's own dialogs (the file dialogs above all) speak Japanese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const auto store = trace::Settings::openUserStore();
    Form5 window(*store, QApplication::applicationDirPath());
    window.show();
    window.start();
    return app.exec();
}
