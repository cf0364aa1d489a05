#pragma once

#include <QMainWindow>

class QAction;

// The main window: menu, and (as the program grows) toolbar, view, status
// bar and the commands behind them.
class Form5 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form5(QWidget* parent = nullptr);

private:
    void buildMenu();
    QAction* addCommand(QMenu* menu, const QString& caption, const QString& name);
};
