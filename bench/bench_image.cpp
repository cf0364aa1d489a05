// Preparing large scans (10000 x 7000 pixels, JPEG and PNG) to the default
// working size of 1200 pixels with smoothing: wall time and memory above the
// idle process, against vipsthumbnail --size 1200 when it is installed.
// Every measurement runs in a fresh process of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "image/preparation.h"

extern char** environ;

namespace {

constexpr int rounds = 7;

// Resident memory figures of this process from /proc, in KiB.
long statusKiB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child: one preparation; prints milliseconds, idle and peak KiB.
int prepareOnce(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QImageReader::supportedImageFormats();  // the format plugins are part of the idle program
    const long idle = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const image::PreparedImage prepared = image::prepareImage(argv[2], {1200, 0, 1}, argv[3], nullptr, nullptr);
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const long peak = statusKiB("VmHWM:");
    if (!prepared.ok()) {
        std::fprintf(stderr, "%s\n", prepared.message.c_str());
        return 1;
    }
    std::printf("%.1f %ld %ld %dx%d\n", milliseconds, idle, peak, prepared.image.width(), prepared.image.height());
    return 0;
}

// A scanned A0 drawing: white paper, a one-pixel grid, thin diagonal lines
// and circles, and some lettering.
QImage makeScan()
{
    QImage scan(10000, 7000, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    painter.setPen(QPen(Qt::black, 0));
    for (int x = 40; x < scan.width(); x += 97)
        painter.drawLine(x, 0, x, scan.height() - 1);
    for (int y = 30; y < scan.height(); y += 89)
        painter.drawLine(0, y, scan.width() - 1, y);
    for (int i = 0; i < 40; ++i) {
        painter.drawLine(i * 250, 0, scan.width() - 1 - i * 100, scan.height() - 1);
        painter.drawEllipse(QPoint(500 + i * 230, 3500 + (i % 7) * 300), 150 + i * 20, 150 + i * 20);
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(48);
    painter.setFont(font);
    for (int y = 200; y < scan.height(); y += 700)
        for (int x = 100; x < scan.width(); x += 1900)
            painter.drawText(x, y, QString("PLAN 1:%1  W%2 x H%3").arg(50 + x % 7).arg(x * 3).arg(y + 1200));
    return scan;
}

struct Figures {
    double milliseconds = 1e300;
    double megabytes = 0;  // above idle for ours, whole process for vipsthumbnail

    // The best time and the highest memory of several runs.
    void add(const Figures& run)
    {
        milliseconds = std::min(milliseconds, run.milliseconds);
        megabytes = std::max(megabytes, run.megabytes);
    }
};

std::optional<Figures> prepareInChild(const QString& file, const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--prepare", file, folder});
    child.waitForFinished(-1);
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || values.size() < 3) {
        std::fprintf(stderr, "preparation failed: %s\n", child.readAllStandardError().constData());
        return std::nullopt;
    }
    return Figures{values[0].toDouble(), (values[2].toDouble() - values[1].toDouble()) / 1024};
}

// Wall time and peak resident memory of one run of a program.
std::optional<Figures> runProgram(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Figures{static_cast<double>(timer.nsecsElapsed()) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024};
}

// The child that draws the scans: only it ever holds a whole one, so the
// figures of the other processes do not inherit its memory.
int makeScans(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage scan = makeScan();
    const QDir dir(argv[2]);
    QImageWriter jpegWriter(dir.filePath("scan.jpg"), "jpeg");
    jpegWriter.setQuality(90);
    QImageWriter pngWriter(dir.filePath("scan.png"), "png");
    return jpegWriter.write(scan) && pngWriter.write(scan) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--prepare")
        return prepareOnce(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--make-scans")
        return makeScans(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(), {"--make-scans", dir.path()});
    if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
        std::fprintf(stderr, "cannot write the test scans in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");

    std::printf("Preparing a 10000 x 7000 scan to 1200 pixels with smoothing (best of %d runs, fresh process each)\n",
                rounds);
    for (const QString& file : {dir.filePath("scan.jpg"), dir.filePath("scan.png")}) {
        // Taken in turns, so that both see the same load of the machine.
        Figures ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            const auto run = prepareInChild(file, dir.path());
            if (!run)
                return 1;
            ours.add(*run);
            if (vips.isEmpty())
                continue;
            const auto thumbnail = runProgram(vips, {file, "--size", "1200", "-o", dir.filePath("thumbnail_%s.jpg")});
            if (!thumbnail) {
                std::fprintf(stderr, "vipsthumbnail failed on %s\n", qPrintable(file));
                return 1;
            }
            theirs.add(*thumbnail);
        }
        std::printf("  %-4s (%4.1f MB file): %7.1f ms, peak %5.1f MB above idle\n",
                    qPrintable(QFileInfo(file).suffix().toUpper()), QFileInfo(file).size() / 1048576.0,
                    ours.milliseconds, ours.megabytes);
        if (!vips.isEmpty())
            std::printf("    vipsthumbnail --size 1200:    %7.1f ms, peak %5.1f MB (whole process); time ratio %.2f\n",
                        theirs.milliseconds, theirs.megabytes, ours.milliseconds / theirs.milliseconds);
    }
    if (vips.isEmpty())
        std::printf("  vipsthumbnail is not installed (Debian: libvips-tools): no comparison\n");
    return 0;
}
