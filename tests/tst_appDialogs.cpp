/*
 * Drives the application's dialogs through the window built by the App fixture: the settings
 * dialog opened from mnuEdit, the version box and the help window, then QtMessageBox and
 * qtNameFilter on their own. Each settings test opens a fresh App, triggers the menu action and
 * reads fields and radio buttons by object name, so renaming a widget breaks these lookups. Saved
 * values are checked both in app.store and in the window's settings(), and the two can differ. The
 * QtMessageBox tests arm a zero-delay timer before calling showMessage, because showMessage blocks
 * in the modal box until a button closes it.
 */
#include <QtTest>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>

#include "Form2.h"
#include "Form5.h"
#include "fakes/AppFixture.h"
#include "frmRight.h"
#include "qtPorts.h"

class AppDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void settingsDialog_fieldsChecksTimersSaveAndCloseBox();
    void settingsDialog_snapAperture_ownFrameStoredOnSave();
    void settingsDialog_vectorising_ownFrameRefusesOutOfRange();
    void about_showsNameAndVersion();
    void help_showsThePageAndClosesWithTheWindow();
    void help_closesWithEscape();
    void qtMessageBox_isWideEnoughForItsTitle();
    void qtMessageBox_showsTitleTextButtonsAndAnswers();
    void qtMessageBox_saveForms_data();
    void qtMessageBox_saveForms();
    void qtNameFilter_fromProgramFilters();
};

// Checks fresh defaults, limits applied while typing, a delayed correction, Save, reopening and
// the close box, in this order. Each step relies on the state left by the one before, since the
// same Form2 instance comes back on every mnuEdit trigger.
void AppDialogsTest::settingsDialog_fieldsChecksTimersSaveAndCloseBox()
{
    App app;
    app.open();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString("　設定"));
    // Fields are found by the names Text1 to Text7, and radio buttons by group and index, such as
    // Option3_1. A missing name gives a null pointer, so the test crashes instead of failing.
    auto field = [dialog](int n) { return dialog->findChild<QLineEdit*>(QString("Text%1").arg(n)); };
    auto option = [dialog](const char* group, int i) {
        return dialog->findChild<QRadioButton*>(QString("%1_%2").arg(group).arg(i));
    };
    // The values shown on a store with nothing saved, in the order Text1 to Text7.
    const QStringList fresh = {"6", "20", "50", "1000", "30", "1200", "50"};
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(field(n)->text(), fresh[n - 1]);
    QVERIFY(option("Option1", 0)->isChecked());
    QVERIFY(option("Option2", 0)->isChecked());
    QVERIFY(option("Option3", 1)->isChecked());
    QVERIFY(option("Option4", 0)->isChecked());

    // A press selects the whole field, so typing replaces it.
    QTest::mouseClick(field(2), Qt::LeftButton);
    QCOMPARE(field(2)->selectedText(), QString("20"));
    // Typing 120 over the selected 20 must read 100 at once, so the field caps its value while
    // typing rather than on Save.
    QTest::keyClicks(field(2), "120");
    QCOMPARE(field(2)->text(), QString("100"));

    QTest::mouseClick(field(5), Qt::LeftButton);
    // A 3 in Text5 stands as typed at first and is raised to 5 only after a delay; the retrying
    // compare waits up to 3 seconds for that.
    QTest::keyClicks(field(5), "3");
    QCOMPARE(field(5)->text(), QString("3"));
    QTRY_COMPARE_WITH_TIMEOUT(field(5)->text(), QString("5"), 3000);

    field(6)->selectAll();
    // The leading zero of 0800 is dropped after a delay, giving 800.
    QTest::keyClicks(field(6), "0800");
    QTRY_COMPARE_WITH_TIMEOUT(field(6)->text(), QString("800"), 3000);

    QTest::mouseClick(option("Option1", 2), Qt::LeftButton);
    // Save hides the dialog and writes to the store. Text5's 5 is stored as 5 while the window's
    // c_Area reads 10, so the stored and in-memory values are not the same number.
    dialog->findChild<QPushButton*>("Command1")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(app.store.value("jouken/rad").toString(), QString("1"));
    QCOMPARE(app.store.value("jouken/c_Area").toString(), QString("5"));
    QCOMPARE(app.store.value("jouken/pixel").toString(), QString("800"));
    QCOMPARE(app.store.value("jouken/graph").toString(), QString("2"));
    QCOMPARE(app.window->settings().c_Area, 10);

    // Shown again as it was left, without reading the store.
    field(7)->setText("77");
    app.find<QAction>("mnuEdit")->trigger();
    QCOMPARE(field(7)->text(), QString("77"));

    // The close box keeps some values in memory only; the next opening reads the store.
    QTest::mouseClick(field(3), Qt::LeftButton);
    QTest::keyClicks(field(3), "40");
    // The close box applies Text3's 40 to the window as offset 0.4, a hundredth of the field, but
    // leaves the stored 0.5. Reopening then reloads every field from the store, so Text3 returns
    // to 50 and Text7 loses its 77.
    dialog->close();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(app.window->settings().offset, 0.4);
    QCOMPARE(app.store.value("jouken/offset").toString(), QString("0.5"));
    app.find<QAction>("mnuEdit")->trigger();
    QCOMPARE(field(3)->text(), QString("50"));
    QCOMPARE(field(7)->text(), QString("50"));
}

