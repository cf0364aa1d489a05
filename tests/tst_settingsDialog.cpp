/*
 * Exercises SettingsDialog, which keeps the dialog's texts and options in its fields and moves
 * them between a Settings object over a fresh INI store and a scripted message port. load fills
 * the fields from the settings. The setters clamp some fields at once and start timer-driven
 * checks for others. save validates the fields and either shows a named error and stores nothing,
 * or writes the store and updates the settings in memory. closeBox finishes pending checks and
 * applies some values in memory only, while initialValues resets the fields without touching the
 * store.
 */
#include <QtTest>

#include "fakes/FreshStore.h"
#include "fakes/ScriptedMessagePort.h"
#include "trace/settings.h"
#include "workflows/settingsDialog.h"
#include "workflows/vectoriseCommand.h"

using namespace trace;
using namespace workflows;

// As in the settings tests, each case starts from an empty store opened in init and closed in
// cleanup.
class SettingsDialogTest : public QObject, private FreshStore {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialog_freshStore_showsTheDefaults();
    void dialog_line_saveWithoutEditsKeepsTheStore_data();
    void dialog_line_saveWithoutEditsKeepsTheStore();
    void dialog_fieldChecks_data();
    void dialog_fieldChecks();
    void dialog_text1_isHeldToItsUpperBound();
    void dialog_save_storesTextsAndReadsBack();
    void dialog_save_snapDistanceFromTheValueAsWritten_data();
    void dialog_save_snapDistanceFromTheValueAsWritten();
    void dialog_save_withLimit20_stores15();
    void dialog_save_fieldWithoutNumber_namesItAndStoresNothing_data();
    void dialog_save_fieldWithoutNumber_namesItAndStoresNothing();
    void dialog_save_changedSmoothing_tellsWhenItApplies();
    void dialog_initialValues_areShownNotStored();
    void dialog_closeBox_keepsSomeValuesInMemoryOnly();
    void dialog_closeBox_runsThePendingChecksFirst_data();
    void dialog_closeBox_runsThePendingChecksFirst();
    void dialog_recalculate_asksFirst();
    void dialog_dxfForm_shownStoredAndReset_data();
    void dialog_dxfForm_shownStoredAndReset();

    void dialog_snapAperture_heldToItsRangeOnSave_data();
    void dialog_snapAperture_heldToItsRangeOnSave();

    void dialog_vectorising_shownStoredAndReset();
    void dialog_vectorising_outOfRange_namesItAndStoresNothing_data();
    void dialog_vectorising_outOfRange_namesItAndStoresNothing();
};

void SettingsDialogTest::init()
{
    openStore();
}

void SettingsDialogTest::cleanup()
{
    closeStore();
}

void SettingsDialogTest::dialog_freshStore_showsTheDefaults()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    const SettingsDialogFields& f = dialog.fields;
    QCOMPARE(QStringList({f.text1, f.text2, f.text3, f.text4, f.text5, f.text6, f.text7}),
             QStringList({"6", "20", "50", "1000", "30", "1200", "50"}));
    QCOMPARE(f.option1, 0);  // red
    QCOMPARE(f.option2, 0);  // red
    QCOMPARE(f.option3, 1);  // orientation: "しない"
    QCOMPARE(f.option4, 0);  // smoothing: "する"
}

// stored is the INI text, shown the field text and inMemory the float the settings hold. 99999999
// has no exact float and is held as 100000000, yet the field keeps the stored digits. A stored
// text beyond the float range shows as the default 1000.
void SettingsDialogTest::dialog_line_saveWithoutEditsKeepsTheStore_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("inMemory");
    QTest::newRow("eight digits") << "12345678"
                                  << "12345678" << 12345678.0f;
    QTest::newRow("not a single") << "99999999"
                                  << "99999999" << 100000000.0f;
    QTest::newRow("single's own digits") << "1234.56"
                                         << "1234.56" << 1234.56f;
    QTest::newRow("a tenth") << "0.1"
                             << "0.1" << 0.1f;
    QTest::newRow("default") << "1000"
                             << "1000" << 1000.0f;
    QTest::newRow("beyond a single reads as the default") << "1e39"
                                                          << "1000" << 1000.0f;
}

