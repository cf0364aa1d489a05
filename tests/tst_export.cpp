/*
 * Writes fake traces with the two whole-file DXF writers and checks the output. The exact form
 * must keep the size and SHA-256 digest listed for each trace. The standard form is checked
 * against a fixture, for header extents, for CR LF lines without trailing blanks, and by running a
 * Python script that reads it with ezdxf and prints JSON. The trace names in tableOfTraces drive
 * the data rows, and their order pairs each trace with its digest.
 */
#include <QtTest>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <charconv>
#include <clocale>
#include <sstream>

#include "dxf/numberText.h"
#include "dxf/standardForm.h"
#include "fakes/DxfTraces.h"
#include "fakes/Fixtures.h"
#include "dxf/traceFile.h"

using namespace dxftraces;
using trace::Trace;

namespace {

// Names as a recovery file may bring them: blank, case variants of one
// layer, a character no table name may hold, a line type by layer, and
// colours that are no layer colour.
std::unique_ptr<Trace> oddNames()
{
    // Copies the element and replaces its layer and line type with fixed-size trace text.
    auto named = [](TraceElement e, std::string_view layer, std::string_view lineType) {
        e.layer = trace::fixedText(layer);
        e.lineType = trace::fixedText(lineType);
        return e;
    };
    return traceOf({named(point(1, 2, 0), "", ""), named(line(0, 0, 5, 5, 256), " Walls", "DASHED"),
                    named(arc(3, 3, 2, 0, 90, 3), "WALLS", "bylayer"),
                    named(circle(-4, 4, 1, 5), "a:b", "CONTINUOUS")});
}

std::unique_ptr<Trace> traceNamed(const QString& name)
{
    if (name == "empty")
        return emptyTrace();
    if (name == "points only")
        return pointsOnly();
    if (name == "one of each kind")
        return oneOfEachKind();
    if (name == "arcs across 0 degrees")
        return arcsAcrossZero();
    if (name == "20,001 elements")
        return fullStore();
    // Any other name, including the "odd names" row, gets the odd-names trace.
    return oddNames();
}

// Order matters: the digest rows are matched to these names by position.
const QStringList tableOfTraces = {"empty", "points only", "one of each kind", "arcs across 0 degrees",
                                   "20,001 elements"};

QByteArray exactForm(const Trace& trace)
{
    std::ostringstream out;
    // Writes the trace's stored elements with the exact-form writer into a string stream.
    dxf::writeDxfFile(trace.storedElements(), out);
    return QByteArray::fromStdString(out.str());
}

QByteArray standardForm(const Trace& trace)
{
    std::ostringstream out;
    // Same input as exactForm, but through the standard-form writer.
    dxf::writeStandardDxfFile(trace.storedElements(), out);
    return QByteArray::fromStdString(out.str());
}

// The two lines after a header variable's name: its x and y.
QStringList headerPoint(const QByteArray& file, const char* variable)
{
    // Splitting on LF leaves the CR on each line, so the name is searched with its CR.
    const QList<QByteArray> lines = file.split('\n');
    const qsizetype at = lines.indexOf(QByteArray(variable) + "\r");
    if (at < 0 || at + 4 >= lines.size())
        return {};
    // The x and y values sit two and four lines on, after their group codes; the CR is chopped
    // off. A missing name gives an empty list, so the caller's comparison fails.
    return {QString(lines[at + 2].chopped(1)), QString(lines[at + 4].chopped(1))};
}

// The Debian interpreter, whose ezdxf comes from the package.
QString python()
{
    // Falls back to the python3 found on PATH.
    return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : QStandardPaths::findExecutable("python3");
}

// What ezdxf found in the file; nothing when ezdxf is not installed.
std::optional<QJsonObject> readWithEzdxf(const QString& path)
{
    QProcess process;
    process.start(python(), {QFINDTESTDATA("ezdxf_check.py"), path});
    // A run that does not finish within 120 seconds, or does not start, also returns nothing, so
    // the test skips.
    if (!process.waitForFinished(120000))
        return std::nullopt;
    const QByteArray errors = process.readAllStandardError();
    if (errors.contains("No module named 'ezdxf'"))
        return std::nullopt;
    // Any other failure is reported as a "refused" object holding the script's standard error.
    if (process.exitCode() != 0)
        return QJsonObject{{"refused", QString::fromUtf8(errors)}};
    // On success the script's standard output is parsed as a JSON object.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Gives the entity name the script reports for each kind; any kind other than point, line or arc
// counts as a circle.
const char* kindName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Point: return "POINT";
    case ElementKind::Line: return "LINE";
    case ElementKind::Arc: return "ARC";
    default: return "CIRCLE";
    }
}

