/*
 * Checks the Settings class against a temporary INI store. The cases cover what it reads from an
 * empty store, the exact texts it writes, how unreadable or out-of-range values fall back to
 * defaults, which keys each read method refreshes, and how the recent-file list is kept.
 * FreshStore supplies store_ and dir_, and init and cleanup open and close the store around every
 * case. Most cases construct Settings over store_ with a fixed program folder, call a read method,
 * then compare its public fields.
 */
#include <QtTest>

#include "fakes/FreshStore.h"
#include "trace/settings.h"

using namespace trace;

// Private inheritance from FreshStore gives every case direct access to store_ and dir_.
class SettingsTest : public QObject, private FreshStore {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void userStore_isTheProgramsIniFile();
    void freshStore_givesEveryDefault();
    void roundTrip_writesExactTexts();
    void unreadableOrHarmfulValues_readAsDefaults_data();
    void unreadableOrHarmfulValues_readAsDefaults();
    void refreshPoints_readOnlyTheirKeys();

    void rasterSnap_storedValuesWithinTheirRange_data();
    void rasterSnap_storedValuesWithinTheirRange();
    void recentFiles_newestFirstEightAtMost();
    void vectorising_storedValuesWithinTheirRange_data();
    void vectorising_storedValuesWithinTheirRange();
};

void SettingsTest::init()
{
    openStore();
}

void SettingsTest::cleanup()
{
    closeStore();
}

void SettingsTest::userStore_isTheProgramsIniFile()
{
    // Pointing the user-scope INI path at the temporary folder makes openUserStore resolve there,
    // so its file name can be checked against a known location. absoluteFilePath normalises both
    // sides before the comparison.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    const auto store = Settings::openUserStore();
    QCOMPARE(store->format(), QSettings::IniFormat);
    QCOMPARE(store->scope(), QSettings::UserScope);
    QCOMPARE(QFileInfo(store->fileName()).absoluteFilePath(),
             QFileInfo(dir_->filePath("Quorlinetracker.ini")).absoluteFilePath());
}

void SettingsTest::freshStore_givesEveryDefault()
{
    // On an empty store, readAtStartUp leaves every field at its default. maxZoom stays 0 until
    // readMaxZoom is called, which yields 6. Both folders fall back to the program folder given to
    // the constructor, with a trailing slash added.
    Settings settings(*store_, "/opt/quorline");
    settings.readAtStartUp();
    QCOMPARE(settings.c_Area, 30);
    QCOMPARE(settings.offset, 0.5);
    QCOMPARE(settings.rad, 0.2);
    QCOMPARE(settings.line, 1000.0f);
    QCOMPARE(settings.lim, std::int16_t(0));
    QCOMPARE(settings.autoturn, 1);
    QCOMPARE(settings.harftone, 0);
    QCOMPARE(settings.logTiming, 50);
    QCOMPARE(settings.pixel, 1200);
    QCOMPARE(settings.graph, 0);
    QCOMPARE(settings.pnt, 0);
    QCOMPARE(settings.needCalc, true);
    QCOMPARE(settings.traceMode, TraceMode::PointSequence);
    QCOMPARE(settings.maxZoom, std::int16_t(0));
    settings.readMaxZoom();
    QCOMPARE(settings.maxZoom, std::int16_t(6));
    const WindowPlacement placement = settings.readWindowPlacement();
    QVERIFY(placement.left == 1000 && placement.top == 1000 && placement.width == 11500 && placement.height == 8000);
    QCOMPARE(settings.imageFolder(), QString("/opt/quorline/"));
    QCOMPARE(settings.dxfFolder(), QString("/opt/quorline/"));
}

