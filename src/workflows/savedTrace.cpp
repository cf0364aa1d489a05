#include "workflows/savedTrace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "trace/safeSave.h"
#include "view/viewState.h"

namespace workflows {

using trace::ElementKind;
using trace::FixedText;
using trace::TraceElement;
using trace::TraceVertex;

namespace {

constexpr char formatName[] = "quorline-trace";
constexpr int formatVersion = 1;
constexpr char negativeZero[] = "-0";
constexpr int largestLength = view::largestSurfaceLength;
constexpr qint64 largestExactInteger = qint64(1) << 53;

// The fields of a row, in their order in the file.
constexpr std::array<const char*, 22> rowFields{
    "recNo",  "groupNo",    "reserved", "kind",    "layer",   "lineType",   "color",       "startX",
    "startY", "midX",       "midY",     "endX",    "endY",    "centerX",    "centerY",     "startAngle",
    "endAngle", "radius",   "chordLength", "chordAngle", "bulge", "pathLength"};
constexpr qsizetype firstReal = 7;

// The fifteen reals of an element in their row order.
template <typename Element> auto realFields(Element& e)
{
    return std::array{&e.startX,     &e.startY,          &e.midX,           &e.midY,           &e.endX,
                      &e.endY,       &e.arc.centerX,     &e.arc.centerY,    &e.arc.startAngle, &e.arc.endAngle,
                      &e.arc.radius, &e.arc.chordLength, &e.arc.chordAngle, &e.arc.bulge,      &e.arc.pathLength};
}

// ---- Writing

QJsonValue realValue(double value)
{
    return value == 0 && std::signbit(value) ? QJsonValue(negativeZero) : QJsonValue(value);
}

QString fixedTextValue(const FixedText& field)
{
    std::string_view text = trace::textOf(field);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonArray rowOf(const TraceElement& e)
{
    QJsonArray row{e.recNo,
                   e.groupNo,
                   e.reserved,
                   static_cast<int>(e.kind),
                   fixedTextValue(e.layer),
                   fixedTextValue(e.lineType),
                   e.color};
    for (const double* real : realFields(e))
        row.append(realValue(*real));
    return row;
}

QJsonArray rowsOf(const std::vector<TraceElement>& elements)
{
    QJsonArray rows;
    for (const TraceElement& e : elements)
        rows.append(rowOf(e));
    return rows;
}

QJsonArray verticesOf(const std::vector<TraceVertex>& vertices)
{
    QJsonArray rows;
    for (const TraceVertex& v : vertices)
        rows.append(QJsonArray{realValue(v.x), realValue(v.y)});
    return rows;
}

QJsonObject pictureObject(const SavedPicture& picture)
{
    return {{"path", picture.absolutePath},
            {"relativePath", picture.relativePath},
            {"size", picture.byteSize},
            {"sha256", picture.sha256}};
}

// ---- Reading

// What is wrong with a file; thrown where it is found, caught at the top.
struct Refusal {
    QString message;
};

[[noreturn]] void refuse(const QString& message) { throw Refusal{message}; }

// Where a value sits, put into words only when it is wrong:
// "view.zoom", "elements[3].startX", "pick.markers[0]".
struct Place {
    const char* list;
    qsizetype index;  // -1 outside a list
    const char* field;  // nullptr for the whole row

    QString text() const
    {
        QString text = QString::fromUtf8(list);
        if (index >= 0)
            text += QStringLiteral("[%1]").arg(index);
        if (field)
            text += (text.isEmpty() ? "" : ".") + QString::fromUtf8(field);
        return text;
    }
};

[[noreturn]] void refuseAt(const char* what, const Place& place)
{
    refuse(QString::fromUtf8(what) + QStringLiteral("（") + place.text() + QStringLiteral("）"));
}

constexpr char badNumber[] = "数値が正しくありません";
constexpr char badText[] = "文字列が正しくありません";
constexpr char badList[] = "並びが正しくありません";
constexpr char badSection[] = "項目が正しくありません";
constexpr char badKind[] = "要素の種類が正しくありません";
constexpr char notTraceFile[] = "トレースファイルの形式ではありません";

double realOf(const QJsonValue& value, const Place& place)
{
    if (value.isDouble())
        return value.toDouble();
    if (value == QJsonValue(negativeZero))
        return -0.0;
    refuseAt(badNumber, place);
}

qint64 integerOf(const QJsonValue& value, const Place& place, qint64 lowest, qint64 highest,
                 const char* what = badNumber)
{
    const double number = value.toDouble(std::nan(""));
    if (!(number >= static_cast<double>(lowest) && number <= static_cast<double>(highest) &&
          number == std::floor(number)))
        refuseAt(what, place);
    return static_cast<qint64>(number);
}

std::int16_t int16Of(const QJsonValue& value, const Place& place)
{
    return static_cast<std::int16_t>(integerOf(value, place, -32768, 32767));
}

int intOf(const QJsonValue& value, const Place& place, qint64 lowest = std::numeric_limits<int>::min(),
          qint64 highest = std::numeric_limits<int>::max())
{
    return static_cast<int>(integerOf(value, place, lowest, highest));
}

QString textOf(const QJsonValue& value, const Place& place)
{
    if (!value.isString())
        refuseAt(badText, place);
    return value.toString();
}

// Layer and line type: printable ASCII only, so that no line break or
// control character reaches the DXF file.
FixedText fixedTextOf(const QJsonValue& value, const Place& place)
{
    const QString text = textOf(value, place);
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
    if (!plain || text.size() > static_cast<qsizetype>(FixedText().size()))
        refuseAt(badText, place);
    return trace::fixedText(text.toLatin1().toStdString());
}

QString sha256Of(const QJsonValue& value, const Place& place)
{
    const QString text = textOf(value, place);
    const bool hex = std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!hex || (text.size() != 64 && !text.isEmpty()))
        refuseAt(badText, place);
    return text;
}

QJsonObject sectionOf(const QJsonObject& file, const char* name)
{
    const QJsonValue section = file.value(QLatin1String(name));
    if (!section.isObject())
        refuseAt(badSection, {name, -1, nullptr});
    return section.toObject();
}

QJsonArray listOf(const QJsonValue& value, const Place& place, qsizetype length = -1)
{
    if (!value.isArray() || (length >= 0 && value.toArray().size() != length))
        refuseAt(badList, place);
    return value.toArray();
}

// The rows of a store, refused when they would not fit in it.
QJsonArray storeRows(const QJsonValue& value, const char* list, std::size_t capacity, const char* tooMany)
{
    const QJsonArray rows = listOf(value, {list, -1, nullptr});
    if (rows.size() > static_cast<qsizetype>(capacity))
        refuse(QString::fromUtf8(tooMany) + QStringLiteral("（%1 > %2）").arg(rows.size()).arg(capacity));
    return rows;
}

TraceElement elementOf(const QJsonValue& value, const char* list, qsizetype index)
{
    const QJsonArray row = listOf(value, {list, index, nullptr}, static_cast<qsizetype>(rowFields.size()));
    auto at = [&](qsizetype i) { return Place{list, index, rowFields[static_cast<std::size_t>(i)]}; };
    TraceElement e;
    e.recNo = int16Of(row[0], at(0));
    e.groupNo = int16Of(row[1], at(1));
    e.reserved = int16Of(row[2], at(2));
    e.kind = static_cast<ElementKind>(integerOf(row[3], at(3), 0, 3, badKind));
    e.layer = fixedTextOf(row[4], at(4));
    e.lineType = fixedTextOf(row[5], at(5));
    e.color = static_cast<std::int16_t>(integerOf(row[6], at(6), 0, 256));
    qsizetype i = firstReal;
    for (double* real : realFields(e)) {
        *real = realOf(row[i], at(i));
        ++i;
    }
    return e;
}

std::vector<TraceElement> elementsOf(const QJsonArray& rows, const char* list)
{
    std::vector<TraceElement> elements;
    elements.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        elements.push_back(elementOf(rows[i], list, i));
    return elements;
}

std::vector<TraceVertex> verticesOf(const QJsonArray& rows)
{
    constexpr char list[] = "pick.vertices";
    std::vector<TraceVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray row = listOf(rows[i], {list, i, nullptr}, 2);
        vertices.push_back({realOf(row[0], {list, i, "x"}), realOf(row[1], {list, i, "y"})});
    }
    return vertices;
}

void readPick(const QJsonObject& pick, SavedTrace& saved)
{
    const QJsonArray markers =
        storeRows(pick.value("markers"), "pick.markers", trace::pickedCapacity, "指示中の点の数が多すぎます");
    const QJsonArray vertices = listOf(pick.value("vertices"), {"pick.vertices", -1, nullptr});
    if (vertices.size() != markers.size())
        refuse(QStringLiteral("指示中の点と頂点の数が合いません（%1 と %2）").arg(markers.size()).arg(vertices.size()));
    saved.pickedPoints = elementsOf(markers, "pick.markers");
    saved.vertices = verticesOf(vertices);
}

// The format and the version come first: a newer file is refused as such
// whatever else it holds.
void checkFormat(const QJsonObject& file)
{
    if (file.value("format") != QJsonValue(formatName))
        refuse(QString::fromUtf8(notTraceFile));
    const int version = intOf(file.value("version"), {nullptr, -1, "version"}, 1);
    if (version > formatVersion)
        refuse(QStringLiteral("新しい版のトレースファイルです（版 %1）").arg(version));
}

SavedTrace decoded(const QJsonObject& file)
{
    checkFormat(file);
    SavedTrace saved;
    const QJsonArray elementRows =
        storeRows(file.value("elements"), "elements", trace::elementCapacity, "要素の数が多すぎます");

    const QJsonObject picture = sectionOf(file, "picture");
    saved.picture.absolutePath = textOf(picture.value("path"), {"picture", -1, "path"});
    saved.picture.relativePath = textOf(picture.value("relativePath"), {"picture", -1, "relativePath"});
    saved.picture.byteSize = integerOf(picture.value("size"), {"picture", -1, "size"}, 0, largestExactInteger);
    saved.picture.sha256 = sha256Of(picture.value("sha256"), {"picture", -1, "sha256"});

    const QJsonObject preparation = sectionOf(file, "preparation");
    saved.pixel = intOf(preparation.value("pixel"), {"preparation", -1, "pixel"}, 1);
    saved.harftone = intOf(preparation.value("harftone"), {"preparation", -1, "harftone"});
    saved.autoturn = intOf(preparation.value("autoturn"), {"preparation", -1, "autoturn"});

    const QJsonObject calibration = sectionOf(file, "calibration");
    saved.scaleX = realOf(calibration.value("scaleX"), {"calibration", -1, "scaleX"});
    saved.scaleY = realOf(calibration.value("scaleY"), {"calibration", -1, "scaleY"});
    saved.fittedPicture = QSize(intOf(calibration.value("fittedWidth"), {"calibration", -1, "fittedWidth"}, 0, largestLength),
                                intOf(calibration.value("fittedHeight"), {"calibration", -1, "fittedHeight"}, 0, largestLength));

    saved.groupNo = int16Of(file.value("groupNo"), {nullptr, -1, "groupNo"});
    saved.traceMode = static_cast<trace::TraceMode>(intOf(file.value("traceMode"), {nullptr, -1, "traceMode"}, 0, 3));

    const QJsonObject view = sectionOf(file, "view");
    saved.zoom = intOf(view.value("zoom"), {"view", -1, "zoom"}, 1, largestLength);
    saved.horizontalScroll = intOf(view.value("horizontalScroll"), {"view", -1, "horizontalScroll"}, 0, largestLength);
    saved.verticalScroll = intOf(view.value("verticalScroll"), {"view", -1, "verticalScroll"}, 0, largestLength);

    const QJsonObject dxf = sectionOf(file, "dxf");
    saved.dxfPath = textOf(dxf.value("path"), {"dxf", -1, "path"});
    saved.dxfForm = static_cast<trace::DxfForm>(intOf(dxf.value("form"), {"dxf", -1, "form"}, 0, 1));

    saved.elements = elementsOf(elementRows, "elements");
    readPick(sectionOf(file, "pick"), saved);
    return saved;
}

// A pass over the bytes before any parsing: how many values they hold (the
// commas and opening brackets outside texts) and whether they end inside a
// text or a bracket, as a file cut short does.
struct Shape {
    qsizetype values = 0;
    qsizetype depth = 0;
    bool inText = false;

