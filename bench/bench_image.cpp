// Preparing large scans (JPEG and PNG of 10000 x 7000 pixels, TIFF pages of
// 14000 x 10000 in CCITT G4 and LZW grey, an A1 PDF page holding a scan) to
// the default working size of 1200 pixels with smoothing: wall time and
// memory above the idle process, against vipsthumbnail --size 1200 when it is
// installed. Then the hostile and very large files of the readers' tests at
// their full size: what each gives and what it costs (--hostile-only: just
// those). Every measurement runs in a fresh process of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

#include "fakes/PictureFiles.h"
#include "image/preparation.h"

// `environ` is handed to posix_spawn, so vipsthumbnail runs with this process's environment.
extern char** environ;

namespace {

// Each scan is prepared this many times, each time in a new child, taking turns with
// vipsthumbnail.
constexpr int rounds = 7;

// Resident memory figures of this process from /proc, in KiB.
long statusKiB(const char* field)
{
    // On a system without /proc/self/status the open fails and -1 comes back. A line such as
    // "VmRSS:   81234 kB" is cut after the field name, trimmed and split on spaces, and its first
    // token "81234" becomes 81234.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child: one preparation, cancelled after the milliseconds of the last
// argument unless it is 0; prints milliseconds, idle and peak KiB and the
// prepared size, or the first line of the refusal.
int prepareOnce(int argc, char* argv[])
{
    // main sends control here only when argc is 7. The arguments are: argv[1] "--prepare", argv[2]
    // the file, argv[3] the folder, argv[4] harftone, argv[5] the page and argv[6] the
    // milliseconds until cancel.
    QCoreApplication app(argc, argv);
    const int harftone = QByteArray(argv[4]).toInt();
    const int cancelAfter = QByteArray(argv[6]).toInt();
    // Idle is read after the application object exists and before the preparation. The peak minus
    // this value is therefore the growth that prepareImage causes.
    const long idle = statusKiB("VmRSS:");
    image::ReadControl control;
    std::thread escape;
    // With 1000 the thread sleeps one second and then cancels through `control`. It holds
    // `control` by reference, so it is joined before `control` goes out of scope. A thread object
    // destroyed while still joinable would end the program.
    if (cancelAfter > 0)
        escape = std::thread([&control, cancelAfter] {
            std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfter));
            control.cancel();
        });
    QElapsedTimer timer;
    timer.start();
    const image::PreparedImage prepared = image::prepareImage(argv[2], {1200, harftone, 1}, argv[3], nullptr, nullptr,
                                                              QByteArray(argv[5]).toInt(), &control);
    // The time is taken before the join, so a cancel thread still sleeping after a fast
    // preparation adds nothing to the figure.
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (escape.joinable())
        escape.join();
    // VmHWM is the peak of the whole process, idle memory included; the parent subtracts the idle
    // figure.
    const long peak = statusKiB("VmHWM:");
    // A success gives the size, such as "1200x840". A cancel gives "cancelled". Any other failure
    // gives the message up to its first carriage return.
    const std::string outcome = prepared.ok() ? std::to_string(prepared.image.width()) + "x" +
                                                    std::to_string(prepared.image.height())
                                              : prepared.failure == image::LoadFailure::Cancelled
                                                  ? std::string("cancelled")
                                                  : prepared.message.substr(0, prepared.message.find('\r'));
    // The output is one line, such as "523.4 81234 412345 1200x840". The parent splits it on
    // spaces and keeps everything from the fourth field onward as the result.
    std::printf("%.1f %ld %ld %s\n", milliseconds, idle, peak, outcome.c_str());
    // Exit code 2 marks a refusal or a cancel. runChild treats only 0 as prepared.
    return prepared.ok() ? 0 : 2;
}

