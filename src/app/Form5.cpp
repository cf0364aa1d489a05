#include "Form5.h"

#include <QAction>
#include <QMenuBar>

Form5::Form5(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Form5");
    setWindowTitle(QStringLiteral("クオーライン"));
    buildMenu();
}

QAction* Form5::addCommand(QMenu* menu, const QString& caption, const QString& name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // Commands are enabled as they are built.
    action->setEnabled(false);
    return action;
}

void Form5::buildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName("mnuFile");
    addCommand(file, QStringLiteral("新規トレース(&N)"), "mnuTrace");
    addCommand(file, QStringLiteral("イメージ読み込み(&I)"), "mnuImage");
    addCommand(file, QStringLiteral("DXF出力(&O)"), "mnuOutput");
    QAction* quit = addCommand(file, QStringLiteral("終了(&Q)"), "mnuQuit");
    quit->setEnabled(true);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("画面(&D)"));
    view->setObjectName("mnuDisp");
    addCommand(view, QStringLiteral("再描画(&D)"), "munRedraw");
    addCommand(view, QStringLiteral("枠拡大(&A)"), "mnuArea");
    addCommand(view, QStringLiteral("元に戻す(&R)"), "mnuAverage");
    addCommand(view, QStringLiteral("拡大(&B)"), "mnuBig");
    addCommand(view, QStringLiteral("縮小(&S)"), "mnuSmall");

    // The settings menu is a command of its own, without items.
    QAction* settings = menuBar()->addAction(QStringLiteral("設定(&E)"));
    settings->setObjectName("mnuEdit");
    settings->setEnabled(false);

    QMenu* modes = menuBar()->addMenu(QStringLiteral("ポイントツール(&W)"));
    modes->setObjectName("mnuWrite1");
    addCommand(modes, QStringLiteral("点列(&P)"), "mnuPoint");
    addCommand(modes, QStringLiteral("直線(&L)"), "mnuLine");
    addCommand(modes, QStringLiteral("開いたポリライン(&O)"), "mnuOpen");
    addCommand(modes, QStringLiteral("閉じたポリライン(&C)"), "mnuClose");

    QMenu* draw = menuBar()->addMenu(QStringLiteral("描画(&W)"));
    draw->setObjectName("mnuWrite2");
    addCommand(draw, QStringLiteral("確定(&S)"), "mnuKaku");
    addCommand(draw, QStringLiteral("削除(&D)"), "mnuDelete");

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName("mnuSoft");
    addCommand(help, QStringLiteral("ヘルプ(&H)"), "mnuHelp");
    addCommand(help, QStringLiteral("バージョン(&V)"), "mnuVersion");
}
