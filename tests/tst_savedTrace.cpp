#include <QtTest>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <bit>
#include <cfloat>
#include <functional>
#include <random>

#include "fakes/FileSizeLimit.h"
#include "workflows/savedTrace.h"

using namespace trace;
using namespace workflows;

namespace {

// Values that a decimal text easily gets wrong in the last bit.
constexpr double awkward[] = {0.1, 1.0 / 3, 1e-300, -0.0, 12345.678901234567, 5e-324, DBL_MAX, -2.5};

TraceElement element(ElementKind kind, int seed)
{
    TraceElement e;
    e.recNo = static_cast<std::int16_t>(seed + 2);
    e.groupNo = static_cast<std::int16_t>(-seed);
    e.reserved = 32767;
    e.kind = kind;
    e.layer = fixedText("A B");
    e.lineType = elementLineType;
    e.color = static_cast<std::int16_t>(256 - seed % 257);
    e.startX = awkward[seed % 8];
    e.startY = awkward[(seed + 1) % 8];
    e.midX = awkward[(seed + 2) % 8];
    e.midY = -awkward[(seed + 3) % 8];
    e.endX = seed * 1.5;
    e.endY = -0.0;
    e.arc = {awkward[(seed + 4) % 8], 1e300, -90.5, 270.25, 12.75, 1.0 / 7, awkward[(seed + 5) % 8], -0.25, 99.5};
    return e;
}

SavedTrace sampleTrace()
{
    SavedTrace saved;
    saved.picture = {"/home/user/図面/plan.png", "図面/plan.png", 123456789, QString(64, 'a')};
    saved.pixel = 1600;
    saved.harftone = 2;
    saved.autoturn = 0;
    saved.scaleX = 0.1;
    saved.scaleY = 1.0 / 3;
    saved.fittedPicture = QSize(812, 574);
    for (int kind = 0; kind < 4; ++kind)
        saved.elements.push_back(element(static_cast<ElementKind>(kind), kind));
    saved.groupNo = 5;
    saved.dxfPath = "/home/user/出力/plan.dxf";
    return saved;
}

// A trace as lines of text that tell every bit of every number, so that a
// difference shows where it is.
QString bits(double value) { return QString::number(std::bit_cast<quint64>(value), 16); }

QString elementText(const TraceElement& e)
{
    QString text = QString::asprintf("%d %d %d %d [%.20s] [%.20s] %d", e.recNo, e.groupNo, e.reserved,
                                     static_cast<int>(e.kind), e.layer.data(), e.lineType.data(), e.color);
    for (double v : {e.startX, e.startY, e.midX, e.midY, e.endX, e.endY, e.arc.centerX, e.arc.centerY, e.arc.startAngle,
                     e.arc.endAngle, e.arc.radius, e.arc.chordLength, e.arc.chordAngle, e.arc.bulge, e.arc.pathLength})
        text += " " + bits(v);
    return text;
}

QStringList traceText(const SavedTrace& s)
{
    QStringList lines{s.picture.absolutePath,
                      s.picture.relativePath,
                      QString::number(s.picture.byteSize),
                      s.picture.sha256,
                      QString::asprintf("%d %d %d %dx%d", s.pixel, s.harftone, s.autoturn, s.fittedPicture.width(),
                                        s.fittedPicture.height()) +
                          " " + bits(s.scaleX) + " " + bits(s.scaleY),
                      QString::asprintf("group %d mode %d zoom %d scroll %d %d form %d", s.groupNo,
                                        static_cast<int>(s.traceMode), s.zoom, s.horizontalScroll, s.verticalScroll,
                                        static_cast<int>(s.dxfForm)),
                      s.dxfPath};
    for (const TraceElement& e : s.elements)
        lines << "element " + elementText(e);
    for (const TraceElement& e : s.pickedPoints)
        lines << "marker " + elementText(e);
    for (const TraceVertex& v : s.vertices)
        lines << "vertex " + bits(v.x) + " " + bits(v.y);
    lines << "model " + QString::number(s.controlModel ? static_cast<int>(*s.controlModel) : -1);
    for (const geometry::ControlPoint& p : s.controlPoints)
        lines << "control point " + bits(p.picture.x) + " " + bits(p.picture.y) + " " + bits(p.drawing.x) + " " +
                     bits(p.drawing.y) + (p.checkPoint ? " check" : "");
    return lines;
}

void addPick(SavedTrace& saved, int points)
{
    for (int i = 0; i < points; ++i) {
        saved.pickedPoints.push_back(element(ElementKind::Point, i));
        saved.vertices.push_back({awkward[i % 8], -awkward[(i + 3) % 8]});
    }
}

// The sample's file with one change made to its JSON.
QByteArray editedFile(const std::function<void(QJsonObject&)>& edit)
{
    QJsonObject file = QJsonDocument::fromJson(savedTraceBytes(sampleTrace())).object();
    edit(file);
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

// Changes the fields of the fourth element's row.
QByteArray editedFields(const std::function<void(QStringList&)>& edit)
{
    return editedFile([&](QJsonObject& file) {
        QJsonArray rows = file["elements"].toArray();
        QStringList fields = rows[3].toString().split(',');
        edit(fields);
        rows[3] = fields.join(',');
        file["elements"] = rows;
    });
}

QByteArray editedRow(int field, const QString& text)
{
    return editedFields([&](QStringList& fields) { fields[field] = text; });
}

QByteArray editedSection(const char* section, const char* key, const QJsonValue& value)
{
    return editedFile([&](QJsonObject& file) {
        QJsonObject object = file[section].toObject();
        object[key] = value;
        file[section] = object;
    });
}

QByteArray withRows(const char* list, int count)
{
    return editedFile([&](QJsonObject& file) {
        QJsonArray rows;
        const QJsonValue row = file["elements"].toArray()[0];
        for (int i = 0; i < count; ++i)
            rows.append(row);
        if (QByteArray(list) == "elements") {
            file["elements"] = rows;
        } else {
            QJsonObject pick = file["pick"].toObject();
            pick["markers"] = rows;
            file["pick"] = pick;
        }
    });
}

}  // namespace

Q_DECLARE_METATYPE(SavedTrace)

class SavedTraceTest : public QObject {
    Q_OBJECT

private slots:
    void openOfSave_isTheTraceBitForBit_data()
    {
        QTest::addColumn<SavedTrace>("trace");
        QTest::newRow("no picture, no element") << SavedTrace();
        QTest::newRow("each element kind") << sampleTrace();
        const char* modes[] = {"point sequence", "line", "open polyline", "closed polyline"};
        for (int mode = 0; mode < 4; ++mode) {
            SavedTrace picking = sampleTrace();
            picking.traceMode = static_cast<TraceMode>(mode);
            addPick(picking, 3 + mode);
            QTest::newRow(qPrintable(QString("pick in progress, ") + modes[mode])) << picking;
        }
        SavedTrace zoomed = sampleTrace();
        zoomed.zoom = 12;
        zoomed.horizontalScroll = 32767;
        zoomed.verticalScroll = 1234;
        QTest::newRow("zoomed and scrolled") << zoomed;
        SavedTrace r12 = sampleTrace();
        r12.dxfForm = DxfForm::Standard;
        QTest::newRow("R12 form") << r12;
        SavedTrace unmeasured = sampleTrace();
        unmeasured.scaleX = unmeasured.scaleY = 0;
        unmeasured.fittedPicture = QSize(0, 0);
        QTest::newRow("scales not yet measured") << unmeasured;
        SavedTrace controlled = sampleTrace();
        controlled.controlPoints = {{{awkward[0], awkward[1]}, {0, -0.0}},
                                    {{812.5, 31.25}, {420, 0}, true},
                                    {{800.125, 590.5}, {420, 297}},
                                    {{awkward[2], awkward[3]}, {-1e-300, 297}}};
        QTest::newRow("control points, model by their count") << controlled;
        controlled.controlModel = geometry::FitModel::Affine;
        QTest::newRow("control points, affine chosen") << controlled;
        SavedTrace full = sampleTrace();
        full.elements.resize(elementCapacity, element(ElementKind::Arc, 5));
        addPick(full, static_cast<int>(pickedCapacity));
        QTest::newRow("full stores") << full;
    }

