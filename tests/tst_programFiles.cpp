/*
 * Tests how the program's folders are chosen. One function, chooseProgramFiles, maps a described
 * ProgramPlace to write, read and dialog folders, and the rows below cover that mapping. Another,
 * locateProgramFiles, builds that choice from real folders on disk, and the last two tests check
 * it.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "workflows/programFiles.h"

using workflows::ProgramFiles;
using workflows::ProgramPlace;

// These declarations let both structs serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(ProgramPlace)
Q_DECLARE_METATYPE(ProgramFiles)

class ProgramFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void choice_data();
    void choice();
    void locate_programInItsOwnWritableFolder_keepsEverythingThere();
    void locate_installedProgram_writesIntoTheMadePerUserFolder();
};

// The per-user folder's last segment is the application name, as the expected
// "user/Quorlinetracker" below shows.
void ProgramFilesTest::initTestCase() { QCoreApplication::setApplicationName("Quorlinetracker"); }

void ProgramFilesTest::choice_data()
{
    QTest::addColumn<ProgramPlace>("place");
    QTest::addColumn<ProgramFiles>("files");

    const QString bin = "/opt/q/bin";
    const QString data = "/opt/q/share/quorline";
    const QString user = "/home/p/.local/share/Quorlinetracker";
    const QString home = "/home/p";
    // Across the rows, the third field being set marks an installed program: writes go to the
    // per-user folder and reads to that data folder, whatever the flag says. Without it, a
    // writable program folder takes all three roles, and a read-only one is only read from.
    QTest::newRow("a build: its writable folder")
        << ProgramPlace{bin, true, {}, user, home} << ProgramFiles{bin, bin, bin};
    QTest::newRow("installed") << ProgramPlace{bin, false, data, user, home} << ProgramFiles{user, data, home};
    // Root may write into the system's program folder; it still must not.
    QTest::newRow("installed, run by root")
        << ProgramPlace{bin, true, data, user, home} << ProgramFiles{user, data, home};
    QTest::newRow("a copy in a read-only folder")
        << ProgramPlace{bin, false, {}, user, home} << ProgramFiles{user, bin, home};
}

void ProgramFilesTest::choice()
{
    QFETCH(ProgramPlace, place);
    QFETCH(ProgramFiles, files);
    const ProgramFiles chosen = workflows::chooseProgramFiles(place);
    QCOMPARE(chosen.writeFolder, files.writeFolder);
    QCOMPARE(chosen.readFolder, files.readFolder);
    QCOMPARE(chosen.dialogFolder, files.dialogFolder);
}

void ProgramFilesTest::locate_programInItsOwnWritableFolder_keepsEverythingThere()
{
    // A fresh temporary folder is writable and has no share/quorline layout, so it counts as a
    // build.
    QTemporaryDir build;
    const ProgramFiles files = workflows::locateProgramFiles(build.path());
    QCOMPARE(files.writeFolder, build.path());
    QCOMPARE(files.readFolder, build.path());
    QCOMPARE(files.dialogFolder, build.path());
}

void ProgramFilesTest::locate_installedProgram_writesIntoTheMadePerUserFolder()
{
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath("bin"));
    // bin beside share/quorline mimics an installed prefix; the latter becomes the read folder.
    QVERIFY(QDir(prefix.path()).mkpath("share/quorline"));
    // The person's own folders stay untouched: the per-user folder lies in the prefix.
    qputenv("XDG_DATA_HOME", prefix.filePath("user").toLocal8Bit());

    const ProgramFiles files = workflows::locateProgramFiles(prefix.filePath("bin"));
    // Unset straight after the call so the override does not leak into later tests.
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(files.writeFolder, prefix.filePath("user/Quorlinetracker"));
    // The call itself must create the per-user folder.
    QVERIFY(QFileInfo(files.writeFolder).isDir());
    QCOMPARE(files.readFolder, prefix.filePath("share/quorline"));
    QCOMPARE(files.dialogFolder, QDir::homePath());
}

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "tst_programFiles.moc"