// Text8 sits in its own group box. Typing 45 and saving stores 30 and rewrites the field to 30, so
// a value above 30 is cut on Save, not while typing.
void AppDialogsTest::settingsDialog_snapAperture_ownFrameStoredOnSave()
{
    App app;
    app.open();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    auto* field = dialog->findChild<QLineEdit*>("Text8");
    QVERIFY(field);
    auto* box = qobject_cast<QGroupBox*>(field->parentWidget());
    QVERIFY(box);
    QCOMPARE(box->title(), QString("ラスタスナップの範囲"));
    QCOMPARE(field->text(), QString("6"));

    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "45");
    QCOMPARE(field->text(), QString("45"));
    dialog->findChild<QPushButton*>("Command1")->click();
    QCOMPARE(app.store.value("jouken/snapAperture").toString(), QString("30"));
    QCOMPARE(app.window->settings().snapAperture, 30);
    QCOMPARE(field->text(), QString("30"));
}

// A value out of range keeps the dialog open on its field with nothing
// stored; corrected, Save stores the three and the window reads them.
void AppDialogsTest::settingsDialog_vectorising_ownFrameRefusesOutOfRange()
{
    App app;
    app.open();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    auto* shortest = dialog->findChild<QLineEdit*>("TextVectorShortest");
    auto* tolerance = dialog->findChild<QLineEdit*>("TextVectorTolerance");
    auto* keep = dialog->findChild<QRadioButton*>("OptionVectorText_1");
    QVERIFY(shortest && tolerance && keep);
    auto* box = qobject_cast<QGroupBox*>(shortest->parentWidget());
    QVERIFY(box && box == tolerance->parentWidget());
    QCOMPARE(box->title(), QString("ベクトル化"));
    QCOMPARE(shortest->text(), QString("10"));
    QCOMPARE(tolerance->text(), QString("0.25"));
    QVERIFY(dialog->findChild<QRadioButton*>("OptionVectorText_0")->isChecked());

    // Cleared so that only the error box raised by this Save is compared.
    app.log.clear();
    QTest::mouseClick(tolerance, Qt::LeftButton);
    QTest::keyClicks(tolerance, "5");
    QTest::mouseClick(keep, Qt::LeftButton);
    // Focus is put on the other field first, so the check below proves that the failed Save moves
    // focus to the offending tolerance field.
    shortest->setFocus();
    dialog->findChild<QPushButton*>("Command1")->click();
    // Tolerance 5 lies outside the range named in the message. The dialog stays open and neither
    // the Vector keys nor the jouken keys are written, so Save checks every value before storing
    // any.
    QVERIFY(dialog->isVisible());
    QCOMPARE(app.log, Log{"box OK [設定エラー] 「当てはめの許容差」は 0.05 から 2 倍までの数値で入力してください。"
                          "\r\n設定は保存されていません。"});
    QVERIFY(!app.store.contains("Vector/tolerance") && !app.store.contains("jouken/rad"));
    QCOMPARE(dialog->focusWidget(), tolerance);

    QTest::mouseClick(tolerance, Qt::LeftButton);
    // Corrected to 0.5 and the shortest field set to 30. With OptionVectorText_1 still chosen from
    // before, leaveOutText is stored as False.
    QTest::keyClicks(tolerance, "0.5");
    QTest::mouseClick(shortest, Qt::LeftButton);
    QTest::keyClicks(shortest, "30");
    dialog->findChild<QPushButton*>("Command1")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(app.store.value("Vector/shortest").toString(), QString("30"));
    QCOMPARE(app.store.value("Vector/tolerance").toString(), QString("0.5"));
    QCOMPARE(app.store.value("Vector/leaveOutText").toString(), QString("False"));
    QCOMPARE(app.window->settings().vectorShortest, 30);
    QCOMPARE(app.window->settings().vectorTolerance, 0.5);
    QVERIFY(!app.window->settings().vectorLeaveOutText);
}

