#pragma once

#include <QDockWidget>
#include <functional>
#include <optional>

#include "document/trace.h"
#include "geometry/controlPointFit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The control points of the calibration beside the picture: where each was
// clicked, the drawing coordinates typed for it, whether it is a check
// point, and how far the fitted map misses it (in real-world units and in
// picture pixels, and when the others are fitted without it). A row chooses
// its point on the picture; the typed coordinates and the check box are
// edited in place; the model is chosen above the table.
class ControlPointTable : public QDockWidget {
    Q_OBJECT
public:
    ControlPointTable(const trace::Trace& trace, QWidget* parent);

    // Shows the trace's points and fit as they are now.
    void refresh();

    // What the person does in the table, handed to the trace session.
    struct Actions {
        std::function<void(std::size_t, geometry::Point)> retype;
        std::function<void(std::size_t, bool)> checkPoint;
        std::function<void(std::size_t)> remove;
        std::function<void(std::size_t)> placeAgain;
        std::function<void(std::optional<geometry::FitModel>)> chooseModel;
        std::function<void(int)> select;  // -1: none
        std::function<void()> finish;
    };
    void setActions(Actions actions) { actions_ = std::move(actions); }
    // Pixels of the scan a point's place counts in, per pixel of the picture
    // as fitted at zoom 1, in which the points are kept; 1 until told.
    void setPixelScale(std::function<double()> scale) { pixelScale_ = std::move(scale); }

private:
    void cellEdited(int row, int column);
    std::optional<std::size_t> selectedRow() const;
    void fillRow(int row);

    const trace::Trace& trace_;
    Actions actions_;
    std::function<double()> pixelScale_;
    QComboBox* model_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* placeAgain_ = nullptr;
    QPushButton* remove_ = nullptr;
    bool filling_ = false;
};
