/*
 * Builds the settings dialog's widgets and binds them to a workflows::SettingsDialog that holds
 * the field texts and options and does the loading, checking and saving. Each edit passes the
 * field's whole text to a setter on that object. showFields then copies every value back into the
 * widgets and starts whichever one-second timers it asks for. A timeout lets the object act, then
 * shows the fields again. Option groups write the clicked index straight into the object's
 * integers. The store is loaded lazily, on the first showModal or first probe.
 */
#include "Form2.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A field whose whole text is selected by a press, ready to be typed over.
class SelectingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The base handler runs first and places the cursor; selecting everything afterwards means
    // typing replaces the old value.
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        selectAll();
    }
};

QGroupBox* frame(const char* caption, QLayout* content)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption));
    box->setLayout(content);
    return box;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the widgets packed to the left.
    layout->addStretch();
    return layout;
}

QLabel* label(const char* text) { return new QLabel(QString::fromUtf8(text)); }

// Captions and colours pair by index, and that index is the option's id.
const QStringList colourCaptions = {"赤", "黄", "緑", "水", "青", "紫", "黒"};
const QList<QColor> colourTexts = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 192, 0), QColor(128, 128, 255),
                                   QColor(0, 0, 192), QColor(128, 0, 128), QColor(0, 0, 0)};

// Checks the button of `selected` only; -1 leaves the group without a choice.
void showSelection(QButtonGroup* group, int selected)
{
    // An exclusive group will not let its checked button be unchecked, so exclusivity is off while
    // the states are set. With -1, every button ends unchecked.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == selected);
    group->setExclusive(true);
}

}  // namespace