// A scanned drawing: white paper, a one-pixel grid, thin diagonal lines
// and circles, and some lettering.
QImage makeScan(QSize size, QImage::Format format)
{
    QImage scan(size, format);
    scan.fill(Qt::white);
    QPainter painter(&scan);
    // A pen of width 0 is cosmetic, so every grid line and circle is one pixel wide.
    painter.setPen(QPen(Qt::black, 0));
    for (int x = 40; x < scan.width(); x += 97)
        painter.drawLine(x, 0, x, scan.height() - 1);
    for (int y = 30; y < scan.height(); y += 89)
        painter.drawLine(0, y, scan.width() - 1, y);
    // The coordinates are fixed and not scaled to the canvas. For example, at i = 39 the line runs
    // from x 9750 at the top to width - 1 - 3900 at the bottom, and on the 10000-wide scan the
    // circle centred at x 9470 with radius 930 is clipped at the right edge.
    for (int i = 0; i < 40; ++i) {
        painter.drawLine(i * 250, 0, scan.width() - 1 - i * 100, scan.height() - 1);
        painter.drawEllipse(QPoint(500 + i * 230, 3500 + (i % 7) * 300), 150 + i * 20, 150 + i * 20);
    }
    // When DejaVu Sans is missing, Qt substitutes another font, so the lettering and the file
    // sizes can differ between machines.
    QFont font("DejaVu Sans");
    font.setPixelSize(48);
    painter.setFont(font);
    // At x 100, y 200 the text reads "PLAN 1:52  W300 x H1400": 50 + 100 % 7, then 100 * 3, then
    // 200 + 1200.
    for (int y = 200; y < scan.height(); y += 700)
        for (int x = 100; x < scan.width(); x += 1900)
            painter.drawText(x, y, QString("PLAN 1:%1  W%2 x H%3").arg(50 + x % 7).arg(x * 3).arg(y + 1200));
    return scan;
}

// The time starts at 1e300 and the memory at 0, so the first add takes both figures from its run.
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

struct Outcome {
    Figures figures;
    QString result;  // the prepared size, or the refusal
    // This is true only when the child exited with code 0. A refusal or cancel still yields an
    // Outcome with its text in result.
    bool prepared = false;
};

// The program starts itself again in "--prepare" mode. cancelAfter 0 means no cancel.
std::optional<Outcome> runChild(const QString& file, const QString& folder, int harftone = 0, int page = 0,
                                int cancelAfter = 0)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--prepare", file, folder, QString::number(harftone),
                                                          QString::number(page), QString::number(cancelAfter)});
    // The wait has no timeout, so a child that never ends stops the benchmark here.
    child.waitForFinished(-1);
    const QByteArray output = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> values = output.split(' ');
    // A crash, or a line with fewer than four fields, gives nullopt after the child's stderr is
    // printed.
    if (child.exitStatus() != QProcess::NormalExit || values.size() < 4) {
        std::fprintf(stderr, "preparation failed: %s\n", child.readAllStandardError().constData());
        return std::nullopt;
    }
    // The text is taken from the fourth field's position to the end, so a refusal keeps its
    // spaces.
    const QString result = QString::fromUtf8(output.mid(output.indexOf(values[3])));
    // Memory is (peak - idle) KiB / 1024. For example, (412345 - 81234) / 1024 ≈ 323.4 MB.
    return Outcome{{values[0].toDouble(), (values[2].toDouble() - values[1].toDouble()) / 1024}, result,
                   child.exitCode() == 0};
}

// For the scan table a refusal counts as failure. The caller then ends the program with 1.
std::optional<Figures> prepareInChild(const QString& file, const QString& folder)
{
    const auto outcome = runChild(file, folder);
    if (!outcome || !outcome->prepared) {
        std::fprintf(stderr, "not prepared: %s\n", outcome ? qPrintable(outcome->result) : "");
        return std::nullopt;
    }
    return outcome->figures;
}

// Wall time and peak resident memory of one run of a program.
std::optional<Figures> runProgram(const QString& program, const QStringList& arguments)
{
    // `texts` is filled completely before `argv` takes pointers into its data. Both live until
    // posix_spawn returns.
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    // posix_spawn needs the argument list to end with a null pointer.
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn is not posix_spawnp, so `program` must be a path. findExecutable supplies an
    // absolute one.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 returns the child's resource use. On Linux ru_maxrss is in KiB, so dividing by 1024
    // gives MB for the whole child, not above idle. The time includes the spawn and the wait.
    wait4(pid, &status, 0, &usage);
    // A signal or a non-zero exit gives nullopt, and main then reports vipsthumbnail as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Figures{static_cast<double>(timer.nsecsElapsed()) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024};
}

