/*
 * Checks the DXF number texts, the entity writers, the arc extents, the name cleaning and the
 * symbol tables, all under a German locale whose printf writes decimal commas. A value passes
 * through three number forms: realText gives a short text of at most 15 significant digits,
 * dxfNumberText turns that into fixed eight-decimal DXF text, and dxfNumber must reach the same
 * result in one step. The writer tests join a header, entities and an end, and compare the bytes
 * with inline lines or a fixture file. The other tests feed Extents, standardName and SymbolTables
 * directly and compare what they hold.
 */
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>

#include "dxf/dxfWriter.h"
#include "dxf/numberText.h"
#include "dxf/standardForm.h"
#include "text/typedNumber.h"

// Each private slot with a _data partner runs once for each row that partner adds; initTestCase
// runs before all of them.
class DxfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void numberText_data();
    void numberText();
    void dxfNumberText_plainTexts_data();
    void dxfNumberText_plainTexts();
    void dxfNumber_matchesTheTwoStageText_data();
    void dxfNumber_matchesTheTwoStageText();
    void expandExponent_data();
    void expandExponent();
    void anyText_isTakenWithoutAllocatingFromTheExponent_data();
    void anyText_isTakenWithoutAllocatingFromTheExponent();
    void numberText_alwaysReadsBack_data();
    void numberText_alwaysReadsBack();
    void roundDecimals_data();
    void roundDecimals();

    void singlePoint_writesTheWholeFile();
    void oneElementOfEachKind_matchesFixture();

    void extents_arcBySweptAngle_data();
    void extents_arcBySweptAngle();
    void standardName_data();
    void standardName();
    void symbolTables_nameEachLayerAndLineTypeOnce();
};

// A person whose locale writes decimal commas must still get points.
void DxfTest::initTestCase()
{
    // setlocale returns null when the locale is absent, so the whole run fails here rather than
    // letting every later test pass under a point-writing locale.
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "the de_DE.UTF-8 locale is missing (scripts/test.sh makes it)");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    // Proves the locale really changes printf output, so the later tests show that the dxf code
    // gives points despite it.
    QCOMPARE(QString(text), QString("0,5"));
}

// Each row gives a value, its short text and its DXF text, where the DXF text always has exactly
// eight decimals and a 0 before a bare point.
void DxfTest::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("dxfText");
    QTest::newRow("half") << 0.5 << ".5"
                          << "0.50000000";
    QTest::newRow("minus quarter") << -0.25 << "-.25"
                                   << "-0.25000000";
    QTest::newRow("two") << 2.0 << "2"
                         << "2.00000000";
    QTest::newRow("zero") << 0.0 << "0"
                          << "0.00000000";
    QTest::newRow("minus zero") << -0.0 << "0"
                                << "0.00000000";
    QTest::newRow("1540") << 1540.0 << "1540"
                          << "1540.00000000";
    QTest::newRow("third") << 1.0 / 3 << ".333333333333333"
                           << "0.33333333";
    QTest::newRow("minus two thirds") << -2.0 / 3 << "-.666666666666667"
                                      << "-0.66666667";
    QTest::newRow("nine decimals") << 123.456789012 << "123.456789012"
                                   << "123.45678901";
    // The short text keeps the ninth decimal 5, and the DXF text rounds it half up: .123456785
    // becomes 0.12345679.
    QTest::newRow("half up at the ninth") << 0.123456785 << ".123456785"
                                          << "0.12345679";
    // The DXF text comes from the 15-digit short text, not from the double: 12345678.123456789
    // first becomes 12345678.1234568, which pads to 12345678.12345680 instead of ...79.
    QTest::newRow("15 digits first") << 12345678.123456789 << "12345678.1234568"
                                     << "12345678.12345680";
    QTest::newRow("pi") << 3.14159265358979 << "3.14159265358979"
                        << "3.14159265";
    // Fifteen significant digits drop the 4 at the fourteenth decimal, so the value prints as a
    // plain 45.
    QTest::newRow("45 from literal pi") << 45.00000000000004 << "45"
                                        << "45.00000000";
    QTest::newRow("small") << 1.5e-5 << "1.5E-05"
                           << "0.00001500";
    QTest::newRow("minus small") << -1.5e-5 << "-1.5E-05"
                                 << "-0.00001500";
    QTest::newRow("smaller") << 2.55e-7 << "2.55E-07"
                             << "0.00000026";
    // Nonzero values that round up at the eighth decimal keep their sign: -0.000000006 becomes
    // -0.00000001.
    QTest::newRow("minus tiny") << -6e-9 << "-6E-09"
                                << "-0.00000001";
    QTest::newRow("large") << 1e15 << "1E+15"
                           << "1000000000000000.00000000";
}