Form2::Form2(trace::Settings& settings, ports::MessagePort& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(settings, messages)
{
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("　設定"));
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    // Single-shot, so each start gives exactly one timeout a second later.
    for (QTimer* timer : {timer1_, timer2_}) {
        timer->setInterval(1000);
        timer->setSingleShot(true);
    }
    // showFields after the timeout shows what the logic changed and may start the timer again.
    connect(timer1_, &QTimer::timeout, this, [this] {
        logic_.timer1Fired();
        showFields();
    });
    connect(timer2_, &QTimer::timeout, this, [this] {
        logic_.timer2Fired();
        showFields();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildButtons());
    layout->addWidget(buildFrames());
    layout->addWidget(buildColours());
    layout->addWidget(buildDxfForm());
    layout->addWidget(buildVectorising());
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* Form2::buildButtons()
{
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(name);
        // Without auto-default, Enter in a field does not click a button.
        button->setAutoDefault(false);
        layout->addWidget(button);
        return button;
    };
    // A refused save keeps the dialog open on the field at fault. A successful one stops pending
    // checks before hiding.
    connect(add("Command1", "保存終了"), &QPushButton::clicked, this, [this] {
        if (!logic_.save()) {
            focusFieldInError();
            return;
        }
        timer1_->stop();
        timer2_->stop();
        showFields();
        hide();
    });
    // Only an accepted recalculation closes the dialog and signals the caller.
    connect(add("Command2", "最高倍率再計算"), &QPushButton::clicked, this, [this] {
        if (!logic_.recalculate())
            return;
        hide();
        emit recalculationAccepted();
    });
    connect(add("Command3", "初期値"), &QPushButton::clicked, this, [this] {
        logic_.initialValues();
        showFields();
    });
    layout->addStretch();
    return buttons;
}

QLineEdit* Form2::addField(const char* name, bool selectOnPress)
{
    // Only a select-on-press field takes the whole text by a click.
    QLineEdit* edit = selectOnPress ? new SelectingLineEdit : new QLineEdit;
    edit->setObjectName(name);
    edit->setFixedWidth(72);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QWidget* Form2::buildFrames()
{
    // Text1 to Text6 select on press; Text7 does not.
    for (int i = 0; i < 7; ++i)
        text_[i] = addField(qPrintable(QString("Text%1").arg(i + 1)), i < 6);
    using D = workflows::SettingsDialog;
    // setters[i] belongs to text_[i]. Each lambda captures its own edit and setter by value.
    void (D::*setters[7])(const QString&) = {&D::setText1, &D::setText2, &D::setText3, &D::setText4,
                                             &D::setText5, &D::setText6, &D::setText7};
    for (int i = 0; i < 7; ++i) {
        QLineEdit* edit = text_[i];
        auto set = setters[i];
        // textEdited fires only on the person's typing, not on setText, so showFields does not
        // feed back into the setters.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, set] { fieldEdited(edit, set); });
    }

    auto* frames = new QWidget;
    auto* grid = new QGridLayout(frames);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(frame("拡大設定", row({label("最高倍率"), text_[0], label("倍")})), 0, 0);
    grid->addWidget(frame("線分置換条件", row({text_[3], label("R 以上は線分にする")})), 1, 0);
    grid->addWidget(frame("イメージ解像度設定", row({label("長辺の長さを"), text_[5], label("ピクセル")})), 2, 0);
    auto* smoothing = new QGroupBox(QString::fromUtf8("イメージスムージング"));
    // option_[g] must hold Option(g+1), because showFields pairs it with option(g+1) by that
    // index.
    option_[3] = addOptions("Option4", {"する", "しない"}, {}, &logic_.fields.option4, smoothing);
    grid->addWidget(smoothing, 3, 0);

    auto* arcs = new QVBoxLayout;
    arcs->addLayout(row({label("半径許容範囲"), text_[1], label("%")}));
    arcs->addLayout(row({label("中心誤差"), text_[2], label("%")}));
    grid->addWidget(frame("円弧最適化条件", arcs), 0, 1);
    grid->addWidget(frame("要素の認識距離", row({label("クリック点から"), text_[4], label("mm以内")})), 1, 1);
    auto* orientation = new QGroupBox(QString::fromUtf8("イメージ方向最適化"));
    option_[2] = addOptions("Option3", {"する", "しない"}, {}, &logic_.fields.option3, orientation);
    grid->addWidget(orientation, 2, 1);
    grid->addWidget(frame("ログ書き出し", row({label("ポイント"), text_[6], label("回毎")})), 3, 1);
    grid->addWidget(buildSnapAperture(), 4, 0);
    return frames;
}

QWidget* Form2::buildSnapAperture()
{
    snapAperture_ = addField("Text8", true);
    connect(snapAperture_, &QLineEdit::textEdited, this,
            [this] { fieldEdited(snapAperture_, &workflows::SettingsDialog::setSnapAperture); });
    return frame("ラスタスナップの範囲", row({label("クリック点から"), snapAperture_, label("ピクセル以内")}));
}

// 描画 → 領域をベクトル化 and 全体をベクトル化 read these before each run.
QWidget* Form2::buildVectorising()
{
    vectorShortest_ = addField("TextVectorShortest", true);
    vectorTolerance_ = addField("TextVectorTolerance", true);
    connect(vectorShortest_, &QLineEdit::textEdited, this,
            [this] { fieldEdited(vectorShortest_, &workflows::SettingsDialog::setVectorShortest); });
    connect(vectorTolerance_, &QLineEdit::textEdited, this,
            [this] { fieldEdited(vectorTolerance_, &workflows::SettingsDialog::setVectorTolerance); });
    auto* text = new QWidget;
    vectorText_ = addOptions("OptionVectorText", {"除く", "残す"}, {}, &logic_.fields.vectorLeaveOutText, text);
    // addOptions put its row layout on this widget; zero margins line the buttons up with the
    // row's label.
    text->layout()->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    rows->addLayout(row({label("最短の線"), vectorShortest_, label("スキャンのピクセル（これより短い線は除く）")}));
    rows->addLayout(row({label("当てはめの許容差　線幅の"), vectorTolerance_, label("倍")}));
    rows->addLayout(row({label("文字らしい印を"), text}));
    return frame("ベクトル化", rows);
}

// After a refused Save: the field the message named.
void Form2::focusFieldInError()
{
    // Missing numbers are checked before vector ranges. The returned index is used directly into
    // text_; for the vector fields, 0 means shortest and anything else means tolerance.
    if (const int field = logic_.firstFieldWithoutNumber(); field >= 0)
        text_[field]->setFocus();
    else if (const int vectorField = logic_.firstVectorFieldOutOfRange(); vectorField >= 0)
        (vectorField == 0 ? vectorShortest_ : vectorTolerance_)->setFocus();
}

QWidget* Form2::buildColours()
{
    auto* box = new QGroupBox(QString::fromUtf8("使用線色"));
    auto* rows = new QGridLayout(box);
    auto* elements = new QWidget;
    auto* markers = new QWidget;
    option_[0] = addOptions("Option1", colourCaptions, colourTexts, &logic_.fields.option1, elements);
    option_[1] = addOptions("Option2", colourCaptions, colourTexts, &logic_.fields.option2, markers);
    rows->addWidget(label("描画要素"), 0, 0);
    rows->addWidget(elements, 0, 1);
    rows->addWidget(label("仮点"), 1, 0);
    rows->addWidget(markers, 1, 1);
    return box;
}

// The form of the exported file: the program's own, or DXF R12 for strict readers.
QWidget* Form2::buildDxfForm()
{
    auto* box = new QGroupBox(QString::fromUtf8("DXF形式"));
    dxfForm_ = addOptions("OptionDxf", {"従来形式", "標準形式 (R12)"}, {}, &logic_.fields.dxfForm, box);
    return box;
}

// An option group laid out in a row; a click selects its index in the field.
QButtonGroup* Form2::addOptions(const char* name, const QStringList& captions, const QList<QColor>& colours, int* field,
                                QWidget* parent)
{
    auto* group = new QButtonGroup(this);
    // The layout is installed on parent, so parent must not already have one.
    auto* layout = new QHBoxLayout(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i], parent);
        option->setObjectName(QString("%1_%2").arg(name).arg(i));
        if (i < colours.size()) {
            QPalette palette = option->palette();
            palette.setColor(QPalette::WindowText, colours[i]);
            option->setPalette(palette);
        }
        group->addButton(option, i);
        layout->addWidget(option);
    }
    layout->addStretch();
    // field points into logic_.fields, which lives as long as this dialog and therefore as long as
    // the group.
    connect(group, &QButtonGroup::idClicked, this, [field](int id) { *field = id; });
    return group;
}

