#pragma once

#include <QDialog>

#include "workflows/settingsDialog.h"

class QButtonGroup;
class QLineEdit;
class QTimer;

// The settings dialog: widgets over workflows::SettingsDialog, which holds the
// fields and does every check. Save only hides the dialog; the close box
// closes it, and the next opening reads the store again.
class Form2 : public QDialog {
    Q_OBJECT
public:
    Form2(trace::Settings& settings, ports::MessagePort& messages, QWidget* parent);

    // Shown modal over the main window, without blocking the caller.
    void showModal();

    // The maximum zoom found by the probe; loads the fields first when the
    // dialog has not been loaded.
    void setText1FromProbe(const QString& text);

    workflows::SettingsDialog& logic() { return logic_; }

signals:
    // "最高倍率再計算" was agreed to: the dialog is hidden.
    void recalculationAccepted();

public slots:
    void reject() override;

private:
    QWidget* buildButtons();
    QWidget* buildFrames();
    QWidget* buildColours();
    QWidget* buildDxfForm();
    QWidget* buildSnapAperture();
    QWidget* buildVectorising();
    void focusFieldInError();
    QLineEdit* addField(const char* name, bool selectOnPress);
    QButtonGroup* addOptions(const char* name, const QStringList& captions, const QList<QColor>& colours, int* field,
                             QWidget* parent);
    void fieldEdited(QLineEdit* edit, void (workflows::SettingsDialog::*set)(const QString&));
    void armTimers();
    void showFields();

    workflows::SettingsDialog logic_;
    QLineEdit* text_[7] = {};
    QLineEdit* snapAperture_ = nullptr;
    QButtonGroup* option_[4] = {};
    QButtonGroup* dxfForm_ = nullptr;
    QLineEdit* vectorShortest_ = nullptr;
    QLineEdit* vectorTolerance_ = nullptr;
    QButtonGroup* vectorText_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
};