// The child that draws the scans: only it ever holds a whole one, so the
// figures of the other processes do not inherit its memory.
int makeScans(int argc, char* argv[])
{
    // The offscreen platform lets QGuiApplication, needed for the fonts of the lettering and the
    // PDF, start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir dir(argv[2]);
    {
        // The colour scan (10000 * 7000 * 4 bytes = 280 MB) lives only inside this block. It is
        // freed before the grey scan of 140 MB is drawn.
        const QImage scan = makeScan({10000, 7000}, QImage::Format_RGB32);
        QImageWriter jpegWriter(dir.filePath("scan.jpg"), "jpeg");
        jpegWriter.setQuality(90);
        QImageWriter pngWriter(dir.filePath("scan.png"), "png");
        // If the JPEG fails, the PNG is not attempted. Either failure gives exit code 1, which
        // main reports.
        if (!jpegWriter.write(scan) || !pngWriter.write(scan))
            return 1;
    }
    // A drawing as scanners deliver it: one strip of CCITT G4, or LZW grey.
    const QImage grey = makeScan({14000, 10000}, QImage::Format_Grayscale8);
    // One byte per pixel: 14000 bytes per row for the 8-bit LZW file.
    const auto greyRow = [&grey](int y, uchar* row) { std::copy_n(grey.constScanLine(y), grey.width(), row); };
    // The row is cleared first, because only set bits are ORed in. Pixels darker than 128 set a
    // bit, most significant bit first; with MINISWHITE a set bit is black. For example, x = 10
    // goes in byte 1 with mask 0x80 >> 2 = 0x20, and a row takes (14000 + 7) / 8 = 1750 bytes.
    const auto bitRow = [&grey](int y, uchar* row) {
        const uchar* source = grey.constScanLine(y);
        std::fill(row, row + (grey.width() + 7) / 8, 0);
        for (int x = 0; x < grey.width(); ++x)
            if (source[x] < 128)
                row[x / 8] = static_cast<uchar>(row[x / 8] | (0x80 >> (x % 8)));
    };
    if (!pictures::writeTiff(dir.filePath("scan_g4.tif"),
                             {{14000, 10000, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0, bitRow}}) ||
        !pictures::writeTiff(dir.filePath("scan_lzw.tif"),
                             {{14000, 10000, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0, greyRow}}))
        return 1;
    // An A1 sheet holding a 300 dpi scan.
    QPdfWriter pdf(dir.filePath("scan_a1.pdf"));
    // 9933 x 7016 pixels is A1 (841 x 594 mm) at 300 dpi, so the grey excerpt fills the landscape
    // viewport.
    pdf.setPageSize(QPageSize(QPageSize::A1));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    QPainter painter(&pdf);
    painter.drawImage(painter.viewport(), grey.copy(0, 0, 9933, 7016));
    // end() reports whether the PDF was finished; that result decides the exit code.
    return painter.end() ? 0 : 1;
}

// `name` is the caption printed in the table, and `harftone` becomes the child's fourth argument.
struct Hostile {
    const char* name;
    QString file;
    int harftone = 0;
    int cancelAfter = 0;  // milliseconds until Escape; 0: none
};