    bool cutShort() const { return inText || depth > 0; }
};

Shape shapeOf(const QByteArray& bytes)
{
    Shape shape;
    bool escaped = false;
    for (const char c : bytes) {
        if (shape.inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                shape.inText = false;
            continue;
        }
        if (c == '"')
            shape.inText = true;
        else if (c == '[' || c == '{')
            ++shape.depth, ++shape.values;
        else if (c == ']' || c == '}')
            --shape.depth;
        else if (c == ',')
            ++shape.values;
    }
    return shape;
}

constexpr char tooBig[] = "ファイルが大きすぎます";

// The file's object, refused unparsed when it is too large or holds too
// many values for any trace, so that no file costs more than a trace's
// share of memory and time.
QJsonObject parsed(const QByteArray& bytes)
{
    if (bytes.size() > savedTraceLimits::fileBytes)
        refuse(QString::fromUtf8(tooBig));
    const Shape shape = shapeOf(bytes);
    if (shape.values > savedTraceLimits::values)
        refuse(QString::fromUtf8(tooBig));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (shape.cutShort())
            refuse(QStringLiteral("ファイルが途中で切れています"));
        refuse(QString::fromUtf8(error.error == QJsonParseError::IllegalNumber ? badNumber : notTraceFile));
    }
    if (!document.isObject())
        refuse(QString::fromUtf8(notTraceFile));
    return document.object();
}