void SettingsDialogTest::dialog_line_saveWithoutEditsKeepsTheStore()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(float, inMemory);
    store_->setValue("jouken/line", stored);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    QCOMPARE(dialog.fields.text4, shown);
    QCOMPARE(settings.line, inMemory);
    // A save with no edits must write back the field text, not the float, so the store keeps its
    // digits.
    dialog.save();
    QCOMPARE(store_->value("jouken/line").toString(), shown);
    QCOMPARE(settings.line, inMemory);
}

// Text2 and Text3 clamp at once, to 100 and 0. Text5 and Text6 keep what was typed until their
// timer fires. Then Text5 is held to 5..50, and Text6 to 500..2000 with leading zeros dropped, so
// a lone first digit or all zeros becomes 500.
void SettingsDialogTest::dialog_fieldChecks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("atOnce");
    QTest::addColumn<QString>("afterTimer");
    QTest::newRow("Text2 above 100") << 2 << "120"
                                     << "100"
                                     << "100";
    QTest::newRow("Text3 below 0") << 3 << "-4"
                                   << "0"
                                   << "0";
    QTest::newRow("Text5 below 5 after a second") << 5 << "3"
                                                  << "3"
                                                  << "5";
    QTest::newRow("Text5 above 50 after a second") << 5 << "70"
                                                   << "70"
                                                   << "50";
    QTest::newRow("Text6 leading zero") << 6 << "0800"
                                        << "0800"
                                        << "800";
    QTest::newRow("Text6 below 500") << 6 << "300"
                                     << "300"
                                     << "500";
    QTest::newRow("Text6 a first digit alone") << 6 << "8"
                                               << "8"
                                               << "500";
    QTest::newRow("Text6 above 2000") << 6 << "2500"
                                      << "2500"
                                      << "2000";
    QTest::newRow("Text6 all zeros") << 6 << "000"
                                     << "000"
                                     << "500";
}

void SettingsDialogTest::dialog_fieldChecks()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, atOnce);
    QFETCH(QString, afterTimer);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    // Firing both timers once right after load means no check is pending, so the timer flags
    // tested below come from the typed text alone.
    dialog.timer1Fired();
    dialog.timer2Fired();
    // text returns a reference to the field under test, so the same lambda reads it both before
    // and after the timer.
    auto text = [&]() -> QString& {
        SettingsDialogFields& f = dialog.fields;
        return field == 2 ? f.text2 : field == 3 ? f.text3 : field == 5 ? f.text5 : f.text6;
    };
    switch (field) {
    case 2: dialog.setText2(typed); break;
    case 3: dialog.setText3(typed); break;
    case 5: dialog.setText5(typed); break;
    default: dialog.setText6(typed); break;
    }
    QCOMPARE(text(), atOnce);
    if (field == 5) {
        QVERIFY(dialog.timer1On);
        dialog.timer1Fired();
        QVERIFY(!dialog.timer1On);
    } else if (field == 6) {
        QVERIFY(dialog.timer2On);
        dialog.timer2Fired();
        QVERIFY(!dialog.timer2On);
    }
    QCOMPARE(text(), afterTimer);
}

// Text1 is held between 1 and the current upper bound, which is 6 from maxZoom here: 9 becomes 6
// and 0 becomes 1.
void SettingsDialogTest::dialog_text1_isHeldToItsUpperBound()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.setText1("9");
    QCOMPARE(dialog.fields.text1, QString("6"));
    dialog.setText1("0");
    QCOMPARE(dialog.fields.text1, QString("1"));
    dialog.setText1("4");
    QCOMPARE(dialog.fields.text1, QString("4"));

    // The zoom probe writes its result, equal to the maximum zoom in memory:
    // it becomes the new bound.
    settings.maxZoom = 11;
    dialog.setText1("11");
    QCOMPARE(dialog.fields.text1, QString("11"));
    QCOMPARE(dialog.text1UpperBound, 11);
}

