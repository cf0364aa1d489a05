// Draws the program's icon from its SVG at the sizes desktops ask for:
// <folder>/<size>.png for every size given.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Program name, SVG, folder and at least one size.
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons <icon.svg> <folder> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "make_icons: cannot make %s\n", argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        // toInt gives 0 for text that is not a number. That size, or a negative one, ends the run
        // at the check below.
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        // A transparent start leaves areas the SVG does not paint see-through.
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a target rectangle the SVG is scaled to the whole size x size image.
        renderer.render(&painter);
        painter.end();
        const QString path = folder.filePath(QString::number(size) + ".png");
        // The first failure returns 1; icons for sizes before it stay written.
        if (size <= 0 || !icon.save(path, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
