/*
 * A dock widget that shows the trace's control points and their fit, read through a reference to
 * the trace. `refresh` rebuilds every row and the summary from that trace. Edits, selection,
 * buttons and the model combo only call the `actions_` callbacks, and the table then refreshes
 * again so it shows whatever the trace now holds. While a refresh is filling the table, `filling_`
 * and signal blockers keep its own changes from coming back as edits or selections. Combo index 0
 * means choose by point count; index i means `FitModel` i - 1.
 */
#include "controlPointTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "interaction/traceSession.h"
#include "text/typedNumber.h"

namespace {

// Same order as the header labels; `Columns` is their count.
enum Column { Number, PictureX, PictureY, DrawingX, DrawingY, Check, Residual, ResidualPixels, LeftOut, Columns };

// Fixed decimals, e.g. (1.23456, 2) gives "1.23".
QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// A right-aligned cell whose editable flag is removed, so only the drawing coordinates and the
// check box can be changed.
QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

ControlPointTable::ControlPointTable(const trace::Trace& trace, QWidget* parent)
    : QDockWidget(QStringLiteral("基準点"), parent), trace_(trace)
{
    setObjectName("controlPointDock");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("変換："), body));
    model_ = new QComboBox(body);
    model_->setObjectName("controlModel");
    model_->addItems({QStringLiteral("点の数で選ぶ"), QStringLiteral("相似変換（２点）"),
                      QStringLiteral("アフィン変換（３点）"), QStringLiteral("射影変換（４点）")});
    top->addWidget(model_, 1);
    layout->addLayout(top);

    table_ = new QTableWidget(0, Columns, body);
    table_->setObjectName("controlPointTable");
    table_->setHorizontalHeaderLabels({QStringLiteral("点"), QStringLiteral("イメージX"), QStringLiteral("イメージY"),
                                       QStringLiteral("図面X"), QStringLiteral("図面Y"), QStringLiteral("検査点"),
                                       QStringLiteral("残差"), QStringLiteral("残差(画素)"),
                                       QStringLiteral("除外時誤差")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);

    summary_ = new QLabel(body);
    summary_->setObjectName("controlPointSummary");
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* buttons = new QHBoxLayout;
    placeAgain_ = new QPushButton(QStringLiteral("置き直す"), body);
    remove_ = new QPushButton(QStringLiteral("削除"), body);
    auto* finish = new QPushButton(QStringLiteral("校正を終える"), body);
    finish->setObjectName("finishControlPoints");
    for (QPushButton* b : {placeAgain_, remove_, finish})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    setWidget(body);

    // `activated` fires only on the person's choice, not on `refresh`'s `setCurrentIndex`. Index 0
    // passes no model; index 2 passes `FitModel` 1.
    connect(model_, &QComboBox::activated, this, [this](int index) {
        if (actions_.chooseModel)
            actions_.chooseModel(index == 0 ? std::nullopt
                                            : std::optional(static_cast<geometry::FitModel>(index - 1)));
    });
    connect(table_, &QTableWidget::cellChanged, this, &ControlPointTable::cellEdited);
    // Place-again and remove work only with a selected row. The selection callback gets -1 for
    // none and is skipped while `filling_`.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto row = selectedRow();
        placeAgain_->setEnabled(row.has_value());
        remove_->setEnabled(row.has_value());
        if (actions_.select && !filling_)
            actions_.select(row ? static_cast<int>(*row) : -1);
    });
    connect(placeAgain_, &QPushButton::clicked, this, [this] {
        if (const auto row = selectedRow(); row && actions_.placeAgain)
            actions_.placeAgain(*row);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (const auto row = selectedRow(); row && actions_.remove)
            actions_.remove(*row);
    });
    connect(finish, &QPushButton::clicked, this, [this] {
        if (actions_.finish)
            actions_.finish();
    });
    refresh();
}

std::optional<std::size_t> ControlPointTable::selectedRow() const
{
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(items.front()->row());
}

