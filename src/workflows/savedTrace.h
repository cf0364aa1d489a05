#pragma once

// The trace file (*.quorline): everything needed to pick up a trace where it
// was left, the undo history excepted. One JSON object in UTF-8, laid out
// a value a line, so that every element is a line of its own:
//
//   format       "quorline-trace"
//   version      1; a file of a higher version is refused as newer
//   picture      { path: absolute, relativePath: from the trace file's
//                  folder, size: in bytes, sha256: 64 lower-case hex
//                  digits }; "", "", 0, "" without a picture
//   preparation  { pixel, harftone, autoturn }: the settings the picture
//                  was prepared with (working size, smoothing, quarter turn)
//   calibration  { scaleX, scaleY: real-world units per twip of the picture
//                  as fitted at zoom 1; fittedWidth, fittedHeight: that fit
//                  in pixels, 0 0 while the scales were not measured on
//                  this picture; controlModel: "auto" (by the number of
//                  points), "similarity", "affine" or "projective";
//                  controlPoints: rows of the calibration by control points
//                  (none with the scales alone), each "pictureX,pictureY,
//                  drawingX,drawingY,checkPoint": pixels of the fit, y
//                  down; the typed coordinates; 1 for a check point, else
//                  0. A file without the last two has no control points. }
//   groupNo      the group number of the next confirm
//   traceMode    0 point sequence, 1 line, 2 open, 3 closed polyline
//   view         { zoom (1..32767), horizontalScroll, verticalScroll
//                  (0..32767) }
//   dxf          { path: the last export's file, "" before the first;
//                  form: 0 the exact form, 1 R12 }
//   elements     the confirmed elements in store order, a row each
//   pick         { markers: rows, vertices: rows }: the pick in progress,
//                  a vertex for every marker
//
// A row is a text: the fields of an element or a vertex, separated by
// commas. An element's 22, in this order: recNo, groupNo, reserved
// (-32768..32767), kind (0 point, 1 line, 2 arc, 3 circle), layer, lineType
// (up to 20 printable ASCII characters but the comma, which a DXF name
// cannot hold either; the blanks that pad them on the right left out),
// color (0..256), startX, startY, midX, midY, endX, endY, centerX, centerY,
// startAngle, endAngle, radius, chordLength, chordAngle, bulge, pathLength.
// A vertex's two: x, y. For example, a line:
//   "2,1,0,1,1,CONTINUOUS,4,1500,900.5,0,0,1612.25,0.1,0,0,0,0,0,0,0,0,0"
//
// Reals, in rows and as scaleX and scaleY, are texts: the shortest that
// reads back as the same double, bit for bit ("0.1", "-0", "1e-300"); a
// JSON number would lose negative zero, and a text a row costs the reader
// a fraction of what a JSON value a field would. Counts are those
// of the stores: at most 20001 elements and 501 markers. A file over
// 16 MiB, or holding more than twice the values of the fullest trace, is
// refused before it is parsed (see savedTraceLimits).

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "document/trace.h"
#include "trace/settings.h"

namespace workflows {

// The picture the trace was made on, as the trace file names it.
struct SavedPicture {
    QString absolutePath;
    QString relativePath;  // from the trace file's folder
    qint64 byteSize = 0;
    QString sha256;  // lower-case hex
};

// A trace as its file holds it.
struct SavedTrace {
    SavedPicture picture;
    int pixel = 1200;
    int harftone = 0;
    int autoturn = 1;
    double scaleX = 0;
    double scaleY = 0;
    QSize fittedPicture{0, 0};  // empty while the scales were not measured on the picture; written 0 x 0
    std::vector<geometry::ControlPoint> controlPoints;  // pixels of fittedPicture
    std::optional<geometry::FitModel> controlModel;
    std::vector<trace::TraceElement> elements;
    std::vector<trace::TraceElement> pickedPoints;  // the markers of the pick in progress
    std::vector<trace::TraceVertex> vertices;  // one for each marker
    std::int16_t groupNo = 0;
    trace::TraceMode traceMode = trace::TraceMode::PointSequence;
    int zoom = 1;
    int horizontalScroll = 0;
    int verticalScroll = 0;
    QString dxfPath;
    trace::DxfForm dxfForm = trace::DxfForm::Exact;
};

namespace savedTraceLimits {
// The fullest trace written by the program is about 10 MB (every number at
// its longest); 16 MiB leaves room for a file a JSON tool laid out again.
inline constexpr qsizetype fileBytes = 16 * 1024 * 1024;
// Values are counted as the commas and opening brackets outside texts: one
// a row. Twice the fullest trace still names an over-full store as such,
// and keeps what the parser builds to a few megabytes beside the text,
// whatever the file's shape.
inline constexpr qsizetype values =
    2 * (static_cast<qsizetype>(trace::elementCapacity + 2 * trace::pickedCapacity) + 64);
}  // namespace savedTraceLimits

QByteArray savedTraceBytes(const SavedTrace& saved);

// The trace the bytes hold, or nothing with what is wrong with them, in the
// words of the window.
std::optional<SavedTrace> readSavedTrace(const QByteArray& bytes, QString& whatIsWrong);

// The SHA-256 of a file in lower-case hex, read a piece at a time; empty
// when it cannot be read.
QString pictureSha256(const QString& path);

// The picture's path as seen from the folder of the trace file.
QString pathFromTraceFile(const QString& traceFilePath, const QString& picturePath);

// Writes the trace file through the one safe save: a failure leaves the
// previous file whole. False with the reason.
bool saveTraceFile(const QString& path, const SavedTrace& saved, QString& error);

// Reads at most the size limit. Nothing when the file cannot be read or is
// refused, with a message naming the file and what is wrong.
std::optional<SavedTrace> openTraceFile(const QString& path, QString& whatIsWrong);

}  // namespace workflows