// Text5 of 30 is stored as typed but held in memory as 35. Text2 of 25 makes rad 0.25. The
// untouched Text1 stores Graph/Limit 6 and leaves maxZoom at 6. A successful save shows no
// message, and the dialog stays loaded.
void SettingsDialogTest::dialog_save_storesTextsAndReadsBack()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.setText2("25");
    dialog.setText5("30");
    dialog.setText7("20");
    dialog.fields.option1 = 3;
    dialog.save();
    QCOMPARE(store_->value("jouken/c_Area").toString(), QString("30"));
    QCOMPARE(store_->value("jouken/rad").toString(), QString("0.25"));
    QCOMPARE(store_->value("jouken/lim").toString(), QString("0"));
    QCOMPARE(store_->value("jouken/graph").toString(), QString("3"));
    QCOMPARE(store_->value("jouken/logTiming").toString(), QString("20"));
    QCOMPARE(store_->value("Graph/Limit").toString(), QString("6"));
    QCOMPARE(settings.c_Area, 35);
    QCOMPARE(settings.rad, 0.25);
    QCOMPARE(settings.graph, 3);
    QCOMPARE(settings.logTiming, 20);
    QCOMPARE(settings.maxZoom, std::int16_t(6));
    QVERIFY(messages.shown.empty());
    QVERIFY(dialog.loaded());
}

void SettingsDialogTest::dialog_save_snapDistanceFromTheValueAsWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("snapDistance");
    QTest::newRow("whole") << "30" << 35;
    QTest::newRow("half") << "32.5" << 38;
    QTest::newRow("below half") << "32.4" << 37;
    QTest::newRow("half to even") << "27.5" << 32;
    QTest::newRow("the largest integer overflows: default") << "2147483647" << 35;
    QTest::newRow("far beyond an integer: default") << "1e300" << 35;
}

void SettingsDialogTest::dialog_save_snapDistanceFromTheValueAsWritten()
{
    QFETCH(QString, typed);
    QFETCH(int, snapDistance);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.setText5(typed);
    dialog.save();
    QCOMPARE(settings.c_Area, snapDistance);
}

// Each row puts a non-number in one field and expects the error to name that field. A sign alone,
// a blank, inf and full-width digits all count as non-numbers.
void SettingsDialogTest::dialog_save_fieldWithoutNumber_namesItAndStoresNothing_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("Text1 letters") << 1 << "abc"
                                   << "最高倍率";
    QTest::newRow("Text2 empty") << 2 << ""
                                 << "半径許容範囲";
    QTest::newRow("Text3 a sign alone") << 3 << "-"
                                        << "中心誤差";
    QTest::newRow("Text4 letters first") << 4 << "R1000"
                                         << "線分置換条件";
    QTest::newRow("Text5 a blank") << 5 << " "
                                   << "要素の認識距離";
    QTest::newRow("Text6 a word") << 6 << "inf"
                                  << "イメージ解像度設定";
    QTest::newRow("Text7 full-width digits") << 7 << "５０"
                                             << "ログ書き出し";
}

// The field keeps what was typed, the others their values; the store is
// untouched until every field holds a number.
void SettingsDialogTest::dialog_save_fieldWithoutNumber_namesItAndStoresNothing()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    // Text2 gets a value other than its default, so the check below can show the other fields keep
    // theirs after the refused save.
    dialog.setText2("30");
    using D = SettingsDialog;
    // The member-function pointers pick the setter by field number, so one table of rows can
    // target any of the seven fields.
    void (D::*setters[7])(const QString&) = {&D::setText1, &D::setText2, &D::setText3, &D::setText4,
                                             &D::setText5, &D::setText6, &D::setText7};
    (dialog.*setters[field - 1])(typed);
    QVERIFY(!dialog.save());
    // firstFieldWithoutNumber is zero-based, so it is compared with field - 1.
    QCOMPARE(dialog.firstFieldWithoutNumber(), field - 1);
    QCOMPARE(messages.shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(messages.shown[0].text),
             "「" + name + "」の値が数値ではありません。\r\n数値を入力してから保存してください。");
    QCOMPARE(messages.shown[0].title, std::string("設定エラー"));
    QVERIFY(store_->allKeys().isEmpty());
    const QString* texts[7] = {&dialog.fields.text1, &dialog.fields.text2, &dialog.fields.text3, &dialog.fields.text4,
                               &dialog.fields.text5, &dialog.fields.text6, &dialog.fields.text7};
    QCOMPARE(*texts[field - 1], typed);
    if (field != 2)
        QCOMPARE(dialog.fields.text2, QString("30"));

    (dialog.*setters[field - 1])("5");
    // Once the field holds a number, the same save succeeds and the store gets its keys.
    QVERIFY(dialog.save());
    QVERIFY(!store_->allKeys().isEmpty());
}