void Form2::fieldEdited(QLineEdit* edit, void (workflows::SettingsDialog::*set)(const QString&))
{
    (logic_.*set)(edit->text());
    showFields();
}

// A check a second after the last change starts its timer once.
void Form2::armTimers()
{
    // A running timer is left alone, so further edits do not push its timeout back.
    if (logic_.timer1On && !timer1_->isActive())
        timer1_->start();
    if (logic_.timer2On && !timer2_->isActive())
        timer2_->start();
}

void Form2::showFields()
{
    const QString* texts[7] = {&logic_.fields.text1, &logic_.fields.text2, &logic_.fields.text3, &logic_.fields.text4,
                               &logic_.fields.text5, &logic_.fields.text6, &logic_.fields.text7};
    for (int i = 0; i < 7; ++i) {
        // Comparing first avoids setText on an unchanged field, which would move the cursor and
        // drop the selection while typing.
        if (text_[i]->text() != *texts[i])
            text_[i]->setText(*texts[i]);
    }
    if (snapAperture_->text() != logic_.fields.snapAperture)
        snapAperture_->setText(logic_.fields.snapAperture);
    const int selected[4] = {logic_.fields.option1, logic_.fields.option2, logic_.fields.option3,
                             logic_.fields.option4};
    for (int g = 0; g < 4; ++g)
        showSelection(option_[g], selected[g]);
    showSelection(dxfForm_, logic_.fields.dxfForm);
    if (vectorShortest_->text() != logic_.fields.vectorShortest)
        vectorShortest_->setText(logic_.fields.vectorShortest);
    if (vectorTolerance_->text() != logic_.fields.vectorTolerance)
        vectorTolerance_->setText(logic_.fields.vectorTolerance);
    showSelection(vectorText_, logic_.fields.vectorLeaveOutText);
    armTimers();
}

void Form2::showModal()
{
    // Later openings skip loading and show the values already held in memory.
    if (!logic_.loaded()) {
        logic_.load();
        showFields();
    }
    // show() returns at once; unlike exec(), the caller is not blocked while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void Form2::setText1FromProbe(const QString& text)
{
    // Loading before setting means a later showModal, finding the store loaded, will not overwrite
    // the probed value.
    if (!logic_.loaded())
        logic_.load();
    logic_.setText1(text);
    showFields();
}

// The close box (and Escape): the values that count at once are kept in
// memory, nothing is stored, and the next opening reads the store again.
void Form2::reject()
{
    // Stopping the timers means no check fires on a closed dialog.
    logic_.closeBox();
    timer1_->stop();
    timer2_->stop();
    QDialog::reject();
}
