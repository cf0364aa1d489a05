// The trace file's reader: every value checked as it is read, and a file
// refused with the place of the first wrong one.

#include "workflows/savedTrace.h"
#include "workflows/traceFileScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "view/viewState.h"
#include "workflows/savedTraceFormat.h"

namespace workflows {

using trace::ElementKind;
using trace::FixedText;
using trace::TraceElement;
using trace::TraceVertex;

namespace {

using namespace traceFormat;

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
constexpr char tooBig[] = "ファイルが大きすぎます";

// The whole text as a number, or nothing.
template <typename Number> std::optional<Number> numberIn(std::string_view text)
{
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

double realIn(std::string_view text, const Place& place)
{
    const std::optional<double> real = numberIn<double>(text);
    if (!real || !std::isfinite(*real))
        refuseAt(badNumber, place);
    return *real;
}

qint64 integerIn(std::string_view text, const Place& place, qint64 lowest, qint64 highest, const char* what = badNumber)
{
    const std::optional<qint64> integer = numberIn<qint64>(text);
    if (!integer || *integer < lowest || *integer > highest)
        refuseAt(what, place);
    return *integer;
}

// Layer and line type: printable ASCII only, so that no line break or
// control character reaches the DXF file.
FixedText fixedTextIn(std::string_view text, const Place& place)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (!plain || text.size() > FixedText().size())
        refuseAt(badText, place);
    return trace::fixedText(text);
}

// The fields of one row, each read as what it holds.
class Row {
public:
    template <std::size_t count>
    Row(const QJsonValue& value, const char* list, qsizetype index, const std::array<const char*, count>& names)
        : Row(textOf(value, list, index), list, index, names)
    { }