// A stored Graph/Limit of 20 raises the Text1 bound to 20, so 25 clamps to 20. Saving that bound
// stores 15 and sets maxZoom to 15.
void SettingsDialogTest::dialog_save_withLimit20_stores15()
{
    store_->setValue("Graph/Limit", "20");
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    QCOMPARE(dialog.text1UpperBound, 20);
    QCOMPARE(dialog.fields.text1, QString("20"));
    dialog.setText1("25");
    QCOMPARE(dialog.fields.text1, QString("20"));
    dialog.save();
    QCOMPARE(store_->value("Graph/Limit").toString(), QString("15"));
    QCOMPARE(settings.maxZoom, std::int16_t(15));
}

// Changing option4 shows one notice on save. A second save with the option unchanged adds nothing,
// so the notice follows a change, not every save.
void SettingsDialogTest::dialog_save_changedSmoothing_tellsWhenItApplies()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.fields.option4 = 1;
    dialog.save();
    QCOMPARE(messages.shown.size(), std::size_t(1));
    QCOMPARE(messages.shown[0].text, std::string("次回に画像を読み込むときから適用されます"));
    QCOMPARE(messages.shown[0].title, std::string("描画方法変更"));
    dialog.save();
    QCOMPARE(messages.shown.size(), std::size_t(1));
}

// initialValues shows fixed defaults, Text1 3 and all options 0, which differ from what load shows
// on a fresh store. It writes nothing, so the stored pixel 900 stays.
void SettingsDialogTest::dialog_initialValues_areShownNotStored()
{
    store_->setValue("jouken/pixel", "900");
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.initialValues();
    const SettingsDialogFields& f = dialog.fields;
    QCOMPARE(QStringList({f.text1, f.text2, f.text3, f.text4, f.text5, f.text6, f.text7}),
             QStringList({"3", "20", "50", "1000", "30", "1200", "50"}));
    QCOMPARE(QList<int>({f.option1, f.option2, f.option3, f.option4}), QList<int>({0, 0, 0, 0}));
    QCOMPARE(store_->value("jouken/pixel").toString(), QString("900"));
}

void SettingsDialogTest::dialog_closeBox_keepsSomeValuesInMemoryOnly()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.setText2("30");
    dialog.setText6("1500.5");
    dialog.setText7("99");
    dialog.closeBox();
    QCOMPARE(settings.rad, 0.3);
    QCOMPARE(settings.pixel, 1500);
    QCOMPARE(settings.logTiming, 50);
    QVERIFY(!store_->contains("jouken/rad"));
    QVERIFY(!dialog.loaded());
}

// Pixel 0 and 1e10 are held to 500 and 2000, and 0800 loses its zero. A line beyond the float
// range leaves the default 1000 in memory.
void SettingsDialogTest::dialog_closeBox_runsThePendingChecksFirst_data()
{
    QTest::addColumn<QString>("text4");
    QTest::addColumn<QString>("text6");
    QTest::addColumn<float>("line");
    QTest::addColumn<int>("pixel");
    QTest::newRow("pixel 0") << "1000"
                             << "0" << 1000.0f << 500;
    QTest::newRow("pixel beyond an integer") << "1000"
                                             << "1e10" << 1000.0f << 2000;
    QTest::newRow("leading zero") << "1000"
                                  << "0800" << 1000.0f << 800;
    QTest::newRow("line beyond a single") << "1e39"
                                          << "1200" << 1000.0f << 1200;
}

void SettingsDialogTest::dialog_closeBox_runsThePendingChecksFirst()
{
    QFETCH(QString, text4);
    QFETCH(QString, text6);
    QFETCH(float, line);
    QFETCH(int, pixel);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    // Firing the second timer first means the setters below start the checks that closeBox must
    // finish. Both timers must be off afterwards.
    dialog.timer2Fired();
    dialog.setText4(text4);
    dialog.setText6(text6);
    // A Text5 of 1 starts the first timer too, so both pending checks are exercised.
    dialog.setText5("1");
    dialog.closeBox();
    QCOMPARE(settings.line, line);
    QCOMPARE(settings.pixel, pixel);
    QVERIFY(!dialog.timer1On && !dialog.timer2On);
}

