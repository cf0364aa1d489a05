/*
 * Implements the Qt ports. Message, input and file boxes are modal Qt dialogs parented to the
 * owner widget, while the status and progress ports forward to the widget they were given. Port
 * texts are standard strings turned into QString, with CR LF reduced to LF. Chosen paths come back
 * with native separators, and cancelled choices come back as nullopt. Pipe-separated port filters
 * are rewritten as Qt name filters before they reach QFileDialog.
 */
#include "qtPorts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "units.h"

QString fromPortText(const std::string& text)
{
    // The texts carry CR LF line ends; Qt's boxes break on LF alone.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

namespace {

std::optional<std::string> chosenPath(const QString& path)
{
    // QFileDialog returns an empty string when cancelled, which becomes nullopt.
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path).toStdString();
}

// A stored folder ends in its separator; the dialogs want it without.
QString dialogFolder(const std::string& folder)
{
    QString result = QString::fromStdString(folder);
    // The size check keeps a lone root separator such as "/".
    while (result.size() > 1 && (result.endsWith('\\') || result.endsWith('/')))
        result.chop(1);
    // A folder that no longer exists becomes empty, leaving the start folder to the dialog.
    return QDir(result).exists() ? result : QString();
}

// The width a window needs to show its whole title beside the window
// manager's icon and buttons: the title's bold text and room for those.
int widthForTitle(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

}  // namespace

ports::Answer QtMessageBox::showMessage(const std::string& text, const std::string& title, ports::Buttons buttons)
{
    QMessageBox box(owner_);
    box.setWindowTitle(fromPortText(title).trimmed());
    box.setText(fromPortText(text));
    QAbstractButton* escape = nullptr;
    // Adds a standard button with the given caption and returns it, so the last button added in
    // each case can become the escape button.
    auto add = [&box](QMessageBox::StandardButton button, const char* caption) {
        box.addButton(button)->setText(QString::fromUtf8(caption));
        return box.button(button);
    };
    switch (buttons) {
    case ports::Buttons::Ok:
        box.setIcon(QMessageBox::Information);
        escape = add(QMessageBox::Ok, "OK");
        break;
    case ports::Buttons::OkCancel:
        box.setIcon(QMessageBox::Question);
        add(QMessageBox::Ok, "OK");
        escape = add(QMessageBox::Cancel, "キャンセル");
        break;
    case ports::Buttons::YesNo:
        box.setIcon(QMessageBox::Question);
        add(QMessageBox::Yes, "はい(&Y)");
        escape = add(QMessageBox::No, "いいえ(&N)");
        break;
    case ports::Buttons::SaveOkCancel:
        box.setIcon(QMessageBox::Question);
        add(QMessageBox::Save, "保存(&S)");
        add(QMessageBox::Ok, "OK");
        // With three buttons the default is set explicitly, so Enter chooses OK or Yes, not Save.
        box.setDefaultButton(QMessageBox::Ok);
        escape = add(QMessageBox::Cancel, "キャンセル");
        break;
    case ports::Buttons::SaveYesNo:
        box.setIcon(QMessageBox::Question);
        add(QMessageBox::Save, "保存(&S)");
        add(QMessageBox::Yes, "はい(&Y)");
        box.setDefaultButton(QMessageBox::Yes);
        escape = add(QMessageBox::No, "いいえ(&N)");
        break;
    }
    // Esc and the close button choose the escape button. Every case sets one, so a dismissed box
    // reports No or Cancel.
    box.setEscapeButton(escape);
    // A box is as wide as its text; a longer title would be cut short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // Any button that maps to none of the listed answers reads as Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return ports::Answer::Ok;
    case QMessageBox::Yes: return ports::Answer::Yes;
    case QMessageBox::No: return ports::Answer::No;
    case QMessageBox::Save: return ports::Answer::Save;
    default: return ports::Answer::Cancel;
    }
}

std::optional<std::string> QtInputBox::inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText, double left, double top)
{
    QInputDialog dialog(owner_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(fromPortText(title).trimmed());
    dialog.setLabelText(fromPortText(prompt));
    dialog.setTextValue(QString::fromStdString(defaultText));
    dialog.setOkButtonText("OK");
    dialog.setCancelButtonText(QString::fromUtf8("キャンセル"));
    dialog.setMinimumWidth(widthForTitle(dialog.windowTitle()));
    // left and top are twips from the owner's frame corner. Without an owner they count from the
    // screen's origin.
    const QPoint origin = owner_ ? owner_->frameGeometry().topLeft() : QPoint();
    dialog.move(origin + QPoint(twipsToPixels(left), twipsToPixels(top)));
    // A zero-delay timer fires once exec has started the dialog, so the line edit exists and its
    // default text is selected, ready to be typed over.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->selectAll();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

QString qtNameFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    static const QRegularExpression trailingPatterns(R"(\s*\([^)]*\)\s*$)");
    // Captions and patterns come in pairs, and a final caption without patterns is dropped.
    // "Images (*.png)|*.png;*.jpg" becomes "Images (*.png *.jpg)", with the old bracket removed so
    // it is not shown twice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        caption.remove(trailingPatterns);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << caption + " (" + patterns + ")";
    }
    return filters.join(";;");
}

std::optional<std::string> QtFileDialogs::openFile(const std::string& filter, const std::string& startFolder)
{
    return chosenPath(QFileDialog::getOpenFileName(owner_, QString::fromUtf8("開く"), dialogFolder(startFolder),
                                                   qtNameFilter(filter)));
}

std::optional<std::string> QtFileDialogs::saveFile(const std::string& filter, const std::string& startFolder,
                                                   const std::string& fileName)
{
    const QString folder = dialogFolder(startFolder);
    const QString proposed =
        folder.isEmpty() ? QString::fromStdString(fileName) : QDir(folder).filePath(QString::fromStdString(fileName));
    // The dialog itself does not ask before overwriting an existing file.
    return chosenPath(QFileDialog::getSaveFileName(owner_, QString::fromUtf8("名前を付けて保存"), proposed,
                                                   qtNameFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite));
}

void StatusLabel::statusCaption(const std::string& messStr) { label_->setText(QString::fromStdString(messStr)); }

void ProgressBarPort::setMaximum(int maximum) { bar_->setMaximum(maximum); }

void ProgressBarPort::setValue(int value)
{
    bar_->setValue(value);
    // The work runs on this thread: let the bar show each hundredth of it.
    const int step = std::max(1, bar_->maximum() / 100);
    if (bar_->isVisible() && value % step == 0)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBarPort::setVisible(bool visible) { bar_->setVisible(visible); }
