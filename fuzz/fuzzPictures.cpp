// Hands every input to the picture reading the program does: the format told
// by the content, the pages counted, the first page reduced to the default
// working size. A refusal is a good outcome; a crash, a sanitizer report or
// a hang is not.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

#include "image/pictureReading.h"
#include "image/preparation.h"

namespace {

QString scratchPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // PDF pages are rendered through Qt's GUI classes, which want an
    // application; no window system is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    scratchPath = QDir::temp().filePath(QString("quorline_fuzz_%1").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        scratch.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    scratch.close();
    image::pageCount(scratchPath);
    image::ReadRequest request;
    request.targetFor = [](QSize original) { return image::reducedSize(original, 1200); };
    const image::ReadPicture read = image::readPicture(scratchPath, request);
    if (read.failure == image::ReadFailure::None && read.image.isNull())
        std::abort();
    return 0;
}