// The hostile and very large files of the readers' test table at their full
// size, written row by row.
std::vector<Hostile> makeHostileFiles(const QDir& dir)
{
    using namespace pictures;
    const auto at = [&dir](const char* name) { return dir.filePath(name); };
    std::vector<Hostile> files;
    saveBytes(at("bomb.png"), pngTextBomb());
    files.push_back({"PNG, text chunk claiming 2 GB (143 bytes)", at("bomb.png")});
    // 19999 one-bit pixels need (19999 + 7) / 8 = 2500 bytes per row.
    writePng(at("i1.png"), 19999, 19999, 1, PNG_COLOR_TYPE_GRAY, true,
             [](int, uchar* r) { std::fill(r, r + 2500, 0xff); });
    files.push_back({"PNG, interlaced 1-bit 19999 x 19999", at("i1.png")});
    // Each row takes 2 bytes per 16-bit sample, filled with its row number cut to a byte.
    writePng(at("i16.png"), 19999, 19999, 16, PNG_COLOR_TYPE_GRAY, true,
             [](int y, uchar* r) { std::fill(r, r + 2 * 19999, uchar(y)); });
    files.push_back({"PNG, interlaced 16-bit grey 19999 x 19999", at("i16.png")});
    // Each pixel takes 8 bytes: four 16-bit channels.
    writePng(at("rgba.png"), 15000, 15000, 16, PNG_COLOR_TYPE_RGBA, true,
             [](int y, uchar* r) { std::fill(r, r + 8 * 15000, uchar(y)); });
    files.push_back({"PNG, interlaced 16-bit RGBA 15000 x 15000", at("rgba.png")});
    // Only the header carries the size; the data chunk holds a single byte.
    saveBytes(at("long.png"), pngHeader(1000001, 1) + pngChunk("IDAT", "x") + pngChunk("IEND", {}));
    files.push_back({"PNG, 1000001 x 1", at("long.png")});
    // A negative height is the BMP form for top-down rows. Only 93 zero bytes of pixels follow.
    saveBytes(at("topdown.bmp"), bmpFile(30000, -8000, 24, 0, {}, QByteArray(93, '\0')));
    files.push_back({"BMP, top-down 30000 x 8000", at("topdown.bmp")});
    saveBytes(at("rle.bmp"), bmpFile(16000, 16000, 8, 1, {qRgb(255, 255, 255)}, QByteArray("\x00\x01", 2)));
    files.push_back({"BMP, RLE8 16000 x 16000", at("rle.bmp")});
    // 3000 * 3 * 2000 = 18 MB of pixels, of which only the first half of the file is saved.
    const QByteArray plain = bmpFile(3000, 2000, 24, 0, {}, QByteArray(3000 * 3 * 2000, '\x7f'));
    saveBytes(at("cut.bmp"), plain.left(plain.size() / 2));
    files.push_back({"BMP, cut short", at("cut.bmp")});
    // This is XBM text declaring 19999 x 19999 with one byte of bits, saved under a .bmp name.
    saveBytes(at("xbm.bmp"), "#define x_width 19999\n#define x_height 19999\nstatic char x_bits[] = {0x00};\n");
    files.push_back({"XBM 19999 x 19999 named .bmp", at("xbm.bmp")});
    // The logical screen is 30000 x 8000 as little-endian 16-bit values, followed by the trailer
    // byte 0x3b and no frame.
    saveBytes(at("screen.gif"), "GIF89a" + le16(30000) + le16(8000) + QByteArray(3, '\0') + "\x3b");
    files.push_back({"GIF, screen 30000 x 8000", at("screen.gif")});
    saveBytes(at("frame.gif"), gifFile({3000, 2000}, {1000, 500, 1000, 500}, false, [](int, int) { return true; }));
    files.push_back({"GIF, 3000 x 2000, smaller first frame", at("frame.gif")});
    saveBytes(at("ico.ico"), QByteArray("\0\0\1\0\1\0", 6) + QByteArray(10, '\0') + pngHeader(40000, 10000));
    files.push_back({"ICO holding a 40000 x 10000 PNG", at("ico.ico")});
    saveBytes(at("progressive.jpg"), jpegClaiming(at("scratch.jpg"), 20000, 20000));
    files.push_back({"JPEG, progressive 20000 x 20000", at("progressive.jpg")});
    writeJpeg(at("large.jpg"), 20000, 20000, 1, false, [](int, uchar* r) { std::fill(r, r + 20000, 240); }, 50);
    files.push_back({"JPEG, baseline 20000 x 20000, smooth", at("large.jpg")});
    // This is the same file again with harftone 1; the captions call the first run smooth and this
    // one plain.
    files.push_back({"JPEG, baseline 20000 x 20000, plain", at("large.jpg"), 1});

    // The bytes are fixed and repeat every run, in the range 0 to 250. For example, i = 1 and y =
    // 0 give 7919 % 251 = 138. For the sizes used here the sum stays below 2^31: at most about
    // 1.18e9 for the 10500 file.
    const auto noise = [](int y, uchar* r, int bytes) {
        for (int i = 0; i < bytes; ++i)
            r[i] = uchar((i * 7919 + y * 104729) % 251);
    };
    // 8421506 two-byte runs plus two bytes make 16,843,014 bytes, the 16.8 MB of the caption.
    saveBytes(at("rle_overflow.bmp"), bmpFile(1, 1, 8, 1, {qRgb(255, 255, 255)},
                                              QByteArray("\xff\x00", 2).repeated(8421506) + bytesOf({0, 1})));
    files.push_back({"BMP, RLE8 runs past the row (16.8 MB)", at("rle_overflow.bmp")});
    // 4000 pixels at 3 bits take 4000 * 3 / 8 = 1500 bytes per row.
    writeTiff(at("palette3.tif"), {{4000, 2, 3, 1, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 0,
                                    [&](int y, uchar* r) { noise(y, r, 1500); }}});
    files.push_back({"TIFF, palette 3-bit 4000 x 2", at("palette3.tif")});
    // Three samples per pixel give 3 * 9200 bytes per row.
    writeJpeg(at("progressive9200.jpg"), 9200, 9200, 3, true, [&](int y, uchar* r) { noise(y, r, 3 * 9200); }, 30);
    files.push_back({"JPEG, progressive colour 9200 x 9200", at("progressive9200.jpg")});
    // Its coefficients and the rest of the estimate come just under the limit.
    writeJpeg(at("progressive10500.jpg"), 10500, 10500, 1, true, [&](int y, uchar* r) { noise(y, r, 10500); }, 30);
    files.push_back({"JPEG, progressive grey 10500 x 10500", at("progressive10500.jpg")});
    writeJpeg(at("scans.jpg"), 8000, 8000, 1, true, [&](int y, uchar* r) { noise(y, r, 8000); }, 30);
    saveBytes(at("scans1000.jpg"), jpegRepeatingLastScan(at("scans.jpg"), 8000, 1000));
    files.push_back({"JPEG, progressive 8000 x 8000, last scan x 1000", at("scans1000.jpg")});
    // This is the same file; the child cancels after 1000 ms.
    files.push_back({"  the same, Escape after 1 s", at("scans1000.jpg"), 0, 1000});
    const std::map<int, quint32> grey16000 = greyOneStripTags(16000);
    // The tag map is copied, so the JPEG compression set here does not reach the Deflate file.
    auto jpegStrip = grey16000;
    jpegStrip[TIFFTAG_COMPRESSION] = COMPRESSION_JPEG;
    tiffByHand(at("jpeg_strip.tif"), jpegStrip, jpegClaiming(at("scratch.jpg"), 16000, 16000));
    files.push_back({"TIFF, progressive JPEG 16000 x 16000, one strip", at("jpeg_strip.tif")});
    auto deflateStrip = grey16000;
    deflateStrip[TIFFTAG_COMPRESSION] = COMPRESSION_ADOBE_DEFLATE;
    tiffByHand(at("deflate_strip.tif"), deflateStrip, {}, 256'000'000);
    files.push_back({"TIFF, one Deflate strip of 256 MB", at("deflate_strip.tif")});
    // The tile length is min(height, 4096), which is 4096 for both heights. A width of 20000 in
    // 16-wide tiles gives 1250 columns, with 5 tile rows for 20000 and 2 for 4416. Only one tile's
    // zeros, 16 * 4096 * 3 bytes, are given as content.
    for (const quint32 height : {20000u, 4416u}) {
        const QString name = at(qPrintable(QString("tiles_%1.tif").arg(height)));
        tiffByHand(name,
                   {{TIFFTAG_IMAGEWIDTH, 20000}, {TIFFTAG_IMAGELENGTH, height}, {TIFFTAG_BITSPERSAMPLE, 8},
                    {TIFFTAG_SAMPLESPERPIXEL, 3}, {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB}, {TIFFTAG_TILEWIDTH, 16},
                    {TIFFTAG_TILELENGTH, std::min(height, 4096u)}},
                   QByteArray(16 * 4096 * 3, '\0'));
        files.push_back({height == 20000 ? "TIFF, 20000 x 20000 in tiles of 16 x 4096"
                                         : "TIFF, 20000 x 4416 in tiles of 16 x 4096",
                         name});
    }
    saveBytes(at("paper.gif"), gifFile({16954, 18253}, {16954, 0, 1, 1}, false, [](int, int) { return true; }));
    files.push_back({"GIF, 16954 x 18253 of paper rows", at("paper.gif")});
    // The paper GIF again, cancelled after one second.
    files.push_back({"  the same, Escape after 1 s", at("paper.gif"), 0, 1000});
    return files;
}