// All three forms are checked for each row: the short text, its DXF repair, and the one-step
// dxfNumber.
void DxfTest::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, shortText);
    QFETCH(QString, dxfText);
    const std::string text = dxf::realText(value);
    QCOMPARE(QString::fromStdString(text), shortText);
    QCOMPARE(QString::fromStdString(dxf::dxfNumberText(text)), dxfText);
    QCOMPARE(QString::fromStdString(dxf::dxfNumber(value)), dxfText);
}

void DxfTest::dxfNumberText_plainTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only the digits past the eighth decimal are rounded away; a text that already has eight
    // decimals comes back unchanged.
    QTest::newRow("nine decimals rounded") << "40.143715100"
                                           << "40.14371510";
    QTest::newRow("eight decimals unchanged") << "1.12345678"
                                              << "1.12345678";
    // A text ending in a point has no decimals to pad, and the rows expect it back as written.
    QTest::newRow("trailing point unchanged") << "12."
                                              << "12.";
    QTest::newRow("one decimal padded") << "7.5"
                                        << "7.50000000";
    // Short decimals are padded with zeros to eight, and a leading "-." gets a 0 between sign and
    // point.
    QTest::newRow("seven decimals padded") << "-.1234567"
                                           << "-0.12345670";
}

void DxfTest::dxfNumberText_plainTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(dxf::dxfNumberText(text.toStdString())), expected);
}

// The writers take a shortcut to the number text; it must give the same text
// as the short text followed by its repair, for every magnitude.
void DxfTest::dxfNumber_matchesTheTwoStageText_data()
{
    QTest::addColumn<int>("seed");
    for (int seed : {1, 2, 3, 4})
        QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
}

// Compares dxfNumber with the two-stage text on 250,000 values per seed; a fixed seed makes any
// failure repeat exactly.
void DxfTest::dxfNumber_matchesTheTwoStageText()
{
    QFETCH(int, seed);
    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 14);
    // Whole numbers up to two trillion, divided below, give values up to 2000 with exactly nine or
    // eight decimals.
    std::uniform_int_distribution<std::int64_t> whole(-2000000000000, 2000000000000);
    for (int i = 0; i < 50000; ++i) {
        // Five values per pass: any magnitude from 1e-12 to about 1e15; ties at the ninth decimal;
        // eight-decimal values; a 5 added at the ninth decimal; and the double just below an
        // eighth, toward zero, since eighths are exact in binary.
        const double values[] = {
            mantissa(random) * std::pow(10.0, exponent(random)),
            static_cast<double>(whole(random)) / 1e9,  // ties at the ninth decimal
            static_cast<double>(whole(random)) / 1e8,
            static_cast<double>(whole(random) % 100000) / 1e5 + 0.000000005,
            std::nextafter(static_cast<double>(whole(random) % 1000000) / 8, 0.0),
        };
        for (double value : values) {
            const std::string expected = dxf::dxfNumberText(dxf::realText(value));
            const std::string actual = dxf::dxfNumber(value);
            // Stops at the first mismatch and prints the value with 17 significant digits, enough
            // to rebuild that exact double.
            if (actual != expected)
                QFAIL(qPrintable(QString("%1: %2 instead of %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(QString::fromStdString(actual), QString::fromStdString(expected))));
        }
    }
}

// Rows turn E notation into plain digits: the point moves by the exponent and zeros fill any gap,
// so 1.2345E+02 becomes 123.45; text without an E comes back as it is.
void DxfTest::expandExponent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("small") << "1.5E-05"
                           << "0.000015";
    QTest::newRow("minus small") << "-1.5E-05"
                                 << "-0.000015";
    QTest::newRow("one digit") << "1E-05"
                               << "0.00001";
    QTest::newRow("large") << "1E+15"
                           << "1000000000000000";
    QTest::newRow("large with fraction") << "1.5E+15"
                                         << "1500000000000000";
    QTest::newRow("point moves inside the digits") << "1.2345E+02"
                                                   << "123.45";
    QTest::newRow("no exponent") << "12.5"
                                 << "12.5";
}

void DxfTest::expandExponent()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(dxf::expandExponent(text.toStdString())), expected);
}