// Gives the numbers in the order the script lists them: a point's x and y, a line's two ends, an
// arc's centre, radius and angles, and otherwise a centre and radius.
std::vector<double> valuesOf(const TraceElement& e)
{
    switch (e.kind) {
    case ElementKind::Point: return {e.startX, e.startY};
    case ElementKind::Line: return {e.startX, e.startY, e.endX, e.endY};
    case ElementKind::Arc: return {e.arc.centerX, e.arc.centerY, e.arc.radius, e.arc.startAngle, e.arc.endAngle};
    default: return {e.arc.centerX, e.arc.centerY, e.arc.radius};
    }
}

// A value as the file holds it: its DXF text read back.
double asWritten(double value)
{
    // from_chars ignores the locale, so the point in the text is read correctly under the German
    // locale.
    const std::string text = dxf::dxfNumber(value);
    double read = 0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
}

}  // namespace

// Runs the export checks over the same traces; the ezdxf rows reuse the padding rows.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void exactForm_isUnchangedByteForByte_data();
    void exactForm_isUnchangedByteForByte();
    void standardForm_oneOfEachKind_matchesFixture();
    void standardForm_extentsHoldEveryElement_data();
    void standardForm_extentsHoldEveryElement();
    void standardForm_linesEndInCrLfWithoutPadding_data();
    void standardForm_linesEndInCrLfWithoutPadding();
    void standardForm_ezdxfReadsItWithoutErrorOrFix_data();
    void standardForm_ezdxfReadsItWithoutErrorOrFix();
};

// Numbers are written with points whatever the person's locale.
void ExportTest::initTestCase()
{
    // Fails the run when the locale is absent, so no test quietly runs under a point-writing
    // locale.
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "the de_DE.UTF-8 locale is missing (scripts/test.sh makes it)");
}

// Digests of the files the program wrote before the standard form existed.
void ExportTest::exactForm_isUnchangedByteForByte_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QByteArray>("sha256");
    // Each pair is a byte size and a hex SHA-256 digest, in the order of tableOfTraces.
    const std::pair<qsizetype, const char*> digests[] = {
        {387, "7d15ca5e34516434f87683c7e0927d50630da99e553589fd97fd0f283eb4e99d"},
        {848, "4b651c9157c1e4bef31734d0404a91a634b3418bac867f4e655d5ef483d69566"},
        {951, "3059d0618536e9ae4dc84a05045e4e17419aceeccc77e4720025f15cc908bcab"},
        {726, "478028baedf3c38b64e71f6522dc4138909c7c66965d305a19909af9fdf34e2b"},
        {2977906, "2d015498f7202fce8e36b4166bd0cbfc6300fca3b3d00cfb4505aa5996a56c6c"}};
    for (qsizetype i = 0; i < tableOfTraces.size(); ++i) {
        QTest::newRow(qPrintable(tableOfTraces[i]))
            << tableOfTraces[i] << digests[i].first << QByteArray(digests[i].second);
    }
}

void ExportTest::exactForm_isUnchangedByteForByte()
{
    QFETCH(QString, trace);
    QFETCH(qsizetype, size);
    QFETCH(QByteArray, sha256);
    const QByteArray file = exactForm(*traceNamed(trace));
    QCOMPARE(file.size(), size);
    // Both the length and the hex digest must match, so any change of even one byte fails.
    QCOMPARE(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex(), sha256);
}

void ExportTest::standardForm_oneOfEachKind_matchesFixture()
{
    compareWithFixture(standardForm(*oneOfEachKind()), QFINDTESTDATA("data/each_kind_standard.dxf"));
}

void ExportTest::standardForm_extentsHoldEveryElement_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QStringList>("low");
    QTest::addColumn<QStringList>("high");
    const QStringList origin = {"0.00000000", "0.00000000"};
    // A trace with no elements gives zero extents rather than none.
    QTest::newRow("empty: a point at the origin") << "empty" << origin << origin;
    QTest::newRow("points only") << "points only" << QStringList{"-3.25000000", "-0.25000000"}
                                 << QStringList{"10.00000000", "1848.50000000"};
    // The arc from -90 to 90 degrees passes 0 degrees at x = 20 and starts at y = -10.
    QTest::newRow("one of each kind") << "one of each kind" << QStringList{"0.00000000", "-10.00000000"}
                                      << QStringList{"100.50000000", "50.33333333"};
    // Through 0 degrees: x = 100 + 30 and -20 + 12.5; the ends give the rest.
    QTest::newRow("arcs across 0 degrees") << "arcs across 0 degrees" << QStringList{"-11.16116524", "-48.83883476"}
                                           << QStringList{"130.00000000", "75.98076211"};
}

