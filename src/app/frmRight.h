#pragma once

#include <QDialog>

// The about box: the program's name, version and what it is for.
class frmRight : public QDialog {
    Q_OBJECT
public:
    explicit frmRight(QWidget* parent);
};