// Exponents this far out would need hundreds of digits or more; the rows show that both functions
// return such text unchanged instead of building it.
void DxfTest::anyText_isTakenWithoutAllocatingFromTheExponent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QString>("dxfText");
    // These exponents pass the 400 handled below; 1E99999999999999999999 does not fit a 64-bit
    // integer, and the third is the 64-bit minimum, so reading the exponent must not overflow.
    for (const char* beyond : {"1E99999999999999999999", "1E-4000000000", "1E-9223372036854775808", "-2.5E+401"})
        QTest::newRow(beyond) << beyond << beyond << beyond;
    const QString zeros(400, '0');
    // An exponent of 400 is still expanded: a 1 followed by 400 zeros, then eight decimals.
    QTest::newRow("largest exponent") << "1E+400"
                                      << "1" + zeros << "1" + zeros + ".00000000";
    // 1E-400 puts the 1 at the 400th decimal, after 399 zeros; rounded to eight decimals it is
    // zero, and the minus sign is dropped.
    QTest::newRow("smallest exponent") << "-1E-400"
                                       << "-0." + zeros.mid(1) + "1"
                                       << "0.00000000";
}

void DxfTest::anyText_isTakenWithoutAllocatingFromTheExponent()
{
    QFETCH(QString, text);
    QFETCH(QString, expanded);
    QFETCH(QString, dxfText);
    QCOMPARE(QString::fromStdString(dxf::expandExponent(text.toStdString())), expanded);
    QCOMPARE(QString::fromStdString(dxf::dxfNumberText(text.toStdString())), dxfText);
}

// Next to the largest double the rounded 15 digits would lie beyond it.
void DxfTest::numberText_alwaysReadsBack_data()
{
    // The maximum and the doubles just below it must all print as ...231E+308, so the text never
    // reads back beyond the largest double.
    constexpr double largest = std::numeric_limits<double>::max();
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest") << largest << "1.79769313486231E+308";
    QTest::newRow("largest negative") << -largest << "-1.79769313486231E+308";
    QTest::newRow("fourth largest") << std::nextafter(std::nextafter(std::nextafter(largest, 0.0), 0.0), 0.0)
                                    << "1.79769313486231E+308";
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << "4.94065645841247E-324";
}

void DxfTest::numberText_alwaysReadsBack()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::string written = dxf::numberText(value);
    QCOMPARE(QString::fromStdString(written), text);
    // leadingNumber must read the written text to the same double that Qt reads from the expected
    // text.
    QCOMPARE(text::leadingNumber(written), text.toDouble());
}

// Each row gives a value, a number of decimals and the exact double expected.
void DxfTest::roundDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 0.125 << 2 << 0.13;
    // Ties go toward plus infinity, so -0.125 goes up to -0.12, not down to -0.13.
    QTest::newRow("negative tie toward plus infinity") << -0.125 << 2 << -0.12;
    QTest::newRow("ten decimals") << 0.5 << 10 << 0.5;
    // These rows expect 0.0 for zero and for eleven decimals, while ten decimals keep the value.
    QTest::newRow("zero decimals") << 1.5 << 0 << 0.0;
    QTest::newRow("eleven decimals") << 1.5 << 11 << 0.0;
}

void DxfTest::roundDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // Uses == instead of QCOMPARE, which compares doubles fuzzily, so the rounded double must
    // match exactly.
    QVERIFY(dxf::roundDecimals(value, decimals) == expected);
}

