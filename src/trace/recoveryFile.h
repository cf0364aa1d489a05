#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "document/traceTypes.h"

namespace trace {

class Trace;

// The recovery file: fixed records of 285 bytes, a header at record 1 and one
// element per record from record 2 on; little-endian numbers, blank-padded
// texts, fields packed.
inline constexpr int recoveryRecordLength = 285;
inline constexpr char recoveryFileName[] = "Backimage.log";
// Restored elements are one group, whatever their groups were.
inline constexpr std::int16_t restoredGroup = 1;

QString recoveryFilePath(const QString& programFolder);

// Beside it, the fit the scales were measured in: the size of the picture as
// drawn at zoom 1 when they were measured. The recovery file's layout has no
// room for it; the two are written and removed together.
inline constexpr char fitFileName[] = "Backimage.fit";
QString fitFilePath(const QString& programFolder);

// The fit file's bytes: a signature line, then the scales it belongs to and
// the fitted picture's width and height (the view's fit at zoom 1), 0 0
// while the scales were not measured on this picture (before the
// measurement ends).
QByteArray fitFileBytes(const Trace& trace, QSize fittedPicture);

// The fitted picture the scales of the recovery file were measured in; an
// empty size when they were not measured on its picture, nothing when that is
// not known (no fit file, an unreadable one, or one of other scales).
std::optional<QSize> fitOfScales(const QByteArray& fitFile, double scaleX, double scaleY);

// Beside them, the trace file the work belongs to, so that a restore comes
// back into it: a signature line, then the file's path in UTF-8. Written
// when the work comes to belong to a file; none while it belongs to none.
inline constexpr char traceNoteName[] = "Backimage.file";
QString traceNotePath(const QString& programFolder);
// Writes the note through the safe save, or removes it for an empty path.
bool writeTraceNote(const QString& traceFile, const QString& programFolder);
// The trace file the note names; empty without a readable note.
QString readTraceNote(const QString& programFolder);

// Removes the recovery file, its fit file, its control points and its trace
// note.
void removeRecoveryFile(const QString& programFolder);

// The bytes of the file for the trace, each element with its record number.
// Records of an older, longer file beyond the new ones are kept as they were.
QByteArray recoveryFileBytes(const Trace& trace, const QByteArray& olderFile);

// Writes the file, its fit file and its control points (see
// controlPointsFile.h) in the program folder, the recovery file last; a
// failure leaves the previous recovery file as it was and returns false.
bool writeRecoveryFile(const Trace& trace, QSize fittedPicture, const QString& programFolder);

struct RecoveredTrace {
    double scaleX = 0;
    double scaleY = 0;
    std::string imagePath;
    std::vector<TraceElement> elements;
};

// What the file holds, or nothing when it is not a readable recovery file:
// too short for what its header says; a count, kind or colour (0..256) out of
// range; a negative path length or a path that is not UTF-8; a layer or line
// type with anything but printable ASCII; numbers that are not finite.
// Restored elements all belong to restoredGroup.
std::optional<RecoveredTrace> readRecoveryFile(const QByteArray& bytes);

}  // namespace trace