    void openOfSave_isTheTraceBitForBit()
    {
        QFETCH(SavedTrace, trace);
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.quorline");
        QString error;
        QVERIFY2(saveTraceFile(path, trace, error), qPrintable(error));
        const std::optional<SavedTrace> opened = openTraceFile(path, error);
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(traceText(*opened), traceText(trace));
    }

    // The largest file the program can write, every number at its longest
    // and every text at its widest once escaped, is read back: the limits
    // refuse no trace.
    void fullestTrace_fitsTheLimits()
    {
        TraceElement widest;
        widest.recNo = widest.groupNo = widest.reserved = -32768;
        widest.layer = widest.lineType = fixedText(std::string(20, '"'));
        widest.color = 256;
        const auto longest = -2.2250738585072014e-308;
        widest.startX = widest.startY = widest.midX = widest.midY = widest.endX = widest.endY = longest;
        widest.arc = {longest, longest, longest, longest, longest, longest, longest, longest, longest};
        SavedTrace fullest = sampleTrace();
        fullest.elements.assign(elementCapacity, widest);
        fullest.pickedPoints.assign(pickedCapacity, widest);
        fullest.vertices.assign(pickedCapacity, {longest, longest});

        const QByteArray bytes = savedTraceBytes(fullest);
        QVERIFY2(bytes.size() < savedTraceLimits::fileBytes, qPrintable(QString::number(bytes.size())));
        QString error;
        const std::optional<SavedTrace> read = readSavedTrace(bytes, error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(traceText(*read), traceText(fullest));
    }

    // The rows are read as the file is, a piece at a time; a file in
    // another layout, or with rows that are not plain texts, is read whole:
    // every shape gives the same trace, and the same refusals in the same
    // order (the format before any row).
    void otherLayouts_readTheSameTrace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");  // empty: the sample trace, opened
        const QByteArray good = savedTraceBytes(sampleTrace());
        const QJsonObject object = QJsonDocument::fromJson(good).object();
        QTest::newRow("as written") << good << QString();
        QTest::newRow("compact") << QJsonDocument(object).toJson(QJsonDocument::Compact) << QString();
        QTest::newRow("elements first") << "{\"elements\":" + QJsonDocument(object["elements"].toArray()).toJson() +
                                               "," + good.mid(good.indexOf('{') + 1)
                                        << QString();
        QByteArray escaped = good;
        escaped.replace("CONTINUOUS", "CONTINUOU\\u0053");
        QTest::newRow("an escape in a row") << escaped << QString();
        QByteArray key = good;
        key.replace("\"elements\"", "\"\\u0065lements\"");
        QTest::newRow("an escape in the key") << key << QString();
        QTest::newRow("newer, with a bad row") << editedFile([](QJsonObject& f) {
            f["version"] = 2;
            f["elements"] = QJsonArray{"1,2", 3};
        }) << "新しい版のトレースファイルです（版 2）";
        QTest::newRow("bad row after a bad section") << editedFile([](QJsonObject& f) {
            f.remove("view");
            f["elements"] = QJsonArray{"1,2"};
        }) << "項目が正しくありません（view）";
        QTest::newRow("a number among the rows") << editedFile([](QJsonObject& f) {
            QJsonArray rows = f["elements"].toArray();
            rows.insert(1, 5);
            f["elements"] = rows;
        }) << "並びが正しくありません（elements[1]）";
        QTest::newRow("a comma too many") << QByteArray(good).replace("\"\n    ],", "\",\n    ],")
                                          << "トレースファイルの形式ではありません";
        QTest::newRow("cut in the rows") << good.left(good.indexOf("\"elements\"") + 40)
                                         << "ファイルが途中で切れています";
    }