// Ends every line, including the last, with CR LF, as the writers do.
static QByteArray linesOf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Lines from the file start through the group code before the first entity; writeDxfHeader takes
// only the stream, so these extents are fixed at 1540 by 1120 whatever is written after.
static QStringList headerLines()
{
    return {"  0", "SECTION",       "  2", "HEADER",        "  9", "$EXTMIN",       " 10", "0.00000000",
            " 20", "0.00000000",    "  9", "$EXTMAX",       " 10", "1540.00000000", " 20", "1120.00000000",
            "  9", "$LIMMIN",       " 10", "0.00000000",    " 20", "0.00000000",    "  9", "$LIMMAX",
            " 10", "1540.00000000", " 20", "1120.00000000", "  0", "ENDSEC",        "  0", "SECTION",
            "  2", "ENDTAB",        "  0", "ENDSEC",        "  0", "SECTION",       "  2", "BLOCKS",
            "  0", "ENDSEC",        "  0", "SECTION",       "  2", "ENTITIES",      "  0"};
}

void DxfTest::singlePoint_writesTheWholeFile()
{
    std::ostringstream out;
    dxf::writeDxfHeader(out);
    dxf::writeDxfPoint(out, "1", "CONTINUOUS", 1, 10, 20);
    dxf::writeDxfEnd(out);

    // The exact form pads the layer and line type to 20 characters and right-aligns the colour in
    // six.
    const QStringList expected = headerLines() + QStringList{"POINT",
                                                             "  8",
                                                             "1                   ",
                                                             "  6",
                                                             "CONTINUOUS          ",
                                                             " 62",
                                                             "     1",
                                                             " 10",
                                                             "10.00000000",
                                                             " 20",
                                                             "20.00000000",
                                                             "  0",
                                                             "ENDSEC",
                                                             "0",
                                                             "ENDSEC",
                                                             "  0",
                                                             "EOF"};
    // Checks the expected list itself: 47 header lines and 17 for the point and the end.
    QCOMPARE(expected.size(), 64);
    QCOMPARE(QByteArray::fromStdString(out.str()), linesOf(expected));
}