// With Cancel queued first, recalculate returns false and needCalc stays false. The Ok that
// follows makes it return true and set needCalc. The first box shown is an OK/Cancel confirmation.
void SettingsDialogTest::dialog_recalculate_asksFirst()
{
    Settings settings(*store_, "/opt/quorline");
    settings.needCalc = false;
    ScriptedMessagePort messages;
    messages.answers = {ports::Answer::Cancel, ports::Answer::Ok};
    SettingsDialog dialog(settings, messages);
    QVERIFY(!dialog.recalculate());
    QVERIFY(!settings.needCalc);
    QVERIFY(dialog.recalculate());
    QVERIFY(settings.needCalc);
    QCOMPARE(messages.shown[0].title, std::string("確認"));
    QVERIFY(messages.shown[0].buttons == ports::Buttons::OkCancel);
    QCOMPARE(messages.shown[0].text, std::string("　倍率計算を実行すると現在読み込まれている\r\n"
                                                 "画像は破棄され、画像の再読込が必要です。\r\n\r\nよろしいですか？"));
}

// Only a stored 1 shows the standard form. A missing key, 2 or a non-number all show the exact
// form, 0.
void SettingsDialogTest::dialog_dxfForm_shownStoredAndReset_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("missing: the exact form") << QVariant() << 0;
    QTest::newRow("exact") << QVariant("0") << 0;
    QTest::newRow("standard") << QVariant("1") << 1;
    QTest::newRow("no such form: the exact one") << QVariant("2") << 0;
    QTest::newRow("not a number: the exact one") << QVariant("R12") << 0;
}

void SettingsDialogTest::dialog_dxfForm_shownStoredAndReset()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    if (stored.isValid())
        store_->setValue("Dxf/Form", stored);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    QCOMPARE(dialog.fields.dxfForm, shown);
    QCOMPARE(settings.storedDxfForm(), DxfForm(shown));

    // 1 - shown flips between the two forms, so every row checks that save stores the other form
    // and that storedDxfForm reads it back.
    dialog.fields.dxfForm = 1 - shown;
    dialog.save();
    QCOMPARE(store_->value("Dxf/Form").toString(), QString::number(1 - shown));
    QCOMPARE(settings.storedDxfForm(), DxfForm(1 - shown));

    // The initial values show the exact form; only a Save stores it.
    dialog.initialValues();
    QCOMPARE(dialog.fields.dxfForm, 0);
    QCOMPARE(store_->value("Dxf/Form").toString(), QString::number(1 - shown));
}

// Save holds the snap aperture to 2..30 and rounds halves to even. A non-number is stored as 2,
// not as the start-up default 6.
void SettingsDialogTest::dialog_snapAperture_heldToItsRangeOnSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("within") << "15"
                            << "15";
    QTest::newRow("above") << "45"
                           << "30";
    QTest::newRow("below") << "1"
                           << "2";
    QTest::newRow("half to even") << "12.5"
                                  << "12";
    QTest::newRow("not a number") << "wide"
                                  << "2";
}

void SettingsDialogTest::dialog_snapAperture_heldToItsRangeOnSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    QCOMPARE(dialog.fields.snapAperture, QString("6"));
    // The field keeps the typed text until save replaces it with the stored value.
    dialog.setSnapAperture(typed);
    QCOMPARE(dialog.fields.snapAperture, typed);
    dialog.save();
    QCOMPARE(store_->value("jouken/snapAperture").toString(), stored);
    QCOMPARE(dialog.fields.snapAperture, stored);
    QCOMPARE(settings.snapAperture, stored.toInt());

    // initialValues shows 6 again, and the store keeps the saved value.
    dialog.initialValues();
    QCOMPARE(dialog.fields.snapAperture, QString("6"));
    QCOMPARE(store_->value("jouken/snapAperture").toString(), stored);
}