void AppDialogsTest::about_showsNameAndVersion()
{
    App app;
    app.open();
    app.find<QAction>("mnuVersion")->trigger();
    auto* about = app.find<frmRight>("frmRight");
    // The version box is modal, and its version label must read バージョン followed by three
    // dot-separated numbers.
    QVERIFY(about && about->isVisible() && about->isModal());
    QCOMPARE(about->findChild<QLabel*>("programName")->text(), QString("クオーライン"));
    QVERIFY(QRegularExpression(R"(バージョン \d+\.\d+\.\d+)")
                .match(about->findChild<QLabel*>("programVersion")->text())
                .hasMatch());
    // After its button is clicked, the test waits until no frmRight can be found, so closing must
    // remove the widget, not just hide it.
    about->findChild<QPushButton*>()->click();
    QTRY_VERIFY(!app.find<frmRight>("frmRight"));
}

void AppDialogsTest::help_showsThePageAndClosesWithTheWindow()
{
    App app;
    // The help page is copied into the fixture's folder before open, so the window has a page
    // containing DXF to show.
    QVERIFY(QFile::copy(QFINDTESTDATA("../src/app/help_q.html"), app.path("help_q.html")));
    app.open();
    app.find<QAction>("mnuHelp")->trigger();
    // QPointer turns null if the help window is deleted, so the wait below accepts either deletion
    // or hiding.
    QPointer<QTextBrowser> help = app.window->findChild<QTextBrowser*>("helpWindow");
    QVERIFY(help && help->isVisible());
    QVERIFY(help->toPlainText().contains("DXF"));
    app.window->close();  // the scripted answer is OK
    QTRY_VERIFY(!help || !help->isVisible());
}

void AppDialogsTest::help_closesWithEscape()
{
    App app;
    app.open();
    app.find<QAction>("mnuHelp")->trigger();
    QPointer<QTextBrowser> help = app.window->findChild<QTextBrowser*>("helpWindow");
    QVERIFY(help && help->isVisible());
    // Activated first so that the Escape press reaches the help window.
    help->activateWindow();
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!help || !help->isVisible());
}

void AppDialogsTest::qtMessageBox_isWideEnoughForItsTitle()
{
    QWidget owner;
    QtMessageBox port(&owner);
    int width = 0;
    // showMessage runs the box modally and returns only when a button closes it, so a zero-delay
    // timer inspects the box and answers No from inside the box's event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        box->button(QMessageBox::No)->click();
    });
    const QString title = "トレースしたデータを破棄しますか？";
    // Here the long question is the title and 確認, with a leading line break, is the text. The box
    // must be more than 100 pixels wider than the title drawn in the bold application font.
    port.showMessage("\r\n確認", title.toStdString(), ports::Buttons::YesNo);
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY2(width > QFontMetrics(bold).horizontalAdvance(title) + 100, qPrintable(QString::number(width)));
}

