// Hands every input to the picture reading the program does: the format told
// by the content, the pages counted, the first page reduced to the default
// working size. Escape comes after a second, as a person would press it on a
// large picture. A refusal is a good outcome; a crash, a sanitizer report or
// a read that goes on long after Escape is not.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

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
    image::ReadControl control;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread escape([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(1), [&] { return done; }))
            control.cancel();
    });
    image::pageCount(scratchPath, &control);
    image::ReadRequest request;
    request.targetFor = [](QSize original) { return image::reducedSize(original, 1200); };
    request.control = &control;
    const image::ReadPicture read = image::readPicture(scratchPath, request);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    escape.join();
    if (read.failure == image::ReadFailure::None && read.image.isNull())
        std::abort();
    return 0;
}