// Writes one entity of each kind and compares the bytes with the stored fixture, so any change in
// spacing, digits or order shows up.
void DxfTest::oneElementOfEachKind_matchesFixture()
{
    std::ostringstream out;
    dxf::writeDxfHeader(out);
    dxf::writeDxfPoint(out, "1", "CONTINUOUS", 1, 10, 20);
    dxf::writeDxfLine(out, "1", "CONTINUOUS", 2, 0, 0, 100.5, -0.25);
    // Arc centre (10, 0), radius 10, from -90 to 90 degrees.
    dxf::writeDxfArc(out, "1", "CONTINUOUS", 3, 10, 0, 10, -90, 90);
    dxf::writeDxfCircle(out, "1", "CONTINUOUS", 7, 50, 50, 1.0 / 3);
    dxf::writeDxfEnd(out);

    QFile fixture(QFINDTESTDATA("data/each_kind.dxf"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray::fromStdString(out.str()), fixture.readAll());
}

// Unit arcs round (100, 200): the box of the part a reader draws
// counter-clockwise from the start to the end angle.
void DxfTest::extents_arcBySweptAngle_data()
{
    QTest::addColumn<double>("startAngle");
    QTest::addColumn<double>("endAngle");
    QTest::addColumn<QList<double>>("box");  // min x, min y, max x, max y
    const double h = std::sqrt(0.5);
    QTest::newRow("first quarter") << 0.0 << 90.0 << QList<double>{100, 200, 101, 201};
    const double c100 = std::cos(100 * M_PI / 180), s100 = std::sin(100 * M_PI / 180);
    const double c170 = std::cos(170 * M_PI / 180), s170 = std::sin(170 * M_PI / 180);
    QTest::newRow("no axis inside: the ends only")
        << 100.0 << 170.0 << QList<double>{100 + c170, 200 + s170, 100 + c100, 200 + s100};
    QTest::newRow("across 0 degrees, start above end")
        << 315.0 << 45.0 << QList<double>{100 + h, 200 - h, 101, 200 + h};
    QTest::newRow("across 0 degrees, negative start") << -45.0 << 45.0 << QList<double>{100 + h, 200 - h, 101, 200 + h};
    // From 45 to 225 the arc passes 90 (y max 201) and 180 (x min 99); the end at 45 gives x max
    // 100 + h and the end at 225 gives y min 200 - h.
    QTest::newRow("across 90 and 180") << 45.0 << 225.0 << QList<double>{99, 200 - h, 100 + h, 201};
    // Counter-clockwise from 90 back to 0 sweeps 270 degrees through 90, 180, 270 and 0, so every
    // axis point is reached and the box is the whole circle.
    QTest::newRow("three quarters from 90") << 90.0 << 0.0 << QList<double>{99, 199, 101, 201};
    // 405 and 495 are 45 and 135 one turn on; the sweep passes 90, so y max is 201.
    QTest::newRow("angles beyond a turn") << 405.0 << 495.0 << QList<double>{100 - h, 200 + h, 100 + h, 201};
    QTest::newRow("0 to 360 is the whole circle") << 0.0 << 360.0 << QList<double>{99, 199, 101, 201};
    // A zero sweep is taken as a full turn, not as a single point.
    QTest::newRow("equal angles: the whole circle") << 30.0 << 30.0 << QList<double>{99, 199, 101, 201};
}

void DxfTest::extents_arcBySweptAngle()
{
    QFETCH(double, startAngle);
    QFETCH(double, endAngle);
    QFETCH(QList<double>, box);
    dxf::Extents extents;
    extents.addArc(100, 200, 1, startAngle, endAngle);
    const QList<double> found = {extents.minX(), extents.minY(), extents.maxX(), extents.maxY()};
    // Absolute tolerance of 1e-12 for the cosines and sines; a failure names the box index and the
    // value with 17 significant digits.
    for (qsizetype i = 0; i < 4; ++i)
        QVERIFY2(std::abs(found[i] - box[i]) < 1e-12, qPrintable(QString("%1: %2").arg(i).arg(found[i], 0, 'g', 17)));
}

// Each row gives a padded field and the name standardName must make of it.
void DxfTest::standardName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("padded") << "1                   "
                            << "1";
    QTest::newRow("leading blanks") << "  Walls             "
                                    << "Walls";
    QTest::newRow("blanks inside stay") << "Outer wall          "
                                        << "Outer wall";
    // A field of blanks only gives the fallback passed in as the second argument.
    QTest::newRow("all blank: the fallback") << "                    "
                                             << "FALLBACK";
    // Each of these punctuation characters becomes an underscore; letters keep their place.
    QTest::newRow("characters no name may hold") << "a<b>c/d\\e\"f:g;h?i*j|k,l=m`n"
                                                 << "a_b_c_d_e_f_g_h_i_j_k_l_m_n";
}

void DxfTest::standardName()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(dxf::standardName(field.toStdString(), "FALLBACK")), name);
}

// Adds seven entities and checks which layers and line types the tables keep, in what order, and
// with which colours.
void DxfTest::symbolTables_nameEachLayerAndLineTypeOnce()
{
    dxf::SymbolTables tables;
    tables.addEntity("1", "CONTINUOUS", 3);
    tables.addEntity("1", "CONTINUOUS", 5);
    tables.addEntity("Walls", "DASHED", 256);
    // Differs from Walls and CONTINUOUS only in case, so it adds nothing: the first spelling
    // stays.
    tables.addEntity("walls", "Continuous", 2);
    tables.addEntity("1", "BYLAYER", 1);
    tables.addEntity("0", "ByBlock", 0);
    tables.addEntity("Doors", "dashed", 255);

    QStringList layers;
    for (const dxf::LayerEntry& layer : tables.layers())
        layers << QString("%1 %2").arg(QString::fromStdString(layer.name)).arg(layer.color);
    // Layer 0 is listed first though it is added sixth; the others follow first use. The first
    // entity on a layer fixes its colour (1 keeps 3, not 5), and the colours 256 and 0 come out as
    // 7 while 255 stays.
    QCOMPARE(layers, QStringList({"0 7", "1 3", "Walls 7", "Doors 255"}));
    QStringList lineTypes;
    for (const std::string& name : tables.lineTypes())
        lineTypes << QString::fromStdString(name);
    // BYLAYER and ByBlock are not listed as line types, and "dashed" folds into DASHED.
    QCOMPARE(lineTypes, QStringList({"CONTINUOUS", "DASHED"}));
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(DxfTest)
#include "tst_dxf.moc"