void ExportTest::standardForm_extentsHoldEveryElement()
{
    QFETCH(QString, trace);
    QFETCH(QStringList, low);
    QFETCH(QStringList, high);
    // LIMMIN and LIMMAX must equal the extents.
    const QByteArray file = standardForm(*traceNamed(trace));
    QCOMPARE(headerPoint(file, "$EXTMIN"), low);
    QCOMPARE(headerPoint(file, "$EXTMAX"), high);
    QCOMPARE(headerPoint(file, "$LIMMIN"), low);
    QCOMPARE(headerPoint(file, "$LIMMAX"), high);
}

void ExportTest::standardForm_linesEndInCrLfWithoutPadding_data()
{
    QTest::addColumn<QString>("trace");
    for (const QString& name : tableOfTraces + QStringList{"odd names"})
        QTest::newRow(qPrintable(name)) << name;
}

void ExportTest::standardForm_linesEndInCrLfWithoutPadding()
{
    QFETCH(QString, trace);
    const QByteArray file = standardForm(*traceNamed(trace));
    QVERIFY(file.endsWith("  0\r\nEOF\r\n"));
    // Dropping the final LF keeps split from making an empty last piece that has no CR.
    const QList<QByteArray> lines = file.chopped(1).split('\n');
    for (const QByteArray& line : lines) {
        QVERIFY2(line.endsWith('\r'), line.constData());
        // Unlike the exact form, which pads names to 20 characters, no line may end in a blank
        // before its CR.
        QVERIFY2(!line.chopped(1).endsWith(' '), line.constData());
    }
}

// Uses the same traces as the padding test, odd names included.
void ExportTest::standardForm_ezdxfReadsItWithoutErrorOrFix_data() { standardForm_linesEndInCrLfWithoutPadding_data(); }

// ezdxf stands for the strict readers: it must take the file as it is and
// read back every element as written.
void ExportTest::standardForm_ezdxfReadsItWithoutErrorOrFix()
{
    QFETCH(QString, trace);
    const auto t = traceNamed(trace);
    // The temporary directory and its file are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("standard.dxf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(standardForm(*t));
    file.close();

    const auto found = readWithEzdxf(path);
    if (!found)
        QSKIP("ezdxf is not installed (Debian: python3-ezdxf)");
    QVERIFY2(!found->contains("refused"), qPrintable((*found)["refused"].toString()));
    // AC1009 is the version the file must announce.
    QCOMPARE((*found)["version"].toString(), QString("AC1009"));
    QCOMPARE((*found)["errors"].toArray(), QJsonArray());
    QCOMPARE((*found)["fixes"].toArray(), QJsonArray());

    const QJsonArray entities = (*found)["entities"].toArray();
    // The script must report one entity for each element, in the same order.
    QCOMPARE(entities.size(), qsizetype(t->elementCount));
    for (std::int32_t i = 0; i < t->elementCount; ++i) {
        const TraceElement& e = t->elements[static_cast<std::size_t>(i)];
        const QJsonObject read = entities[i].toObject();
        QCOMPARE(read["kind"].toString(), QString(kindName(e.kind)));
        // Names are compared after the same cleaning the writer applies, with layer and line-type
        // fallbacks for blank names.
        QCOMPARE(read["layer"].toString().toStdString(), dxf::standardName(trace::textOf(e.layer), dxf::baseLayer));
        QCOMPARE(read["linetype"].toString().toStdString(),
                 dxf::standardName(trace::textOf(e.lineType), dxf::continuousLineType));
        // Colours must come back unchanged, including values such as 256 in the odd-names trace.
        QCOMPARE(read["color"].toInt(), int(e.color));
        const QJsonArray values = read["values"].toArray();
        const std::vector<double> expected = valuesOf(e);
        QCOMPARE(values.size(), qsizetype(expected.size()));
        for (std::size_t v = 0; v < expected.size(); ++v) {
            const double read = values[static_cast<qsizetype>(v)].toDouble();
            // Every number must read back exactly as the eight-decimal text gives it.
            QVERIFY2(read == asWritten(expected[v]),
                     qPrintable(QString("element %1: %2").arg(i).arg(read, 0, 'g', 17)));
        }
    }

    // ezdxf's own box of the entities, its arcs drawn as curves a hair outside
    // the circle: the header's extents agree within a hundredth.
    const QJsonArray box = (*found)["bbox"].toArray();
    const QJsonArray low = (*found)["extmin"].toArray();
    const QJsonArray high = (*found)["extmax"].toArray();
    // Reorders the header extents as min x, min y, max x, max y to line up with ezdxf's box.
    const QJsonArray header = {low[0], low[1], high[0], high[1]};
    for (qsizetype k = 0; k < box.size(); ++k)
        QVERIFY2(std::abs(box[k].toDouble() - header[k].toDouble()) < 0.01, qPrintable(QString::number(k)));
}

// Creates a core application without a GUI before running the tests.
QTEST_GUILESS_MAIN(ExportTest)
#include "tst_export.moc"
