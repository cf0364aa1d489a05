// Raster snap and stroke following in the window: their switches in the point
// tool menu and raster snap's field in the status bar. The tool context moves
// the clicks onto the strokes and follows them.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "Form5.h"

void Form5::buildRasterSnap(QMenu* pointTools)
{
    pointTools->addSeparator();
    rasterSnapAction_ = pointTools->addAction(QStringLiteral("ラスタスナップ(&R)"));
    rasterSnapAction_->setObjectName("mnuRasterSnap");
    rasterSnapAction_->setCheckable(true);
    rasterSnapAction_->setShortcut(QKeySequence(Qt::Key_R));
    rasterSnapAction_->setShortcutContext(Qt::WindowShortcut);
    connect(rasterSnapAction_, &QAction::toggled, this, [this](bool on) {
        settings_.rasterSnap = on;
        settings_.writeRasterSnap(on);
        showRasterSnap();
        tools_->followPointer();
    });
    followAction_ = pointTools->addAction(QStringLiteral("線をたどる(&F)"));
    followAction_->setObjectName("mnuFollow");
    followAction_->setCheckable(true);
    followAction_->setShortcut(QKeySequence(Qt::Key_F));
    followAction_->setShortcutContext(Qt::WindowShortcut);
    connect(followAction_, &QAction::toggled, this, [this](bool on) { tools_->setFollowing(on); });
    rasterSnapLabel_ = new QLabel(statusBar());
    rasterSnapLabel_->setObjectName("rasterSnapField");
    rasterSnapLabel_->setContentsMargins(0, 0, 4, 0);
    rasterSnapLabel_->setToolTip(QStringLiteral("ラスタスナップ（R キーで切り替え）"));
    statusBar()->addPermanentWidget(rasterSnapLabel_);
}

void Form5::showRasterSnap()
{
    const QSignalBlocker quiet(rasterSnapAction_);
    rasterSnapAction_->setChecked(settings_.rasterSnap);
    // Short, so that the readouts beside it keep their room in the window.
    rasterSnapLabel_->setText(settings_.rasterSnap ? QStringLiteral("ラスタ オン") : QStringLiteral("ラスタ オフ"));
}