void SettingsTest::roundTrip_writesExactTexts()
{
    // The writes cover an integer, a boolean, a mode, a placement with a fraction, two doubles and
    // a folder with non-ASCII characters. sync flushes them so the file text can be read back
    // below.
    Settings settings(*store_, "/opt/quorline");
    settings.writeLimit(12);
    settings.writeNeedCalc(false);
    settings.writeMode(TraceMode::ClosedPolyline);
    settings.writeWindowPlacement({1500, 900.5, 12000, 8000});
    settings.writeNumber("jouken/rad", 25.0 / 100);
    settings.writeNumber("jouken/offset", 1.0 / 3);
    settings.writeImageFolder("/home/利用者/図面/");
    store_->sync();

    QFile file(dir_->filePath("Quorlinetracker.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Booleans are written as False/True, ClosedPolyline as 3, 0.25 in its shortest form, and 1/3
    // to 15 significant digits. QVERIFY2 names whichever line is missing.
    for (const char* line : {"Limit=12", "needCalc=False", "Mode=3", "z_xposition=1500", "z_yposition=900.5",
                             "z_width=12000", "rad=0.25", "offset=0.333333333333333"})
        QVERIFY2(text.contains(line), line);

    // A second QSettings object reading the same file shows that the values, including the
    // non-ASCII folder, survive a reload.
    QSettings reopened(dir_->filePath("Quorlinetracker.ini"), QSettings::IniFormat);
    Settings again(reopened, "/opt/quorline");
    again.readAtStartUp();
    QCOMPARE(again.needCalc, false);
    QCOMPARE(again.traceMode, TraceMode::ClosedPolyline);
    QCOMPARE(again.rad, 0.25);
    QCOMPARE(again.storedLimit(), 12);
    QCOMPARE(again.imageFolder(), QString("/home/利用者/図面/"));
}

// Each row writes one bad value, and the check then expects every field, not just the one written,
// to hold its default. The two line rows lie beyond the single-precision range of about ±3.4e38. A
// Graph/Limit of 0 is expected to give the default maximum zoom of 6.
void SettingsTest::unreadableOrHarmfulValues_readAsDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("pixel not a number") << "jouken/pixel"
                                        << "abc";
    QTest::newRow("pixel 0") << "jouken/pixel"
                             << "0";
    QTest::newRow("pixel negative") << "jouken/pixel"
                                    << "-5";
    QTest::newRow("limit 0") << "Graph/Limit"
                             << "0";
    QTest::newRow("logTiming negative") << "jouken/logTiming"
                                        << "-1";
    QTest::newRow("graph 7") << "jouken/graph"
                             << "7";
    QTest::newRow("pnt -1") << "jouken/pnt"
                            << "-1";
    QTest::newRow("mode 4") << "Write/Mode"
                            << "4";
    QTest::newRow("rad with letters") << "jouken/rad"
                                      << "0.2x";
    QTest::newRow("needCalc not a boolean") << "Set/needCalc"
                                            << "maybe";
    QTest::newRow("line beyond a single") << "jouken/line"
                                          << "1e39";
    QTest::newRow("line beyond a single, negative") << "jouken/line"
                                                    << "-3.5e38";
}

// readMaxZoom is called as well, so the Graph/Limit row is also covered by the maxZoom check.
void SettingsTest::unreadableOrHarmfulValues_readAsDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    store_->setValue(key, text);
    Settings settings(*store_, "/opt/quorline");
    settings.readAtStartUp();
    settings.readMaxZoom();
    QCOMPARE(settings.pixel, 1200);
    QCOMPARE(settings.maxZoom, std::int16_t(6));
    QCOMPARE(settings.logTiming, 50);
    QCOMPARE(settings.graph, 0);
    QCOMPARE(settings.pnt, 0);
    QCOMPARE(settings.traceMode, TraceMode::PointSequence);
    QCOMPARE(settings.rad, 0.2);
    QCOMPARE(settings.line, 1000.0f);
    QCOMPARE(settings.needCalc, true);
}

// readForNewTrace rereads rad but leaves pixel at its start-up value. readForDialog then picks up
// pixel and c_Area, and 12.5 reads as 12 because halves round to the even integer.
void SettingsTest::refreshPoints_readOnlyTheirKeys()
{
    Settings settings(*store_, "/opt/quorline");
    settings.readAtStartUp();
    store_->setValue("jouken/rad", "0.3");
    store_->setValue("jouken/pixel", "800");
    store_->setValue("jouken/c_Area", "12.5");  // integers round half to even
    settings.readForNewTrace();
    QCOMPARE(settings.rad, 0.3);
    QCOMPARE(settings.pixel, 1200);
    settings.readForDialog();
    QCOMPARE(settings.pixel, 800);
    QCOMPARE(settings.c_Area, 12);
}

// snapAperture accepts stored values from 2 to 30 and falls back to 6 below, above or on a
// non-number. Only the row that stores True reads rasterSnap as true; a missing key or yes reads
// as false. A null QString marks a key left unset.
void SettingsTest::rasterSnap_storedValuesWithinTheirRange_data()
{
    QTest::addColumn<QString>("aperture");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("snapAperture");
    QTest::addColumn<bool>("rasterSnap");
    QTest::newRow("fresh store") << QString() << QString() << 6 << false;
    QTest::newRow("as stored") << "12"
                               << "True" << 12 << true;
    QTest::newRow("lowest and off") << "2"
                                    << "False" << 2 << false;
    QTest::newRow("highest") << "30" << QString() << 30 << false;
    QTest::newRow("below the range") << "1" << QString() << 6 << false;
    QTest::newRow("beyond the range") << "31" << QString() << 6 << false;
    QTest::newRow("not a number") << "wide"
                                  << "yes" << 6 << false;
}

void SettingsTest::rasterSnap_storedValuesWithinTheirRange()
{
    QFETCH(QString, aperture);
    QFETCH(QString, flag);
    QFETCH(int, snapAperture);
    QFETCH(bool, rasterSnap);
    if (!aperture.isNull())
        store_->setValue("jouken/snapAperture", aperture);
    if (!flag.isNull())
        store_->setValue("Write/rasterSnap", flag);
    Settings settings(*store_, "/opt/quorline");
    settings.readAtStartUp();
    QCOMPARE(settings.snapAperture, snapAperture);
    QCOMPARE(settings.rasterSnap, rasterSnap);

    // Writing the opposite flag must store the text True or False, whichever matches the new
    // value.
    settings.writeRasterSnap(!rasterSnap);
    QCOMPARE(store_->value("Write/rasterSnap").toString(), QString(rasterSnap ? "False" : "True"));
}


