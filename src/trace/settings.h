#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "conversion/polylineConverter.h"
#include "document/traceTypes.h"

namespace trace {

// The keys of the store, named once for the settings and their dialog.
namespace keys {
inline constexpr char c_Area[] = "jouken/c_Area";
inline constexpr char offset[] = "jouken/offset";
inline constexpr char rad[] = "jouken/rad";
inline constexpr char line[] = "jouken/line";
inline constexpr char lim[] = "jouken/lim";
inline constexpr char autoturn[] = "jouken/autoturn";
inline constexpr char harftone[] = "jouken/harftone";
inline constexpr char logTiming[] = "jouken/logTiming";
inline constexpr char pixel[] = "jouken/pixel";
inline constexpr char graph[] = "jouken/graph";
inline constexpr char pnt[] = "jouken/pnt";
inline constexpr char snapAperture[] = "jouken/snapAperture";
inline constexpr char needCalc[] = "Set/needCalc";
inline constexpr char mode[] = "Write/Mode";
inline constexpr char rasterSnap[] = "Write/rasterSnap";
inline constexpr char limit[] = "Graph/Limit";
inline constexpr char xPosition[] = "Position/z_xposition";
inline constexpr char yPosition[] = "Position/z_yposition";
inline constexpr char width[] = "Form/z_width";
inline constexpr char height[] = "Form/z_height";
inline constexpr char imageFolder[] = "Path/initName";
inline constexpr char dxfFolder[] = "Path/initsave";
inline constexpr char dxfForm[] = "Dxf/Form";
inline constexpr char vectorShortest[] = "Vector/shortest";
inline constexpr char vectorTolerance[] = "Vector/tolerance";
inline constexpr char vectorLeaveOutText[] = "Vector/leaveOutText";
// Recent/File1 (the newest) .. Recent/File8: the files opened or saved last.
inline constexpr char recentFile[] = "Recent/File";
}  // namespace keys

// How many files 最近使ったファイル lists.
inline constexpr int recentFileCount = 8;

// A real rounded half to even, or nothing when the result lies outside
// lowest..highest: the only road from a stored or typed value to an integer.
std::optional<int> roundedInteger(double value, int lowest, int highest);

// A real as a single, or nothing when it lies beyond the single's range.
std::optional<float> singlePrecision(double value);

inline constexpr float defaultLine = 1000;

// The DXF file the export writes: the program's own exact form, or DXF R12
// with tables and true extents for strict readers. Stored as the index.
enum class DxfForm { Exact = 0, Standard = 1 };

// The raster snap's aperture in picture pixels.
inline constexpr int defaultSnapAperture = 6;
inline constexpr int lowestSnapAperture = 2;
inline constexpr int highestSnapAperture = 30;

// Vectorising: the shortest stroke kept, in picture pixels, and how far a
// fitted line or arc may lie from the stroke's centre, as a share of the
// stroke's width.
inline constexpr int defaultVectorShortest = 10;
inline constexpr int lowestVectorShortest = 0;
inline constexpr int highestVectorShortest = 1000;
inline constexpr double defaultVectorTolerance = 0.25;
inline constexpr double lowestVectorTolerance = 0.05;
inline constexpr double highestVectorTolerance = 2;

// Window position and size in twips, as stored.
struct WindowPlacement {
    double left = 1000;
    double top = 1000;
    double width = 11500;
    double height = 8000;
};

// The stored settings and their in-memory copies. Every value is stored as
// text in the per-user store; a value that is missing, not a number, beyond
// the range of its in-memory type, or one that would break the program later
// is read as its default. The in-memory copies are refreshed only at the
// points that call the read functions.
class Settings {
public:
    // The program's own store: INI format, user scope, "Quorlinetracker".
    static std::unique_ptr<QSettings> openUserStore();

    // The open and save dialogs start in defaultFolder until a folder is stored.
    Settings(QSettings& store, QString defaultFolder);

    // In-memory copies.
    int c_Area = 30;
    double offset = 0.5;
    double rad = 0.2;
    float line = defaultLine;
    std::int16_t lim = 0;
    int autoturn = 1;
    int harftone = 0;
    int logTiming = 50;
    int pixel = 1200;
    int graph = 0;
    int pnt = 0;
    std::int16_t maxZoom = 0;  // 0 until first read
    bool needCalc = true;
    TraceMode traceMode = TraceMode::PointSequence;
    int snapAperture = defaultSnapAperture;  // jouken/snapAperture
    bool rasterSnap = false;                  // Write/rasterSnap
    int vectorShortest = defaultVectorShortest;        // Vector/shortest
    double vectorTolerance = defaultVectorTolerance;   // Vector/tolerance
    bool vectorLeaveOutText = true;                    // Vector/leaveOutText

    // Refresh points.
    void readAtStartUp();  // every jouken key, Set/needCalc, Write/Mode, Write/rasterSnap
    void readForNewTrace();  // offset, rad, line, lim, autoturn, harftone
    void readForDialog();  // offset, rad, line, lim, pixel, autoturn, harftone, logTiming, c_Area, graph, pnt,
                           // snapAperture, the Vector keys
    void readMaxZoom();  // Graph/Limit into maxZoom
    void readAfterSave();  // what the dialog's Save reads back, maxZoom included

    // What the conversion reads.
    conversion::ConversionSettings conversionSettings() const;

    // Single values, read from and written to the store.
    int storedLimit() const;
    int storedHarftone() const;
    double storedLine() const;  // jouken/line as written, within the single's range
    void writeLimit(double value);
    void writeNeedCalc(bool value);
    void writeMode(TraceMode mode);
    void writeRasterSnap(bool on);
    void writeVectorLeaveOutText(bool on);
    WindowPlacement readWindowPlacement() const;
    bool windowPositionStored() const;
    void writeWindowPlacement(const WindowPlacement& placement);
    QString imageFolder() const;  // Path/initName
    void writeImageFolder(const QString& folder);
    QString dxfFolder() const;  // Path/initsave
    void writeDxfFolder(const QString& folder);
    DxfForm storedDxfForm() const;  // Dxf/Form
    void writeDxfForm(DxfForm form);
    // The files opened or saved last, the newest first; empty keys left out.
    QStringList recentFiles() const;
    // The file goes to the front of the list (once); the list keeps eight.
    void rememberFile(const QString& path);
    void forgetFile(const QString& path);
    void writeRecentFiles(const QStringList& files);

    // Writes a number as the store keeps it: up to 15 significant digits.
    void writeNumber(const char* key, double value);
    void writeText(const char* key, const QString& value);

private:
    double readReal(const char* key, double fallback) const;
    double readRealWithin(const char* key, double fallback, double lowest, double highest) const;
    int readInteger(const char* key, int fallback, int lowest, int highest) const;
    bool readBoolean(const char* key, bool fallback) const;
    void readConversion();

    QSettings& store_;
    QString defaultFolder_;
};

}  // namespace trace
