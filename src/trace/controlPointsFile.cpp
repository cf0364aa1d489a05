/*
 * Writes the control points and the chosen model as CRLF text lines, and reads them back only when
 * the whole file has exactly that shape. controlPointsBytes writes the signature, the model line,
 * then one line per point. readControlPoints splits on LF, so each line keeps its CR until
 * trimming drops it.
 */
#include "trace/controlPointsFile.h"

#include <QDir>
#include <QList>
#include <QLocale>
#include <cmath>

#include "document/trace.h"

namespace trace {

namespace {

constexpr char signature[] = "Quorlinetracker control points";
constexpr char byPointCount[] = "auto";

// The shortest text that reads back as the same double.
QByteArray exactText(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<geometry::ControlPoint> pointOfLine(const QByteArray& line)
{
    // Two spaces in a row make an extra empty field, so such a line has more than five fields and
    // is rejected.
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() != 5 || (fields[4] != "0" && fields[4] != "1"))
        return std::nullopt;
    double v[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = fields[i].toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    return geometry::ControlPoint{{v[0], v[1]}, {v[2], v[3]}, fields[4] == "1"};
}

}  // namespace

QString controlPointsFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(controlPointsFileName);
}

QByteArray controlPointsBytes(const Trace& trace)
{
    if (trace.controlPoints.empty())
        return {};
    QByteArray bytes = QByteArray(signature) + "\r\n";
    // Without a chosen model the line reads "auto", which reading turns back into an empty model.
    bytes += trace.controlModel ? QByteArray(geometry::modelKey(*trace.controlModel).data()) : byPointCount;
    bytes += "\r\n";
    for (const geometry::ControlPoint& p : trace.controlPoints)
        bytes += exactText(p.picture.x) + " " + exactText(p.picture.y) + " " + exactText(p.drawing.x) + " " +
                 exactText(p.drawing.y) + (p.checkPoint ? " 1\r\n" : " 0\r\n");
    return bytes;
}

std::optional<KeptControlPoints> readControlPoints(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // "sig\r\nauto\r\n" splits into three parts, the last one empty, and each point line adds one
    // more part. So size minus 3 counts the points, and a last line without a newline is rejected.
    if (lines.size() < 3 || !lines.back().isEmpty() || lines[0].trimmed() != signature ||
        static_cast<std::size_t>(lines.size() - 3) > mostControlPoints)
        return std::nullopt;
    KeptControlPoints kept;
    const QByteArray model = lines[1].trimmed();
    if (model != byPointCount) {
        kept.model = geometry::modelOfKey(model.toStdString());
        if (!kept.model)
            return std::nullopt;
    }
    // The loop stops before the final empty part. A blank line among the points fails pointOfLine
    // and rejects the whole file.
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const std::optional<geometry::ControlPoint> point = pointOfLine(lines[i]);
        if (!point)
            return std::nullopt;
        kept.points.push_back(*point);
    }
    return kept;
}

}  // namespace trace
