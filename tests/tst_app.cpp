#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Form5.h"

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindow_hasCaption();
    void menu_hasEveryItemWithAccessKey_data();
    void menu_hasEveryItemWithAccessKey();
};

void AppTest::mainWindow_hasCaption()
{
    Form5 window;
    QCOMPARE(window.objectName(), QString("Form5"));
    QCOMPARE(window.windowTitle(), QString("クオーライン"));
}

void AppTest::menu_hasEveryItemWithAccessKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const QList<QPair<QString, QString>> items = {
        {"mnuFile", "ファイル(&F)"},
        {"mnuTrace", "新規トレース(&N)"},
        {"mnuImage", "イメージ読み込み(&I)"},
        {"mnuOutput", "DXF出力(&O)"},
        {"mnuQuit", "終了(&Q)"},
        {"mnuDisp", "画面(&D)"},
        {"munRedraw", "再描画(&D)"},
        {"mnuArea", "枠拡大(&A)"},
        {"mnuAverage", "元に戻す(&R)"},
        {"mnuBig", "拡大(&B)"},
        {"mnuSmall", "縮小(&S)"},
        {"mnuEdit", "設定(&E)"},
        {"mnuWrite1", "ポイントツール(&W)"},
        {"mnuPoint", "点列(&P)"},
        {"mnuLine", "直線(&L)"},
        {"mnuOpen", "開いたポリライン(&O)"},
        {"mnuClose", "閉じたポリライン(&C)"},
        {"mnuWrite2", "描画(&W)"},
        {"mnuKaku", "確定(&S)"},
        {"mnuDelete", "削除(&D)"},
        {"mnuSoft", "ヘルプ(&H)"},
        {"mnuHelp", "ヘルプ(&H)"},
        {"mnuVersion", "バージョン(&V)"},
    };
    for (const auto& [name, caption] : items)
        QTest::newRow(qPrintable(name)) << name << caption;
}

void AppTest::menu_hasEveryItemWithAccessKey()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Form5 window;
    if (auto* menu = window.menuBar()->findChild<QMenu*>(name)) {
        QCOMPARE(menu->title(), caption);
        return;
    }
    auto* action = window.findChild<QAction*>(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
}

QTEST_MAIN(AppTest)
#include "tst_app.moc"
