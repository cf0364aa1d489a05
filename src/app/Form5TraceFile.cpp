// The trace file's commands beyond saving: 最近使ったファイル; and the
// picture replaced by the next sheet of a series, its scales kept.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "Form5.h"

namespace {

// "&1 name  (folder)", marked when the file is gone; an ampersand of the
// path is shown as one.
QString recentCaption(int number, const QString& path, bool missing)
{
    const QFileInfo file(path);
    QString caption = QString("&%1 %2  (%3)").arg(number).arg(file.fileName(), QDir::toNativeSeparators(file.path()));
    caption.replace('&', "&&").replace(0, 2, "&");
    if (missing)
        caption += QStringLiteral("  ［見つかりません］");
    return caption;
}

}  // namespace

void Form5::addReplacePicture(QMenu* file)
{
    QAction* replace = file->addAction(QStringLiteral("イメージの差し替え(&P)..."));
    replace->setObjectName("mnuReplaceImage");
    connect(replace, &QAction::triggered, this, [this] {
        if (!imageCommand_->isLoading())
            imageCommand_->replacePicture();
    });
}

void Form5::buildTraceFileMenu(QMenu* file)
{
    QMenu* recent = file->addMenu(QStringLiteral("最近使ったファイル(&R)"));
    recent->setObjectName("mnuRecent");
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { showRecentFiles(recent); });
    showRecentFiles(recent);
}

// The list as stored now: the files opened or saved last, the newest first.
void Form5::showRecentFiles(QMenu* recent)
{
    recent->clear();
    const QStringList files = settings_.recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        const bool missing = !QFileInfo(path).isFile();
        QAction* action = recent->addAction(recentCaption(i + 1, path, missing));
        action->setObjectName(QString("mnuRecent%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    recent->addSeparator();
    QAction* clear = recent->addAction(QStringLiteral("一覧を消去(&C)"));
    clear->setObjectName("mnuRecentClear");
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { settings_.writeRecentFiles({}); });
}

// A file still there opens as through the image command; one that is gone
// may be taken off the list.
void Form5::openRecentFile(const QString& path)
{
    if (QFileInfo(path).isFile()) {
        if (!imageCommand_->isLoading())
            openImageFile(path);
        return;
    }
    const auto answer = messages_->showMessage(QDir::toNativeSeparators(path).toStdString() +
                                                   "\r\nが見つかりません。\r\n\r\n一覧から削除しますか？",
                                               "最近使ったファイル", ports::Buttons::YesNo);
    if (answer == ports::Answer::Yes)
        settings_.forgetFile(path);
}
