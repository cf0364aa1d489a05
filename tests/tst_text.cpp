/*
 * Data-driven tests for three text helpers. leadingNumber reads a number at the start of a string,
 * and typedPair reads two coordinates typed by a person. folderOfPath and containingFolder each
 * take a folder from a file path. Each *_data slot fills a table of rows, and its partner slot
 * then runs once per row, fetching the columns by name.
 */
#include <QtTest>

#include "text/paths.h"
#include "text/typedNumber.h"

class TextTest : public QObject {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void typedPair_data();
    void typedPair();
    void folderOfPath_data();
    void folderOfPath();
};

void TextTest::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // These rows expect the number before any trailing text, and 0 whenever nothing usable leads
    // the string: a word, an empty string, a lone sign, "inf", "nan", or a value too large for a
    // double.
    QTest::newRow("unit after the number") << "12.5mm" << 12.5;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("leading blank") << " 25" << 25.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3mm" << 1000.0;
    QTest::newRow("infinity is a word") << "inf" << 0.0;
    QTest::newRow("not a number is a word") << "nan" << 0.0;
    QTest::newRow("too large") << "1e999" << 0.0;
    QTest::newRow("a lone sign") << "-" << 0.0;
}

void TextTest::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // Exact equality is enough here, because every expected value (0, 25, -3, 12.5, 0.5, 1000) is
    // exact in a double. A NaN result would fail the "nan" row, since NaN never compares equal.
    QVERIFY(text::leadingNumber(text.toStdString()) == expected);
}

// A control point's drawing coordinates as a person types them.
void TextTest::typedPair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Valid rows separate the two numbers with an ASCII comma, blanks, a full-width comma, or an
    // ideographic comma with an ideographic space. Invalid rows carry x and y of 0, which are
    // never checked.
    QTest::newRow("comma") << "12.5, 30" << true << 12.5 << 30.0;
    QTest::newRow("blank") << "  -4 1e2 " << true << -4.0 << 100.0;
    QTest::newRow("full-width comma") << "0\uFF0C420" << true << 0.0 << 420.0;
    QTest::newRow("ideographic comma and blank") << "+7\u3001\u3000-8" << true << 7.0 << -8.0;
    QTest::newRow("one number") << "12" << false << 0.0 << 0.0;
    QTest::newRow("three numbers") << "1, 2, 3" << false << 0.0 << 0.0;
    QTest::newRow("unit after a number") << "12mm, 3" << false << 0.0 << 0.0;
    QTest::newRow("a word") << "x, 3" << false << 0.0 << 0.0;
    QTest::newRow("infinity") << "inf, 3" << false << 0.0 << 0.0;
    QTest::newRow("empty") << "" << false << 0.0 << 0.0;
}

void TextTest::typedPair()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, x);
    QFETCH(double, y);
    // toStdString hands the helper UTF-8, so the non-ASCII separators arrive as multibyte
    // sequences.
    const auto pair = text::typedPair(text.toStdString());
    QCOMPARE(pair.has_value(), valid);
    // The pair is dereferenced only when a value is expected, so an empty optional is never read.
    if (valid)
        QVERIFY(pair->first == x && pair->second == y);
}

// The folder the export remembers, and the folder a restore's dialog starts
// in, which is none for a path without a separator.
void TextTest::folderOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("containing");
    QTest::newRow("backslashes") << "C:\\work\\plan.dxf"
                                 << "C:\\work\\"
                                 << "C:\\work\\";
    // Without a separator, folderOfPath appends a backslash, and containingFolder returns an empty
    // string.
    QTest::newRow("no separator") << "plan.dxf"
                                  << "plan.dxf\\"
                                  << "";
    QTest::newRow("empty") << ""
                           << "\\"
                           << "";
    QTest::newRow("slashes") << "/home/user/plan.dxf"
                             << "/home/user/"
                             << "/home/user/";
    QTest::newRow("japanese folder") << "/home/user/図面/plan.dxf"
                                     << "/home/user/図面/"
                                     << "/home/user/図面/";
}

void TextTest::folderOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, containing);
    QCOMPARE(QString::fromStdString(text::folderOfPath(path.toStdString())), expected);
    QCOMPARE(QString::fromStdString(text::containingFolder(path.toStdString())), containing);
}

// No QApplication is created, because these helpers need no GUI objects.
QTEST_APPLESS_MAIN(TextTest)
#include "tst_text.moc"
