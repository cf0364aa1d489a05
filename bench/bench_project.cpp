// Saving and opening the trace file of a full trace (20,001 elements) made
// on a 6000 x 4246 scan: the times (a save names the picture's hash taken
// once at its load; an open checks it against the picture), the file's size
// and the memory an open takes above the idle process (goals: save 100 ms,
// open 200 ms, memory at most twice the file). Then files built to cost the
// most within the limits: what refusing each costs (goals: a second, 256 MB).
// Every open runs in a fresh process of its own.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "timing.h"
#include "trace/safeSave.h"
#include "workflows/savedTrace.h"

namespace {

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

// Makes the peak start again from what is resident now.
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The child: opens the trace file and hashes its picture (when one is
// named); prints the milliseconds, the growth of the peak in KiB and the
// first line of a refusal.
int openOnce(const QString& tracePath, const QString& picturePath)
{
    const long idle = statusKiB("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    QString whatIsWrong;
    const std::optional<workflows::SavedTrace> opened = workflows::openTraceFile(tracePath, whatIsWrong);
    if (opened && !picturePath.isEmpty() && workflows::pictureSha256(picturePath) != opened->picture.sha256)
        whatIsWrong = "the picture's hash differs";
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const long peak = statusKiB("VmHWM:");
    const QString outcome = whatIsWrong.isEmpty() ? QString("opened") : whatIsWrong.split("\r\n").value(1);
    std::printf("%.2f %ld %s\n", took.count(), peak - idle, outcome.toUtf8().constData());
    return 0;
}

struct Opening {
    double milliseconds = 1e300;
    double megabytes = 0;
    QString outcome;
};

// The best time and the highest memory of several fresh processes.
Opening measureOpen(const QString& program, const QString& tracePath, const QString& picturePath, int rounds)
{
    Opening opening;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(program, {"--open", tracePath, picturePath});
        child.waitForFinished(-1);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        opening.milliseconds = std::min(opening.milliseconds, fields.value(0).toDouble());
        opening.megabytes = std::max(opening.megabytes, fields.value(1).toDouble() / 1024);
        opening.outcome = QString::fromUtf8(fields.mid(2).join(' '));
    }
    return opening;
}

// A scanned drawing of the size: paper, a grid, lines and circles, and the
// sensor's noise, which makes its PNG file as large as a real scan's.
void writeScan(const QString& path)
{
    QImage scan(6000, 4246, QImage::Format_Grayscale8);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    painter.setPen(QPen(Qt::black, 2));
    for (int x = 40; x < scan.width(); x += 97)
        painter.drawLine(x, 0, x, scan.height() - 1);
    for (int y = 30; y < scan.height(); y += 89)
        painter.drawLine(0, y, scan.width() - 1, y);
    for (int i = 0; i < 40; ++i) {
        painter.drawLine(i * 150, 0, scan.width() - 1 - i * 100, scan.height() - 1);
        painter.drawEllipse(QPoint(300 + i * 140, 2100 + (i % 7) * 250), 100 + i * 15, 100 + i * 15);
    }
    painter.end();
    std::mt19937 random(1);
    std::uniform_int_distribution<int> grain(-3, 3);
    for (int y = 0; y < scan.height(); ++y) {
        uchar* row = scan.scanLine(y);
        for (int x = 0; x < scan.width(); ++x)
            row[x] = static_cast<uchar>(std::clamp(row[x] + grain(random), 0, 255));
    }
    scan.save(path, "PNG");
}

// The full store, the four kinds in turn over a large sheet, and a pick of
// a hundred points.
workflows::SavedTrace fullTrace()
{
    workflows::SavedTrace saved;
    for (int i = 0; i < static_cast<int>(trace::elementCapacity); ++i) {
        trace::TraceElement e;
        const double x = 12.345678 * i / 7.0;
        const double y = 1120.0 - 0.731 * i;
        e.recNo = static_cast<std::int16_t>(i % 32000);
        e.groupNo = static_cast<std::int16_t>(i / 5 % 32000);
        e.kind = static_cast<trace::ElementKind>(i % 4);
        e.layer = trace::elementLayer;
        e.lineType = trace::elementLineType;
        e.color = static_cast<std::int16_t>(1 + i % 7);
        e.startX = e.arc.centerX = x;
        e.startY = e.arc.centerY = y;
        e.endX = x + 3.3333333;
        e.endY = y - 1.0 / 3;
        e.arc.radius = e.kind == trace::ElementKind::Arc ? 17.25 + i % 13 : 2.0 / 3 + i % 5;
        e.arc.startAngle = -47.123456789;
        e.arc.endAngle = 133.7;
        saved.elements.push_back(e);
    }
    for (int i = 0; i < 100; ++i) {
        trace::TraceElement marker;
        marker.startX = 1500.0 + i * 15;
        marker.startY = 900.0 - i * 7.5;
        saved.pickedPoints.push_back(marker);
        saved.vertices.push_back({marker.startX * 0.0254, marker.startY * 0.0254});
    }
    saved.scaleX = 0.0254;
    saved.scaleY = 0.0254 * 1.001;
    saved.fittedPicture = QSize(1130, 800);
    saved.groupNo = 4001;
    saved.zoom = 4;
    saved.horizontalScroll = 1200;
    saved.verticalScroll = 800;
    return saved;
}

QByteArray written(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return bytes;
}

// Files that cost the most within the limits, and ones just past them.
QList<std::pair<const char*, QByteArray>> hostileFiles(const QByteArray& goodFile)
{
    using workflows::savedTraceLimits::fileBytes;
    using workflows::savedTraceLimits::values;
    // Pads a file to the size limit with a text inside its last container.
    auto padded = [](QByteArray start, const QByteArray& end) {
        start += "\"";
        start += QByteArray(fileBytes - start.size() - end.size() - 1, 'x');
        return start + "\"" + end;
    };
    const qsizetype rows = values / 2 - 2;
    QByteArray shortRow = "\"0,0,0,0,,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\",";
    const qsizetype overFull = 2 * static_cast<qsizetype>(trace::elementCapacity);
    return {
        {"one byte over the size", QByteArray(fileBytes + 1, ' ')},
        {"a value over the count", "[" + QByteArray("0,").repeated(values) + "0]"},
        {"small arrays at the count", padded("[" + QByteArray("[0],").repeated(rows), "]")},
        {"small objects at the count", padded("[" + QByteArray("{\"\":0},").repeated(rows), "]")},
        {"one text of the size", padded("{\"format\":\"quorline-trace\",\"version\":1,\"elements\":[],"
                                        "\"picture\":{\"path\":",
                                        "}}")},
        {"elements twice over",
         "{\"format\":\"quorline-trace\",\"version\":1,\"elements\":[" + shortRow.repeated(overFull).chopped(1) + "]}"},
        {"a good file cut short", goodFile.left(goodFile.size() - 100)},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--open")
        return openOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString picturePath = dir.filePath("plan.png");
    const QString tracePath = dir.filePath("plan.quorline");
    writeScan(picturePath);

    workflows::SavedTrace saved = fullTrace();
    saved.picture.absolutePath = picturePath;
    saved.picture.relativePath = workflows::pathFromTraceFile(tracePath, picturePath);
    saved.picture.byteSize = QFile(picturePath).size();
    QByteArray bytes;
    const double encode = bestMilliseconds(9, [&](int) { bytes = workflows::savedTraceBytes(saved); });
    const double hash = bestMilliseconds(9, [&](int) { saved.picture.sha256 = workflows::pictureSha256(picturePath); });
    const double hashedSave = bestMilliseconds(9, [&](int) {
        saved.picture.sha256 = workflows::pictureSha256(picturePath);
        QString error;
        workflows::saveTraceFile(tracePath, saved, error);
    });
    // The program hashes the picture once when it loads it; every save
    // names that hash.
    const double save = bestMilliseconds(9, [&](int) {
        QString error;
        workflows::saveTraceFile(tracePath, saved, error);
    });
    bytes = workflows::savedTraceBytes(saved);
    const double limit = bestMilliseconds(9, [&](int) {
        QString error;
        trace::saveWholeFile(dir.filePath("plain.quorline"), bytes, error);
    });
    const Opening open = measureOpen(program, tracePath, picturePath, 7);
    const Opening openOnly = measureOpen(program, tracePath, QString(), 7);

    const double fileMegabytes = static_cast<double>(bytes.size()) / (1024 * 1024);
    std::printf("Trace file of %zu elements, a pick of %zu points, picture 6000 x 4246 PNG (%.1f MB)\n",
                saved.elements.size(), saved.pickedPoints.size(),
                static_cast<double>(saved.picture.byteSize) / (1024 * 1024));
    std::printf("  file size:                  %8.2f MB (%lld bytes)\n", fileMegabytes,
                static_cast<long long>(bytes.size()));
    std::printf("  save, hash kept from load:  %8.2f ms (goal 100)\n", save);
    std::printf("    of which the JSON text:   %8.2f ms\n", encode);
    std::printf("  the picture's hash (load):  %8.2f ms\n", hash);
    std::printf("  a save hashing it again:    %8.2f ms\n", hashedSave);
    std::printf("    the same bytes, safe save %8.2f ms\n", limit);
    std::printf("  open, hash included:        %8.2f ms (goal 200) [%s]\n", open.milliseconds,
                qPrintable(open.outcome));
    std::printf("  open, without the hash:     %8.2f ms\n", openOnly.milliseconds);
    std::printf("  memory while opening:       %8.2f MB above idle = %.2f x the file (goal 2)\n", open.megabytes,
                open.megabytes / fileMegabytes);
    std::printf("    without the hash:         %8.2f MB above idle = %.2f x the file\n", openOnly.megabytes,
                openOnly.megabytes / fileMegabytes);

    std::printf("\nRefusing hostile files (goals: 1000 ms, 256 MB)\n");
    for (const auto& [name, hostile] : hostileFiles(bytes)) {
        const QString path = dir.filePath("hostile.quorline");
        written(path, hostile);
        const Opening refused = measureOpen(program, path, QString(), 3);
        std::printf("  %-28s %6.1f MB  %8.2f ms %7.1f MB  %s\n", name,
                    static_cast<double>(hostile.size()) / (1024 * 1024), refused.milliseconds, refused.megabytes,
                    qPrintable(refused.outcome));
    }
    return 0;
}