// Each row runs in a child of its own. A row whose child crashes or prints too little is left out
// of the table, and its stderr has already been printed.
void hostileTable(const QDir& dir)
{
    std::printf("\nHostile and very large files (fresh process each): outcome, time, peak above idle\n");
    for (const Hostile& hostile : makeHostileFiles(dir)) {
        const auto run = runChild(hostile.file, dir.path(), hostile.harftone, 0, hostile.cancelAfter);
        if (!run)
            continue;
        std::printf("  %-44s %-46s %8.1f ms %6.1f MB\n", hostile.name, qPrintable(run->result),
                    run->figures.milliseconds, run->figures.megabytes);
    }
}

}  // namespace

// One executable plays three parts: the benchmark, the scan maker and the preparing child. The
// argument count and the first argument choose which.
int main(int argc, char* argv[])
{
    if (argc == 7 && QByteArray(argv[1]) == "--prepare")
        return prepareOnce(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--make-scans")
        return makeScans(argc, argv);

    QCoreApplication app(argc, argv);
    // The temporary folder and every file in it are removed when `dir` is destroyed at the end of
    // main.
    QTemporaryDir dir;
    // This flag skips drawing the scans and measuring them.
    if (app.arguments().contains("--hostile-only")) {
        hostileTable(QDir(dir.path()));
        return 0;
    }
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(), {"--make-scans", dir.path()});
    // If the scan maker fails, the program stops before any measurement.
    if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
        std::fprintf(stderr, "cannot write the test scans in %s\n", qPrintable(dir.path()));
        return 1;
    }
    // findExecutable returns an empty path when vipsthumbnail is not found; then only our figures
    // are printed.
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");

    std::printf("Preparing scans to 1200 pixels with smoothing (best of %d runs, fresh process each)\n", rounds);
    const std::pair<const char*, const char*> scans[] = {
        {"scan.jpg", "JPEG 10000 x 7000"},
        {"scan.png", "PNG 10000 x 7000"},
        {"scan_g4.tif", "TIFF G4 bilevel 14000 x 10000, one strip"},
        {"scan_lzw.tif", "TIFF LZW grey 14000 x 10000"},
        {"scan_a1.pdf", "PDF A1 page holding a 300 dpi scan"},
    };
    for (const auto& [name, caption] : scans) {
        const QString file = dir.filePath(name);
        // Taken in turns, so that both see the same load of the machine.
        Figures ours, theirs;
        // Our run and vipsthumbnail's take turns within each round. Each keeps its fastest time
        // and its largest memory.
        for (int round = 0; round < rounds; ++round) {
            const auto run = prepareInChild(file, dir.path());
            if (!run)
                return 1;
            ours.add(*run);
            if (vips.isEmpty())
                continue;
            // vipsthumbnail puts the input's base name in place of %s, so each scan gets its own
            // output file.
            const auto thumbnail = runProgram(vips, {file, "--size", "1200", "-o", dir.filePath("thumbnail_%s.jpg")});
            if (!thumbnail) {
                std::fprintf(stderr, "vipsthumbnail failed on %s\n", qPrintable(file));
                return 1;
            }
            theirs.add(*thumbnail);
        }
        // The file size is divided by 1048576 to give MB. A time ratio below 1 means our
        // preparation was faster.
        std::printf("  %-42s (%5.1f MB file): %7.1f ms, peak %5.1f MB above idle\n", caption,
                    QFileInfo(file).size() / 1048576.0, ours.milliseconds, ours.megabytes);
        if (!vips.isEmpty())
            std::printf("    vipsthumbnail --size 1200: %7.1f ms, peak %5.1f MB (whole process); time ratio %.2f\n",
                        theirs.milliseconds, theirs.megabytes, ours.milliseconds / theirs.milliseconds);
    }
    if (vips.isEmpty())
        std::printf("  vipsthumbnail is not installed (Debian: libvips-tools): no comparison\n");
    // "--scans-only" leaves out the hostile table.
    if (!app.arguments().contains("--scans-only"))
        hostileTable(QDir(dir.path()));
    return 0;
}
