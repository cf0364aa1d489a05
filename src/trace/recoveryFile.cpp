#include "trace/recoveryFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "document/trace.h"
#include "trace/controlPointsFile.h"
#include "trace/safeSave.h"

namespace trace {

namespace {

// Header offsets.
constexpr int scaleXAt = 2;
constexpr int scaleYAt = 10;
constexpr int signatureAt = 18;
constexpr int pathAt = 33;
constexpr int pathBytes = 100;
constexpr int pathLengthAt = 133;
constexpr int versionAt = 135;
constexpr int countAt = 143;
constexpr int pathContinuedAt = 145;  // the header's filler
constexpr int pathContinuedBytes = recoveryRecordLength - pathContinuedAt;
constexpr int headerUsed = 145;
constexpr int elementUsed = 170;

void put16(char* at, std::int16_t value) { qToLittleEndian(value, at); }
void putDouble(char* at, double value) { qToLittleEndian(value, at); }
std::int16_t get16(const char* at) { return qFromLittleEndian<std::int16_t>(at); }
double getDouble(const char* at) { return qFromLittleEndian<double>(at); }

void putText(char* at, int width, QByteArrayView text)
{
    std::memset(at, ' ', static_cast<std::size_t>(width));
    std::copy_n(text.data(), std::min<qsizetype>(width, text.size()), at);
}

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The longest start of the UTF-8 text that fits `width` bytes without
// cutting a character.
QByteArray fittingStart(const QByteArray& utf8, int width)
{
    if (utf8.size() <= width)
        return utf8;
    int end = width;
    while (end > 0 && isContinuationByte(utf8[end]))
        --end;
    return utf8.left(end);
}

// The path's UTF-8 bytes run through its 100-byte field straight on into the
// header's filler, blank-padded; the character count says where the path
// ends, so blanks of the path and of the padding are never confused. A path
// longer than both is cut at a character boundary.
void putPath(char* header, const std::string& path)
{
    const QByteArray stored = fittingStart(QByteArray::fromStdString(path), pathBytes + pathContinuedBytes);
    putText(header + pathAt, pathBytes, stored.left(pathBytes));
    putText(header + pathContinuedAt, pathContinuedBytes, stored.mid(pathBytes));
    const auto characters = QString::fromStdString(path).toUcs4().size();
    put16(header + pathLengthAt, static_cast<std::int16_t>(std::min<qsizetype>(characters, 32767)));
}

// The first imagePathLength characters of the path bytes (all of them when
// the path was cut); nothing for a negative length or bytes that are not
// UTF-8 within the path.
std::optional<std::string> getPath(const char* header)
{
    const int length = get16(header + pathLengthAt);
    if (length < 0)
        return std::nullopt;
    const QByteArray bytes =
        QByteArray(header + pathAt, pathBytes) + QByteArray(header + pathContinuedAt, pathContinuedBytes);
    qsizetype end = 0;
    for (int characters = 0; characters < length && end < bytes.size(); ++characters) {
        ++end;
        while (end < bytes.size() && isContinuationByte(bytes[end]))
            ++end;
    }
    const QByteArray path = bytes.left(end);
    if (!path.isValidUtf8())
        return std::nullopt;
    return path.toStdString();
}

// Layer and line type as the program writes them: printable ASCII only, so
// that no line break or control character reaches the DXF file.
bool isPlainText(const FixedText& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The fifteen reals of an element in their file order, from startX at
// offset 50 to pathLength at offset 162.
template <typename Element> auto realFields(Element& e)
{
    return std::array{&e.startX,     &e.startY,          &e.midX,           &e.midY,           &e.endX,
                      &e.endY,       &e.arc.centerX,     &e.arc.centerY,    &e.arc.startAngle, &e.arc.endAngle,
                      &e.arc.radius, &e.arc.chordLength, &e.arc.chordAngle, &e.arc.bulge,      &e.arc.pathLength};
}

// The record number goes into the file only: writing never changes the trace.
void putElement(char* record, std::int16_t recNo, const TraceElement& e)
{
    put16(record + 0, recNo);
    put16(record + 2, e.groupNo);
    put16(record + 4, e.reserved);
    put16(record + 6, static_cast<std::int16_t>(e.kind));
    std::memcpy(record + 8, e.layer.data(), e.layer.size());
    std::memcpy(record + 28, e.lineType.data(), e.lineType.size());
    put16(record + 48, e.color);
    const auto reals = realFields(e);
    for (std::size_t i = 0; i < reals.size(); ++i)
        putDouble(record + 50 + 8 * i, *reals[i]);
}

std::optional<TraceElement> getElement(const char* record)
{
    TraceElement e;
    e.recNo = get16(record + 0);
    e.groupNo = get16(record + 2);
    e.reserved = get16(record + 4);
    const std::int16_t kind = get16(record + 6);
    if (kind < 0 || kind > 3)
        return std::nullopt;
    e.kind = static_cast<ElementKind>(kind);
    std::memcpy(e.layer.data(), record + 8, e.layer.size());
    std::memcpy(e.lineType.data(), record + 28, e.lineType.size());
    if (!isPlainText(e.layer) || !isPlainText(e.lineType))
        return std::nullopt;
    e.color = get16(record + 48);
    if (e.color < 0 || e.color > 256)
        return std::nullopt;
    const auto reals = realFields(e);
    for (std::size_t i = 0; i < reals.size(); ++i) {
        *reals[i] = getDouble(record + 50 + 8 * i);
        if (!std::isfinite(*reals[i]))
            return std::nullopt;
    }
    return e;
}

}  // namespace

QString recoveryFilePath(const QString& programFolder) { return QDir(programFolder).filePath(recoveryFileName); }

QString fitFilePath(const QString& programFolder) { return QDir(programFolder).filePath(fitFileName); }

namespace {

constexpr char fitSignature[] = "Quorlinetracker fit";

// The shortest text that reads back as the same double.
QByteArray exactText(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

}  // namespace

QByteArray fitFileBytes(const Trace& trace, QSize fittedPicture)
{
    // Only a trace in Tracing has scales measured on its picture: during a
    // measurement they are 0 or those of the picture before. Control points
    // being placed are on this picture, whatever the scales.
    const bool onThisPicture =
        trace.traceState == TraceState::Tracing || trace.traceState == TraceState::PlacingControlPoints;
    const QSize fit = onThisPicture ? fittedPicture : QSize(0, 0);
    return QByteArray(fitSignature) + "\r\n" + exactText(trace.scaleX) + " " + exactText(trace.scaleY) + " " +
           QByteArray::number(fit.width()) + " " + QByteArray::number(fit.height()) + "\r\n";
}

std::optional<QSize> fitOfScales(const QByteArray& fitFile, double scaleX, double scaleY)
{
    const QList<QByteArray> lines = fitFile.split('\n');
    if (lines.size() != 3 || lines[0].trimmed() != fitSignature || !lines[2].isEmpty())
        return std::nullopt;
    const QList<QByteArray> fields = lines[1].trimmed().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    bool ok[4] = {};
    const double fileScaleX = fields[0].toDouble(&ok[0]);
    const double fileScaleY = fields[1].toDouble(&ok[1]);
    const QSize fit(fields[2].toInt(&ok[2]), fields[3].toInt(&ok[3]));
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || fileScaleX != scaleX ||
        fileScaleY != scaleY || fit.width() < 0 || fit.height() < 0)
        return std::nullopt;
    return fit.isEmpty() ? QSize() : fit;
}

QString traceNotePath(const QString& programFolder) { return QDir(programFolder).filePath(traceNoteName); }

namespace {

constexpr char traceNoteSignature[] = "Quorlinetracker trace file";
// Far beyond any path a file system takes.
constexpr qint64 traceNoteBytes = 64 * 1024;

}  // namespace

bool writeTraceNote(const QString& traceFile, const QString& programFolder)
{
    const QString path = traceNotePath(programFolder);
    if (traceFile.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QString error;
    return saveWholeFile(path, QByteArray(traceNoteSignature) + "\r\n" + traceFile.toUtf8() + "\r\n", error);
}

QString readTraceNote(const QString& programFolder)
{
    QFile file(traceNotePath(programFolder));
    if (file.size() > traceNoteBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() != 3 || lines[0].trimmed() != traceNoteSignature || !lines[2].isEmpty())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(lines[1].chopped(lines[1].endsWith('\r') ? 1 : 0));
    return utf8.hasError() || path.contains(QChar(0)) ? QString() : path;
}

void removeRecoveryFile(const QString& programFolder)
{
    QFile::remove(recoveryFilePath(programFolder));
    QFile::remove(fitFilePath(programFolder));
    QFile::remove(controlPointsFilePath(programFolder));
    QFile::remove(traceNotePath(programFolder));
}

QByteArray recoveryFileBytes(const Trace& trace, const QByteArray& olderFile)
{
    const qsizetype newSize = static_cast<qsizetype>(trace.elementCount + 1) * recoveryRecordLength;
    QByteArray bytes(std::max(newSize, olderFile.size()), ' ');
    std::memcpy(bytes.data() + newSize, olderFile.constData() + std::min(newSize, olderFile.size()),
                static_cast<std::size_t>(std::max<qsizetype>(0, olderFile.size() - newSize)));

    char* header = bytes.data();
    put16(header, 0);
    putDouble(header + scaleXAt, trace.scaleX);
    putDouble(header + scaleYAt, trace.scaleY);
    putText(header + signatureAt, 15, "Quorlinetracker");
    putPath(header, trace.imagePath);
    putText(header + versionAt, 8, "ver 1.10");
    put16(header + countAt, static_cast<std::int16_t>(trace.elementCount));

    for (std::int32_t i = 0; i < trace.elementCount; ++i) {
        putElement(bytes.data() + static_cast<qsizetype>(i + 1) * recoveryRecordLength,
                   static_cast<std::int16_t>(i + 2), trace.elements[static_cast<std::size_t>(i)]);
    }
    return bytes;
}

bool writeRecoveryFile(const Trace& trace, QSize fittedPicture, const QString& programFolder)
{
    const QString path = recoveryFilePath(programFolder);
    QByteArray older;
    QFile existing(path);
    const qsizetype newSize = static_cast<qsizetype>(trace.elementCount + 1) * recoveryRecordLength;
    if (existing.size() > newSize && existing.open(QIODevice::ReadOnly))
        older = existing.readAll();

    // The fit and the control points go first: a recovery file is never
    // newer than they are.
    QString error;
    const QByteArray controlPoints = controlPointsBytes(trace);
    const bool controlPointsKept = controlPoints.isEmpty()
                                       ? !QFile::exists(controlPointsFilePath(programFolder)) ||
                                             QFile::remove(controlPointsFilePath(programFolder))
                                       : saveWholeFile(controlPointsFilePath(programFolder), controlPoints, error);
    return controlPointsKept && saveWholeFile(fitFilePath(programFolder), fitFileBytes(trace, fittedPicture), error) &&
           saveWholeFile(path, recoveryFileBytes(trace, older), error);
}

std::optional<RecoveredTrace> readRecoveryFile(const QByteArray& bytes)
{
    if (bytes.size() < headerUsed)
        return std::nullopt;
    const char* header = bytes.constData();
    const int count = get16(header + countAt);
    if (count < 0 || count > static_cast<int>(elementCapacity))
        return std::nullopt;
    if (bytes.size() < static_cast<qsizetype>(count) * recoveryRecordLength + elementUsed && count > 0)
        return std::nullopt;

    RecoveredTrace recovered;
    recovered.scaleX = getDouble(header + scaleXAt);
    recovered.scaleY = getDouble(header + scaleYAt);
    if (!std::isfinite(recovered.scaleX) || !std::isfinite(recovered.scaleY))
        return std::nullopt;
    // A file of the header alone may end before the header's filler.
    const QByteArray headerRecord = bytes.left(recoveryRecordLength).leftJustified(recoveryRecordLength, ' ');
    auto imagePath = getPath(headerRecord.constData());
    if (!imagePath)
        return std::nullopt;
    recovered.imagePath = std::move(*imagePath);

    recovered.elements.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto element = getElement(header + static_cast<qsizetype>(i + 1) * recoveryRecordLength);
        if (!element)
            return std::nullopt;
        element->groupNo = restoredGroup;
        recovered.elements.push_back(*element);
    }
    return recovered;
}

}  // namespace trace