// The list keeps each file once, the newest first, eight at most, under
// Recent/File1..File8; a file forgotten leaves no gap.
void SettingsTest::recentFiles_newestFirstEightAtMost()
{
    Settings settings(*store_, "/opt/quorline");
    QCOMPARE(settings.recentFiles(), QStringList());
    // Ten files overflow the eight entries, so 1 and 2 drop out. Remembering 5 again moves it to
    // the front instead of adding a second copy, which gives the expected order.
    for (int i = 1; i <= 10; ++i)
        settings.rememberFile(QString("/図面/%1.quorline").arg(i));
    settings.rememberFile("/図面/5.quorline");
    const QStringList expected{"/図面/5.quorline", "/図面/10.quorline", "/図面/9.quorline", "/図面/8.quorline",
                               "/図面/7.quorline", "/図面/6.quorline", "/図面/4.quorline", "/図面/3.quorline"};
    QCOMPARE(settings.recentFiles(), expected);
    // Forgetting 9 makes the later entries move up, so File3 holds 8, File8 is removed and seven
    // entries remain.
    settings.forgetFile("/図面/9.quorline");
    store_->sync();

    QSettings reopened(dir_->filePath("Quorlinetracker.ini"), QSettings::IniFormat);
    QCOMPARE(reopened.value("Recent/File3").toString(), QString("/図面/8.quorline"));
    QVERIFY(!reopened.contains("Recent/File8"));
    QCOMPARE(Settings(reopened, "/opt/quorline").recentFiles().size(), 7);

    // Keys a person emptied or repeated are left out.
    reopened.setValue("Recent/File2", "");
    reopened.setValue("Recent/File4", "/図面/5.quorline");
    QCOMPARE(Settings(reopened, "/opt/quorline").recentFiles().size(), 5);
}

// A missing key, a value that is not one, or one beyond its range is read
// as the default; each key on its own.
void SettingsTest::vectorising_storedValuesWithinTheirRange_data()
{
    QTest::addColumn<QString>("shortestText");
    QTest::addColumn<QString>("toleranceText");
    QTest::addColumn<QString>("textFlag");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("leaveOutText");
    // Shortest ranges from 0 to 1000 with a default of 10, and tolerance from 0.05 to 2 with a
    // default of 0.25. leaveOutText defaults to true: true and TRUE read as true, False as false,
    // while yes, 0 and the empty text keep the default. A comma decimal is not a number,
    // surrounding spaces are accepted, 12.5 rounds to 12, and inf or nan fall back to the default.
    QTest::newRow("fresh store") << QString() << QString() << QString() << 10 << 0.25 << true;
    QTest::newRow("as stored") << "25" << "0.5" << "False" << 25 << 0.5 << false;
    QTest::newRow("lowest") << "0" << "0.05" << "true" << 0 << 0.05 << true;
    QTest::newRow("highest") << "1000" << "2" << "TRUE" << 1000 << 2.0 << true;
    QTest::newRow("beyond") << "1001" << "2.01" << "yes" << 10 << 0.25 << true;
    QTest::newRow("below") << "-1" << "0.04" << "0" << 10 << 0.25 << true;
    QTest::newRow("not numbers") << "long" << "0,5" << "" << 10 << 0.25 << true;
    QTest::newRow("half to even") << "12.5" << " 1.5 " << "False" << 12 << 1.5 << false;
    QTest::newRow("not finite") << "inf" << "nan" << "False" << 10 << 0.25 << false;
}

void SettingsTest::vectorising_storedValuesWithinTheirRange()
{
    QFETCH(QString, shortestText);
    QFETCH(QString, toleranceText);
    QFETCH(QString, textFlag);
    QFETCH(int, shortest);
    QFETCH(double, tolerance);
    QFETCH(bool, leaveOutText);
    if (!shortestText.isNull())
        store_->setValue("Vector/shortest", shortestText);
    if (!toleranceText.isNull())
        store_->setValue("Vector/tolerance", toleranceText);
    if (!textFlag.isNull())
        store_->setValue("Vector/leaveOutText", textFlag);
    Settings settings(*store_, "/opt/quorline");
    settings.readAtStartUp();
    QCOMPARE(settings.vectorShortest, shortest);
    QCOMPARE(settings.vectorTolerance, tolerance);
    QCOMPARE(settings.vectorLeaveOutText, leaveOutText);

    // The inverted flag is written as False or True, and readForDialog must bring the new value
    // back into the field.
    settings.writeVectorLeaveOutText(!leaveOutText);
    QCOMPARE(store_->value("Vector/leaveOutText").toString(), QString(leaveOutText ? "False" : "True"));
    settings.readForDialog();
    QCOMPARE(settings.vectorLeaveOutText, !leaveOutText);
}

QTEST_APPLESS_MAIN(SettingsTest)
#include "tst_settings.moc"