// The fields show the store; a Save stores them as the settings read them,
// and the vectorising takes them from there. The initial values are shown only.
void SettingsDialogTest::dialog_vectorising_shownStoredAndReset()
{
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    QCOMPARE(dialog.fields.vectorShortest, QString("10"));
    QCOMPARE(dialog.fields.vectorTolerance, QString("0.25"));
    QCOMPARE(dialog.fields.vectorLeaveOutText, 0);

    // 24.5 rounds half to even to 24, in both store and field. A leaveOutText field of 1 stores
    // False, so field value 0 stands for true.
    dialog.setVectorShortest("24.5");
    dialog.setVectorTolerance("0.4");
    dialog.fields.vectorLeaveOutText = 1;
    QVERIFY(dialog.save());
    QVERIFY(messages.shown.empty());
    QCOMPARE(store_->value("Vector/shortest").toString(), QString("24"));
    QCOMPARE(store_->value("Vector/tolerance").toString(), QString("0.4"));
    QCOMPARE(store_->value("Vector/leaveOutText").toString(), QString("False"));
    QCOMPARE(dialog.fields.vectorShortest, QString("24"));
    // vectoriseOptions builds its options from the settings right after the save, with no reread.
    const raster::VectoriseOptions options = vectoriseOptions(settings);
    QCOMPARE(options.shortestStroke, 24.0);
    QCOMPARE(options.tolerance, 0.4);
    QCOMPARE(options.leaveOutText, false);

    // A second Settings over the same store shows that the values come from the store, not from
    // the first dialog.
    Settings reread(*store_, "/opt/quorline");
    SettingsDialog again(reread, messages);
    again.load();
    QCOMPARE(again.fields.vectorShortest, QString("24"));
    QCOMPARE(again.fields.vectorTolerance, QString("0.4"));
    QCOMPARE(again.fields.vectorLeaveOutText, 1);

    again.initialValues();
    QCOMPARE(again.fields.vectorShortest, QString("10"));
    QCOMPARE(again.fields.vectorTolerance, QString("0.25"));
    QCOMPARE(again.fields.vectorLeaveOutText, 0);
    QCOMPARE(store_->value("Vector/shortest").toString(), QString("24"));
}

// Shortest is checked before tolerance: with both wrong, the shortest message is shown and
// firstVectorFieldOutOfRange is 0.
void SettingsDialogTest::dialog_vectorising_outOfRange_namesItAndStoresNothing_data()
{
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    const QString shortestMessage = "「最短の線」は 0 から 1000 ピクセルまでの数値で入力してください。";
    const QString toleranceMessage = "「当てはめの許容差」は 0.05 から 2 倍までの数値で入力してください。";
    QTest::newRow("shortest beyond") << "1001" << "0.25" << 0 << shortestMessage;
    QTest::newRow("shortest below") << "-1" << "0.25" << 0 << shortestMessage;
    QTest::newRow("shortest empty, tolerance wrong too") << "" << "3" << 0 << shortestMessage;
    QTest::newRow("tolerance beyond") << "10" << "2.5" << 1 << toleranceMessage;
    QTest::newRow("tolerance zero") << "10" << "0" << 1 << toleranceMessage;
    QTest::newRow("tolerance letters") << "10" << "fine" << 1 << toleranceMessage;
}

void SettingsDialogTest::dialog_vectorising_outOfRange_namesItAndStoresNothing()
{
    QFETCH(QString, shortest);
    QFETCH(QString, tolerance);
    QFETCH(int, field);
    QFETCH(QString, message);
    Settings settings(*store_, "/opt/quorline");
    ScriptedMessagePort messages;
    SettingsDialog dialog(settings, messages);
    dialog.load();
    dialog.setText2("30");
    dialog.setVectorShortest(shortest);
    dialog.setVectorTolerance(tolerance);
    // The refusal shows one message with a fixed suffix, stores nothing and keeps both typed
    // texts.
    QVERIFY(!dialog.save());
    QCOMPARE(dialog.firstVectorFieldOutOfRange(), field);
    QCOMPARE(messages.shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(messages.shown[0].text), message + "\r\n設定は保存されていません。");
    QCOMPARE(messages.shown[0].title, std::string("設定エラー"));
    QVERIFY(store_->allKeys().isEmpty());
    QCOMPARE(dialog.fields.vectorShortest, shortest);
    QCOMPARE(dialog.fields.vectorTolerance, tolerance);
}

QTEST_APPLESS_MAIN(SettingsDialogTest)
#include "tst_settingsDialog.moc"
