// The trace file's writer: a trace as its rows and sections, and the file
// saved whole.

#include "workflows/savedTrace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>

#include "trace/safeSave.h"
#include "workflows/savedTraceFormat.h"

namespace workflows {

using trace::FixedText;
using trace::TraceElement;
using trace::TraceVertex;

namespace {

using namespace traceFormat;

// A number's shortest text that reads back as the same number, negative
// zero included.
template <typename Number> void putNumber(std::string& row, Number value)
{
    // to_chars without a format writes the shortest text that reads back as the same value; a
    // double's longest such text, e.g. "-2.2250738585072014e-308", is 24 characters, so 32 suffice
    // for every number written here.
    char text[32];
    // ptr points one past the last character written, so only the number is appended. Every field
    // ends with a separator that rowValue later removes.
    row.append(text, std::to_chars(text, std::end(text), value).ptr);
    row += fieldSeparator;
}

// The layer or line type without the blanks that pad it.
void putText(std::string& row, const FixedText& field)
{
    const std::string_view text = trace::textOf(field);
    // For an all-blank or empty field find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // text is empty. "CONTINUOUS  " becomes "CONTINUOUS".
    row.append(text.substr(0, text.find_last_not_of(' ') + 1));
    row += fieldSeparator;
}

QJsonValue rowValue(std::string& row)
{
    // Every caller has put at least one field, so the row is never empty here: "1,2," becomes
    // "1,2".
    row.pop_back();  // the last separator
    // fromLatin1 turns each byte into one character.
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

QJsonValue rowOf(const TraceElement& e)
{
    std::string row;
    // The four 16-bit integers come first; kind is cast so that it is written as its number.
    for (const std::int16_t number : {e.recNo, e.groupNo, e.reserved, static_cast<std::int16_t>(e.kind)})
        putNumber(row, number);
    putText(row, e.layer);
    putText(row, e.lineType);
    putNumber(row, e.color);
    // The fifteen reals fill fields 8 to 22 of the row, in the order elementFields names them from
    // firstReal on.
    for (const double* real : realFields(e))
        putNumber(row, *real);
    return rowValue(row);
}

QJsonValue rowOf(const TraceVertex& v)
{
    std::string row;
    putNumber(row, v.x);
    putNumber(row, v.y);
    return rowValue(row);
}

QJsonValue rowOf(const geometry::ControlPoint& p)
{
    std::string row;
    for (const double value : {p.picture.x, p.picture.y, p.drawing.x, p.drawing.y})
        putNumber(row, value);
    // Written as 1 or 0, not as true or false.
    putNumber(row, static_cast<int>(p.checkPoint));
    return rowValue(row);
}

// scaleX and scaleY use the row's number text rather than a JSON number, so they keep negative
// zero and every bit: 0.1 is written as "0.1".
QJsonValue realValue(double value)
{
    std::string text;
    putNumber(text, value);
    return rowValue(text);
}

template <typename Row> QJsonArray rowsOf(const std::vector<Row>& rows)
{
    QJsonArray values;
    for (const Row& row : rows)
        values.append(rowOf(row));
    return values;
}

QJsonObject pictureObject(const SavedPicture& picture)
{
    return {{"path", picture.absolutePath},
            {"relativePath", picture.relativePath},
            {"size", picture.byteSize},
            {"sha256", picture.sha256}};
}

}  // namespace

QByteArray savedTraceBytes(const SavedTrace& saved)
{
    // QSize::isEmpty holds when either side is 0 or negative; every such fit is written as 0 x 0,
    // the mark of scales not measured on this picture.
    const QSize fit = saved.fittedPicture.isEmpty() ? QSize(0, 0) : saved.fittedPicture;
    const QJsonObject file{
        {"format", formatName},
        {"version", formatVersion},
        {"picture", pictureObject(saved.picture)},
        {"preparation",
         QJsonObject{{"pixel", saved.pixel}, {"harftone", saved.harftone}, {"autoturn", saved.autoturn}}},
        {"calibration",
         QJsonObject{{"scaleX", realValue(saved.scaleX)},
                     {"scaleY", realValue(saved.scaleY)},
                     {"fittedWidth", fit.width()},
                     {"fittedHeight", fit.height()},
                     {"controlModel", saved.controlModel ? QString::fromUtf8(geometry::modelKey(*saved.controlModel).data())
                                                         : QString::fromUtf8(byPointCount)},
                     {"controlPoints", rowsOf(saved.controlPoints)}}},
        {"groupNo", saved.groupNo},
        {"traceMode", static_cast<int>(saved.traceMode)},
        {"view", QJsonObject{{"zoom", saved.zoom},
                             {"horizontalScroll", saved.horizontalScroll},
                             {"verticalScroll", saved.verticalScroll}}},
        {"dxf", QJsonObject{{"path", saved.dxfPath}, {"form", static_cast<int>(saved.dxfForm)}}},
        {"elements", rowsOf(saved.elements)},
        {"pick", QJsonObject{{"markers", rowsOf(saved.pickedPoints)}, {"vertices", rowsOf(saved.vertices)}}},
    };
    // The indented layout puts each array element, and so each row, on a line of its own.
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

QString pictureSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A 1 MiB piece is left unfilled; only the bytes each read returns are hashed.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        // A read error part way through gives the same empty result as a file that cannot be
        // opened, never a partial hash.
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), read));
    }
    // toHex writes lower-case digits, 64 of them for SHA-256.
    return QString::fromLatin1(hash.result().toHex());
}

QString pathFromTraceFile(const QString& traceFilePath, const QString& picturePath)
{
    // Taken from the folder holding the trace file: for /a/b/t.quorline and /a/c/p.png it gives
    // "../c/p.png".
    return QFileInfo(traceFilePath).absoluteDir().relativeFilePath(picturePath);
}

bool saveTraceFile(const QString& path, const SavedTrace& saved, QString& error)
{
    // The whole file is built in memory first, so saveWholeFile gets every byte in one piece.
    return trace::saveWholeFile(path, savedTraceBytes(saved), error);
}

}  // namespace workflows