void AppDialogsTest::qtMessageBox_showsTitleTextButtonsAndAnswers()
{
    QWidget owner;
    QtMessageBox port(&owner);
    QString title, text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::No)->click();
    });
    // Text comes first, then title. The title's leading line break is removed, and the \r\n inside
    // the text becomes \n, as the compares below expect.
    const ports::Answer answer = port.showMessage("上書きしますか？\r\n二行目", "\r\n確認", ports::Buttons::YesNo);
    QCOMPARE(answer, ports::Answer::No);
    QCOMPARE(title, QString("確認"));
    QCOMPARE(text, QString("上書きしますか？\n二行目"));
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"いいえ(&N)", "はい(&Y)"}));
}

void AppDialogsTest::qtMessageBox_saveForms_data()
{
    // Each row gives a Save form, the caption to press or Escape, the sorted captions expected,
    // the answer as an int and the default button's caption. Both Escape rows expect the
    // question's negative answer: No for yes/no and Cancel for ok/cancel.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");  // a button's caption, or "Escape"
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("defaultCaption");
    const QStringList yesNo{"いいえ(&N)", "はい(&Y)", "保存(&S)"};
    const QStringList okCancel{"OK", "キャンセル", "保存(&S)"};
    const int saveYesNo = int(ports::Buttons::SaveYesNo), saveOkCancel = int(ports::Buttons::SaveOkCancel);
    const int save = int(ports::Answer::Save);
    QTest::newRow("yes/no: 保存") << saveYesNo << "保存(&S)" << yesNo << save << "はい(&Y)";
    QTest::newRow("yes/no: はい") << saveYesNo << "はい(&Y)" << yesNo << int(ports::Answer::Yes) << "はい(&Y)";
    QTest::newRow("yes/no: Escape") << saveYesNo << "Escape" << yesNo << int(ports::Answer::No) << "はい(&Y)";
    QTest::newRow("ok/cancel: 保存") << saveOkCancel << "保存(&S)" << okCancel << save << "OK";
    QTest::newRow("ok/cancel: Escape") << saveOkCancel << "Escape" << okCancel << int(ports::Answer::Cancel) << "OK";
}

// The Save forms: 保存 before the question's own buttons, whose going-on
// button stays the default, as Enter always answered; Escape answers as the
// question's cancelling button.
void AppDialogsTest::qtMessageBox_saveForms()
{
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(QStringList, captions);
    QFETCH(int, answer);
    QFETCH(QString, defaultCaption);
    QWidget owner;
    QtMessageBox port(&owner);
    QStringList shown;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Every caption is collected even after the matching button is clicked. The default button
        // is read after that click and before Escape is sent in the Escape rows.
        for (QAbstractButton* button : box->buttons()) {
            shown << button->text();
            if (button->text() == press)
                button->click();
        }
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
    });
    const ports::Answer given = port.showMessage("終了しますか？", "確認", ports::Buttons(buttons));
    QCOMPARE(int(given), answer);
    shown.sort();
    QCOMPARE(shown, captions);
    QCOMPARE(defaultButton, defaultCaption);
}

void AppDialogsTest::qtNameFilter_fromProgramFilters()
{
    // The program's filter holds a description and a pattern list split by |. Only the description
    // is kept, and the semicolons between patterns become spaces, as the second case shows.
    QCOMPARE(qtNameFilter("DXFファイル (*.dxf)|*.dxf"), QString("DXFファイル (*.dxf)"));
    QCOMPARE(qtNameFilter("ピクチャ (*.bmp;*.jpg;*.png;*.gif)|*.bmp;*.jpg;*.png;*.gif"),
             QString("ピクチャ (*.bmp *.jpg *.png *.gif)"));
}

QTEST_MAIN(AppDialogsTest)
#include "tst_appDialogs.moc"