QString aboutFile(const QString& path, const QString& what) { return QDir::toNativeSeparators(path) + "\r\n" + what; }

}  // namespace

QByteArray savedTraceBytes(const SavedTrace& saved)
{
    const QSize fit = saved.fittedPicture.isEmpty() ? QSize(0, 0) : saved.fittedPicture;
    const QJsonObject file{
        {"format", formatName},
        {"version", formatVersion},
        {"picture", pictureObject(saved.picture)},
        {"preparation", QJsonObject{{"pixel", saved.pixel}, {"harftone", saved.harftone}, {"autoturn", saved.autoturn}}},
        {"calibration", QJsonObject{{"scaleX", realValue(saved.scaleX)},
                                    {"scaleY", realValue(saved.scaleY)},
                                    {"fittedWidth", fit.width()},
                                    {"fittedHeight", fit.height()}}},
        {"groupNo", saved.groupNo},
        {"traceMode", static_cast<int>(saved.traceMode)},
        {"view", QJsonObject{{"zoom", saved.zoom},
                             {"horizontalScroll", saved.horizontalScroll},
                             {"verticalScroll", saved.verticalScroll}}},
        {"dxf", QJsonObject{{"path", saved.dxfPath}, {"form", static_cast<int>(saved.dxfForm)}}},
        {"elements", rowsOf(saved.elements)},
        {"pick", QJsonObject{{"markers", rowsOf(saved.pickedPoints)}, {"vertices", verticesOf(saved.vertices)}}},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

std::optional<SavedTrace> readSavedTrace(const QByteArray& bytes, QString& whatIsWrong)
{
    try {
        return decoded(parsed(bytes));
    } catch (const Refusal& refusal) {
        whatIsWrong = refusal.message;
        return std::nullopt;
    }
}

QString pictureSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString pathFromTraceFile(const QString& traceFilePath, const QString& picturePath)
{
    return QFileInfo(traceFilePath).absoluteDir().relativeFilePath(picturePath);
}

bool saveTraceFile(const QString& path, const SavedTrace& saved, QString& error)
{
    return trace::saveWholeFile(path, savedTraceBytes(saved), error);
}

std::optional<SavedTrace> openTraceFile(const QString& path, QString& whatIsWrong)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        whatIsWrong = aboutFile(path, QStringLiteral("ファイルを読み込めません（%1）").arg(file.errorString()));
        return std::nullopt;
    }
    if (file.size() > savedTraceLimits::fileBytes) {
        whatIsWrong = aboutFile(path, QString::fromUtf8(tooBig));
        return std::nullopt;
    }
    // One byte more than the limit tells a file that grew since, or a device
    // without a size, from one that fits.
    QByteArray bytes = file.read(savedTraceLimits::fileBytes + 1);
    try {
        const QJsonObject object = parsed(bytes);
        // The text is not needed once parsed; the trace is built without it.
        bytes = QByteArray();
        return decoded(object);
    } catch (const Refusal& refusal) {
        whatIsWrong = aboutFile(path, refusal.message);
        return std::nullopt;
    }
}

}  // namespace workflows
