#include <QApplication>

#include "Form5.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorlinetracker");
    Form5 window;
    window.resize(767, 533);
    window.show();
    return app.exec();
}