    // The row's text in UTF-8, so that no character beyond ASCII passes for
    // a plain one.
    template <std::size_t count>
    Row(QByteArray text, const char* list, qsizetype index, const std::array<const char*, count>& names)
        : list_(list), index_(index), names_(names.data()), text_(std::move(text))
    {
        std::string_view rest(text_.constData(), static_cast<std::size_t>(text_.size()));
        std::size_t found = 0;
        for (;;) {
            const std::size_t end = rest.find(fieldSeparator);
            if (found == count)
                refuseAt(badList, {list, index, nullptr});
            fields_[found++] = rest.substr(0, end);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        if (found != count)
            refuseAt(badList, {list, index, nullptr});
    }

    double real(std::size_t field) const { return realIn(fields_[field], place(field)); }
    std::int16_t int16(std::size_t field) const
    {
        return static_cast<std::int16_t>(integerIn(fields_[field], place(field), -32768, 32767));
    }
    qint64 integer(std::size_t field, qint64 lowest, qint64 highest, const char* what = badNumber) const
    {
        return integerIn(fields_[field], place(field), lowest, highest, what);
    }
    FixedText text(std::size_t field) const { return fixedTextIn(fields_[field], place(field)); }

private:
    static QByteArray textOf(const QJsonValue& value, const char* list, qsizetype index)
    {
        if (!value.isString())
            refuseAt(badList, {list, index, nullptr});
        return value.toString().toUtf8();
    }

    Place place(std::size_t field) const { return {list_, index_, names_[field]}; }

    const char* list_;
    qsizetype index_;
    const char* const* names_;
    QByteArray text_;
    std::array<std::string_view, elementFields.size()> fields_{};
};

// A real outside a row: its text, as in a row.
double realOf(const QJsonValue& value, const Place& place)
{
    if (!value.isString())
        refuseAt(badNumber, place);
    return realIn(value.toString().toStdString(), place);
}

qint64 integerOf(const QJsonValue& value, const Place& place, qint64 lowest, qint64 highest)
{
    const double number = value.toDouble(std::nan(""));
    if (!(number >= static_cast<double>(lowest) && number <= static_cast<double>(highest) &&
          number == std::floor(number)))
        refuseAt(badNumber, place);
    return static_cast<qint64>(number);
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

QString sha256Of(const QJsonValue& value, const Place& place)
{
    const QString text = textOf(value, place);
    const bool hex =
        std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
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

// The rows of a store, refused when they would not fit in it.
QJsonArray storeRows(const QJsonValue& value, const char* list, std::size_t capacity, const char* tooMany)
{
    if (!value.isArray())
        refuseAt(badList, {list, -1, nullptr});
    const QJsonArray rows = value.toArray();
    if (rows.size() > static_cast<qsizetype>(capacity))
        refuse(QString::fromUtf8(tooMany) + QStringLiteral("（%1 > %2）").arg(rows.size()).arg(capacity));
    return rows;
}

TraceElement elementOf(const Row& row)
{
    TraceElement e;
    e.recNo = row.int16(0);
    e.groupNo = row.int16(1);
    e.reserved = row.int16(2);
    e.kind = static_cast<ElementKind>(row.integer(3, 0, 3, badKind));
    e.layer = row.text(4);
    e.lineType = row.text(5);
    e.color = static_cast<std::int16_t>(row.integer(6, 0, 256));
    std::size_t field = firstReal;
    for (double* real : realFields(e))
        *real = row.real(field++);
    return e;
}

std::vector<TraceElement> elementsOf(const QJsonArray& rows, const char* list)
{
    std::vector<TraceElement> elements;
    elements.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        elements.push_back(elementOf(Row(rows[i], list, i, elementFields)));
    return elements;
}

// The element rows as the scan of the text met them: decoded as far as the
// store holds them and up to the first that is wrong, which is told only
// after everything a file is refused for first.
struct ScannedRows {
    std::vector<TraceElement> elements;
    qsizetype count = 0;
    std::optional<Refusal> wrong;

    void take(QByteArrayView text)
    {
        const qsizetype index = count++;
        if (wrong || index >= static_cast<qsizetype>(trace::elementCapacity))
            return;
        try {
            elements.push_back(elementOf(Row(text.toByteArray(), "elements", index, elementFields)));
        } catch (const Refusal& refusal) {
            wrong = refusal;
        }
    }
};

std::vector<TraceVertex> verticesOf(const QJsonArray& rows)
{
    std::vector<TraceVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row row(rows[i], "pick.vertices", i, vertexFields);
        vertices.push_back({row.real(0), row.real(1)});
    }
    return vertices;
}

// The control points and their model; a file without them has none.
void readControlPoints(const QJsonObject& calibration, SavedTrace& saved)
{
    const QJsonValue model = calibration.value("controlModel");
    if (!model.isUndefined() && model != QJsonValue(byPointCount)) {
        saved.controlModel = geometry::modelOfKey(model.toString().toStdString());
        if (!saved.controlModel)
            refuseAt(badText, {"calibration", -1, "controlModel"});
    }
    const QJsonValue list = calibration.value("controlPoints");
    if (list.isUndefined())
        return;
    if (!list.isArray())
        refuseAt(badList, {"calibration", -1, "controlPoints"});
    const QJsonArray rows = list.toArray();
    if (rows.size() > mostControlPoints)
        refuse(QStringLiteral("基準点の数が多すぎます（%1 > %2）").arg(rows.size()).arg(mostControlPoints));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row row(rows[i], "calibration.controlPoints", i, controlPointFields);
        saved.controlPoints.push_back(
            {{row.real(0), row.real(1)}, {row.real(2), row.real(3)}, row.integer(4, 0, 1) == 1});
    }
}

void readPick(const QJsonObject& pick, SavedTrace& saved)
{
    const QJsonArray markers =
        storeRows(pick.value("markers"), "pick.markers", trace::pickedCapacity, "指示中の点の数が多すぎます");
    const QJsonArray vertices =
        storeRows(pick.value("vertices"), "pick.vertices", trace::vertexCapacity, "頂点の数が多すぎます");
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

constexpr char tooManyElements[] = "要素の数が多すぎます";

// The trace of the file's object; its element rows read from the object, or
// handed over by the scan, which left the object's list empty.
SavedTrace decoded(const QJsonObject& file, ScannedRows* scanned = nullptr)
{
    checkFormat(file);
    SavedTrace saved;
    const QJsonArray elementRows = storeRows(file.value("elements"), "elements", trace::elementCapacity, tooManyElements);
    if (scanned && scanned->count > static_cast<qsizetype>(trace::elementCapacity))
        refuse(QString::fromUtf8(tooManyElements) +
               QStringLiteral("（%1 > %2）").arg(scanned->count).arg(trace::elementCapacity));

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
    saved.fittedPicture =
        QSize(intOf(calibration.value("fittedWidth"), {"calibration", -1, "fittedWidth"}, 0, largestLength),
              intOf(calibration.value("fittedHeight"), {"calibration", -1, "fittedHeight"}, 0, largestLength));
    readControlPoints(calibration, saved);

    saved.groupNo = static_cast<std::int16_t>(intOf(file.value("groupNo"), {nullptr, -1, "groupNo"}, -32768, 32767));
    saved.traceMode = static_cast<trace::TraceMode>(intOf(file.value("traceMode"), {nullptr, -1, "traceMode"}, 0, 3));

    const QJsonObject view = sectionOf(file, "view");
    saved.zoom = intOf(view.value("zoom"), {"view", -1, "zoom"}, 1, largestLength);
    saved.horizontalScroll = intOf(view.value("horizontalScroll"), {"view", -1, "horizontalScroll"}, 0, largestLength);
    saved.verticalScroll = intOf(view.value("verticalScroll"), {"view", -1, "verticalScroll"}, 0, largestLength);

    const QJsonObject dxf = sectionOf(file, "dxf");
    saved.dxfPath = textOf(dxf.value("path"), {"dxf", -1, "path"});
    saved.dxfForm = static_cast<trace::DxfForm>(intOf(dxf.value("form"), {"dxf", -1, "form"}, 0, 1));

    if (scanned && scanned->wrong)
        throw *scanned->wrong;
    saved.elements = scanned ? std::move(scanned->elements) : elementsOf(elementRows, "elements");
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

std::optional<SavedTrace> readSavedTrace(const QByteArray& bytes, QString& whatIsWrong)
{
    try {
        return decoded(parsed(bytes));
    } catch (const Refusal& refusal) {
        whatIsWrong = refusal.message;
        return std::nullopt;
    }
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
    try {
        // The rows go straight into the trace as the text is read. The store
        // is reserved whole: only the part the rows fill takes memory.
        ScannedRows rows;
        rows.elements.reserve(trace::elementCapacity);
        ScannedTraceText scanned = scanTraceText(file, savedTraceLimits::fileBytes, savedTraceLimits::values,
                                                 [&rows](QByteArrayView row) { rows.take(row); });
        // One byte more than the limit tells a file that grew since, or a
        // device without a size, from one that fits.
        if (scanned.outcome == ScannedTraceText::Outcome::TooManyValues ||
            scanned.bytesRead > savedTraceLimits::fileBytes)
            refuse(QString::fromUtf8(tooBig));
        if (scanned.outcome == ScannedTraceText::Outcome::Scanned) {
            const QJsonObject object = parsed(std::exchange(scanned.rest, {}));
            return decoded(object, scanned.rowsFound ? &rows : nullptr);
        }
        // A shape the scan does not take: the whole text, parsed at once.
        rows = {};
        file.seek(0);
        QByteArray bytes = file.read(savedTraceLimits::fileBytes + 1);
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
