#pragma once

#include <QByteArray>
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

QString recoveryFilePath(const QString& programFolder);

// The bytes of the file for the trace, each element with its record number.
// Records of an older, longer file beyond the new ones are kept as they were.
QByteArray recoveryFileBytes(const Trace& trace, const QByteArray& olderFile);

// Writes the file in the program folder; a failure leaves the previous file
// as it was and returns false.
bool writeRecoveryFile(const Trace& trace, const QString& programFolder);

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
// Restored elements all belong to group 1.
std::optional<RecoveredTrace> readRecoveryFile(const QByteArray& bytes);

}  // namespace trace