    void otherLayouts_readTheSameTrace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.quorline");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString whatIsWrong;
        const std::optional<SavedTrace> opened = openTraceFile(path, whatIsWrong);
        if (!fault.isEmpty()) {
            QCOMPARE(whatIsWrong, QDir::toNativeSeparators(path) + "\r\n" + fault);
            return;
        }
        QVERIFY2(opened, qPrintable(whatIsWrong));
        QCOMPARE(traceText(*opened), traceText(sampleTrace()));
    }

    void badFile_isRefusedNamingFileAndFault_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        const QByteArray good = savedTraceBytes(sampleTrace());
        const QString notTraceFile = "トレースファイルの形式ではありません";
        QTest::newRow("empty") << QByteArray() << notTraceFile;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notTraceFile;
        QTest::newRow("other JSON") << QByteArray(R"({"elements": []})") << notTraceFile;
        QTest::newRow("an array") << QByteArray("[1, 2]") << notTraceFile;
        QTest::newRow("other format") << editedFile([](QJsonObject& f) { f["format"] = "quorline-settings"; })
                                      << notTraceFile;
        QTest::newRow("newer version") << editedFile([](QJsonObject& f) { f["version"] = 2; })
                                       << "新しい版のトレースファイルです（版 2）";
        QTest::newRow("version as text") << editedFile([](QJsonObject& f) { f["version"] = "1"; })
                                         << "数値が正しくありません（version）";
        QTest::newRow("truncated") << good.left(good.size() / 2) << "ファイルが途中で切れています";
        QTest::newRow("over the size limit")
            << QByteArray(savedTraceLimits::fileBytes + 1, ' ') << "ファイルが大きすぎます";
        QTest::newRow("too many values") << "[" + QByteArray("0,").repeated(savedTraceLimits::values) + "0]"
                                         << "ファイルが大きすぎます";
        QTest::newRow("too deep") << QByteArray(savedTraceLimits::values + 1, '[') << "ファイルが大きすぎます";
        QTest::newRow("elements over capacity")
            << withRows("elements", elementCapacity + 1) << "要素の数が多すぎます（20002 > 20001）";
        QTest::newRow("markers over capacity")
            << withRows("markers", pickedCapacity + 1) << "指示中の点の数が多すぎます（502 > 501）";
        QTest::newRow("a vertex without its marker")
            << editedSection("pick", "vertices", QJsonArray{"1,2"}) << "指示中の点と頂点の数が合いません（0 と 1）";
        QTest::newRow("vertex of one number") << editedFile([](QJsonObject& f) {
            f["pick"] = QJsonObject{{"markers", QJsonArray{f["elements"].toArray()[0]}}, {"vertices", QJsonArray{"1"}}};
        }) << "並びが正しくありません（pick.vertices[0]）";
        QTest::newRow("marker of a wrong kind") << editedFile([](QJsonObject& f) {
            QStringList row = f["elements"].toArray()[0].toString().split(',');
            row[3] = "9";
            f["pick"] = QJsonObject{{"markers", QJsonArray{row.join(',')}}, {"vertices", QJsonArray{"1,2"}}};
        }) << "要素の種類が正しくありません（pick.markers[0].kind）";
        QTest::newRow("number beyond a double")
            << editedRow(7, "1e999") << "数値が正しくありません（elements[3].startX）";
        QTest::newRow("infinite") << editedRow(8, "inf") << "数値が正しくありません（elements[3].startY）";
        QTest::newRow("not a number") << editedRow(9, "nan") << "数値が正しくありません（elements[3].midX）";
        QTest::newRow("empty number") << editedRow(21, "") << "数値が正しくありません（elements[3].pathLength）";
        QTest::newRow("number with a blank") << editedRow(20, "0.5 ") << "数値が正しくありません（elements[3].bulge）";
        QTest::newRow("JSON number beyond a double")
            << QByteArray(good).replace("\"groupNo\": 5", "\"groupNo\": 1e999") << "数値が正しくありません";
        QTest::newRow("kind beyond circle") << editedRow(3, "4") << "要素の種類が正しくありません（elements[3].kind）";
        QTest::newRow("kind as a word") << editedRow(3, "line") << "要素の種類が正しくありません（elements[3].kind）";
        QTest::newRow("recNo not whole") << editedRow(0, "1.5") << "数値が正しくありません（elements[3].recNo）";
        QTest::newRow("groupNo beyond 16 bits")
            << editedRow(1, "32768") << "数値が正しくありません（elements[3].groupNo）";
        QTest::newRow("colour beyond 256") << editedRow(6, "257") << "数値が正しくありません（elements[3].color）";
        QTest::newRow("layer of 21 characters")
            << editedRow(4, QString(21, 'L')) << "文字列が正しくありません（elements[3].layer）";
        QTest::newRow("layer beyond ASCII") << editedRow(4, "層") << "文字列が正しくありません（elements[3].layer）";
        QTest::newRow("line break in a line type")
            << editedRow(5, "DASHED\r\n0") << "文字列が正しくありません（elements[3].lineType）";
        QTest::newRow("row short of a field")
            << editedFields([](QStringList& f) { f.removeLast(); }) << "並びが正しくありません（elements[3]）";
        QTest::newRow("row with a field more")
            << editedFields([](QStringList& f) { f << "0"; }) << "並びが正しくありません（elements[3]）";
        QTest::newRow("row as a number") << editedFile([](QJsonObject& f) {
            QJsonArray rows = f["elements"].toArray();
            rows[3] = 5;
            f["elements"] = rows;
        }) << "並びが正しくありません（elements[3]）";
        QTest::newRow("no elements") << editedFile([](QJsonObject& f) { f.remove("elements"); })
                                     << "並びが正しくありません（elements）";
        QTest::newRow("no view") << editedFile([](QJsonObject& f) { f.remove("view"); })
                                 << "項目が正しくありません（view）";
        QTest::newRow("zoom 0") << editedSection("view", "zoom", 0) << "数値が正しくありません（view.zoom）";
        QTest::newRow("negative scroll") << editedSection("view", "verticalScroll", -1)
                                         << "数値が正しくありません（view.verticalScroll）";
        QTest::newRow("unknown trace mode")
            << editedFile([](QJsonObject& f) { f["traceMode"] = 4; }) << "数値が正しくありません（traceMode）";
        QTest::newRow("unknown DXF form") << editedSection("dxf", "form", 2) << "数値が正しくありません（dxf.form）";
        QTest::newRow("pixel 0") << editedSection("preparation", "pixel", 0)
                                 << "数値が正しくありません（preparation.pixel）";
        QTest::newRow("unknown control model") << editedSection("calibration", "controlModel", "conformal")
                                               << "文字列が正しくありません（calibration.controlModel）";
        QTest::newRow("control point short of a field")
            << editedSection("calibration", "controlPoints", QJsonArray{"1,2,3,4"})
            << "並びが正しくありません（calibration.controlPoints[0]）";
        QTest::newRow("check point flag of 2")
            << editedSection("calibration", "controlPoints", QJsonArray{"1,2,3,4,2"})
            << "数値が正しくありません（calibration.controlPoints[0].checkPoint）";
        QTest::newRow("control point not finite")
            << editedSection("calibration", "controlPoints", QJsonArray{"1,2,inf,4,0"})
            << "数値が正しくありません（calibration.controlPoints[0].drawingX）";
        QTest::newRow("too many control points")
            << editedSection("calibration", "controlPoints", [] {
                   QJsonArray rows;
                   for (int i = 0; i <= 1000; ++i)
                       rows.append("1,2,3,4,0");
                   return rows;
               }()) << "基準点の数が多すぎます（1001 > 1000）";
        QTest::newRow("negative fit") << editedSection("calibration", "fittedWidth", -1)
                                      << "数値が正しくありません（calibration.fittedWidth）";
        QTest::newRow("scale as a JSON number")
            << editedSection("calibration", "scaleY", 0.5) << "数値が正しくありません（calibration.scaleY）";
        QTest::newRow("hash not hex") << editedSection("picture", "sha256", QString(64, 'g'))
                                      << "文字列が正しくありません（picture.sha256）";
        QTest::newRow("path as a number")
            << editedSection("picture", "path", 7) << "文字列が正しくありません（picture.path）";
    }

    void badFile_isRefusedNamingFileAndFault()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.quorline");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString whatIsWrong;
        QVERIFY(!openTraceFile(path, whatIsWrong));
        QCOMPARE(whatIsWrong, QDir::toNativeSeparators(path) + "\r\n" + fault);
    }

    void missingFile_isRefusedNamingIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone.quorline");
        QString whatIsWrong;
        QVERIFY(!openTraceFile(path, whatIsWrong));
        QVERIFY2(whatIsWrong.startsWith(QDir::toNativeSeparators(path) + "\r\nファイルを読み込めません（"),
                 qPrintable(whatIsWrong));
    }

    // Every cut of a good file is refused as cut short, and no flipped byte
    // makes the reader fail other than by refusing.
    void damagedFile_isRefusedWithoutHarm()
    {
        SavedTrace saved = sampleTrace();
        addPick(saved, 2);
        const QByteArray good = savedTraceBytes(saved);
        QString whatIsWrong;
        // Only the line break after the last brace may go.
        for (qsizetype length = 1; length < good.trimmed().size(); ++length) {
            QVERIFY2(!readSavedTrace(good.left(length), whatIsWrong), qPrintable(QString::number(length)));
            QCOMPARE(whatIsWrong, QString("ファイルが途中で切れています"));
        }
        std::mt19937 random(7);
        std::uniform_int_distribution<qsizetype> at(0, good.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = good;
            for (int flips = 1 + round % 3; flips > 0; --flips)
                damaged[at(random)] = static_cast<char>(byte(random));
            whatIsWrong.clear();
            if (!readSavedTrace(damaged, whatIsWrong))
                QVERIFY(!whatIsWrong.isEmpty());
        }
    }

    void failedSave_keepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.quorline");
        QString error;
        QVERIFY(saveTraceFile(path, sampleTrace(), error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        SavedTrace larger = sampleTrace();
        larger.elements.resize(2000);
        {
            const FileSizeLimit diskFull(static_cast<rlim_t>(before.size()) + 100);
            QVERIFY(!saveTraceFile(path, larger, error));
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void pictureSha256_hashesTheWholeFile()
    {
        QTemporaryDir dir;
        auto written = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        QCOMPARE(pictureSha256(written("abc.png", "abc")),
                 QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Over several pieces of the read.
        QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = static_cast<char>(i * 7 % 251);
        QCOMPARE(pictureSha256(written("large.png", large)),
                 QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(pictureSha256(dir.filePath("gone.png")), QString());
    }

    void pathFromTraceFile_isRelativeToItsFolder_data()
    {
        QTest::addColumn<QString>("traceFile");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("relative");
        QTest::newRow("same folder") << "/work/plan.quorline"
                                     << "/work/plan.png"
                                     << "plan.png";
        QTest::newRow("below") << "/work/plan.quorline"
                               << "/work/図面/plan.png"
                               << "図面/plan.png";
        QTest::newRow("beside") << "/work/traces/plan.quorline"
                                << "/work/scans/plan.png"
                                << "../scans/plan.png";
    }

    void pathFromTraceFile_isRelativeToItsFolder()
    {
        QFETCH(QString, traceFile);
        QFETCH(QString, picture);
        QFETCH(QString, relative);
        QCOMPARE(pathFromTraceFile(traceFile, picture), relative);
    }
};

QTEST_APPLESS_MAIN(SavedTraceTest)
#include "tst_savedTrace.moc"