void ControlPointTable::refresh()
{
    filling_ = true;
    const QSignalBlocker quiet(table_);
    // The selection is read before rows are rebuilt and restored only if still in range. E.g. row
    // 4 selected while the points drop to three leaves no selection.
    const int selected = selectedRow() ? static_cast<int>(*selectedRow()) : -1;
    table_->setRowCount(static_cast<int>(trace_.controlPoints.size()));
    for (int row = 0; row < table_->rowCount(); ++row)
        fillRow(row);
    if (selected >= 0 && selected < table_->rowCount())
        table_->selectRow(selected);
    const QSignalBlocker quietModel(model_);
    // E.g. a stored model 0 shows index 1, and no model shows index 0.
    model_->setCurrentIndex(trace_.controlModel ? static_cast<int>(*trace_.controlModel) + 1 : 0);
    QString text;
    // Pixels are reported in scan pixels when a scale is set, otherwise as kept.
    const double scale = pixelScale_ ? pixelScale_() : 1;
    if (const geometry::ControlPointFit* map = trace_.drawingMap()) {
        // The worst point is numbered from 1 in the text, as in the table's first column.
        text = QString::fromStdString(trace::controlModelName(map->model)) +
               QStringLiteral("：残差 RMS %1（%2 画素）").arg(number(map->rms, 4), number(map->rmsPixels * scale, 2));
        if (map->worstIsLarge)
            text += QStringLiteral("\n点 %1 の残差が大きすぎます。位置か座標を確かめてください。").arg(map->worst + 1);
    } else if (trace_.controlFit) {
        // When there is no map but a fit is stored, that fit must hold a `FitRefusal`, since
        // `std::get` throws otherwise.
        text = QString::fromStdString(std::get<geometry::FitRefusal>(*trace_.controlFit).message);
    } else {
        text = QStringLiteral("イメージ上の点をクリックして、その図面座標を入力します。");
    }
    summary_->setText(text);
    // Set here because the blocked table emitted no selection change during the rebuild.
    placeAgain_->setEnabled(selectedRow().has_value());
    remove_->setEnabled(selectedRow().has_value());
    filling_ = false;
}

void ControlPointTable::fillRow(int row)
{
    const auto i = static_cast<std::size_t>(row);
    const geometry::ControlPoint& p = trace_.controlPoints[i];
    const double scale = pixelScale_ ? pixelScale_() : 1;
    table_->setItem(row, Number, readOnly(QString::number(row + 1)));
    table_->setItem(row, PictureX, readOnly(number(p.picture.x * scale, 2)));
    table_->setItem(row, PictureY, readOnly(number(p.picture.y * scale, 2)));
    for (const auto& [column, value] : {std::pair{DrawingX, p.drawing.x}, std::pair{DrawingY, p.drawing.y}}) {
        // Twelve significant digits, so a typed coordinate reads back without visible rounding.
        auto* item = new QTableWidgetItem(QString::number(value, 'g', 12));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, column, item);
    }
    auto* check = new QTableWidgetItem;
    // No editable flag: only the check state changes, which `cellEdited` treats as a check-point
    // toggle.
    check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    check->setCheckState(p.checkPoint ? Qt::Checked : Qt::Unchecked);
    table_->setItem(row, Check, check);
    const geometry::ControlPointFit* map = trace_.drawingMap();
    // The fit's residuals are indexed like the trace's control points, one per row.
    const geometry::PointResidual* r = map ? &map->points[i] : nullptr;
    table_->setItem(row, Residual, readOnly(r ? number(r->residual, 4) : QString()));
    table_->setItem(row, ResidualPixels, readOnly(r ? number(r->residualPixels * scale, 2) : QString()));
    table_->setItem(row, LeftOut, readOnly(r && r->leaveOneOut ? number(*r->leaveOneOut, 4) : QString()));
    // Only the single worst point, when flagged as too large, is tinted pink across every column;
    // all other rows get the default brush.
    const bool worst = map && map->worstIsLarge && map->worst == i;
    for (int column = 0; column < Columns; ++column)
        if (QTableWidgetItem* item = table_->item(row, column))
            item->setBackground(worst ? QColor(255, 200, 200) : QBrush());
}

// A typed coordinate that is no number puts the old one back.
void ControlPointTable::cellEdited(int row, int column)
{
    const auto i = static_cast<std::size_t>(row);
    // Ignores the table's own writes during a refresh and rows the trace no longer has.
    if (filling_ || i >= trace_.controlPoints.size())
        return;
    if (column == Check) {
        if (actions_.checkPoint)
            actions_.checkPoint(i, table_->item(row, column)->checkState() == Qt::Checked);
        // Refreshing shows the trace's state, so the box reverts if the callback did not change
        // it.
        refresh();
        return;
    }
    if (column != DrawingX && column != DrawingY)
        return;
    const auto typed = text::typedNumber(table_->item(row, column)->text().trimmed().toStdString());
    geometry::Point drawing = trace_.controlPoints[i].drawing;
    // Only the edited axis takes the typed value; the other keeps the trace's. Text that is no
    // number, or a missing callback, changes nothing, and the refresh restores the old text.
    if (typed && actions_.retype) {
        (column == DrawingX ? drawing.x : drawing.y) = *typed;
        actions_.retype(i, drawing);
    }
    refresh();
}
