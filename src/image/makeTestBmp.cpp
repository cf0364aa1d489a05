// Writes the probe picture "test.bmp" into the program folder at build time.

#include <QImageWriter>
#include <cstdio>

#include "image/probePicture.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_bmp <path of test.bmp>\n");
        return 2;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "bmp");
    if (!writer.write(image::makeProbePicture())) {
        std::fprintf(stderr, "make_test_bmp: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
