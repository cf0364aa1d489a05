#pragma once

#include <QString>

#include "ports/MessagePort.h"
#include "trace/settings.h"

namespace workflows {

using trace::Settings;

// The fields of the settings dialog as plain values: the widgets only show
// and edit them. An option group holds the index of its selected button, or
// -1 when none is selected.
struct SettingsDialogFields {
    QString text1;  // maximum zoom
    QString text2;  // radius tolerance, percent
    QString text3;  // centre error, percent
    QString text4;  // radius above which arcs become lines
    QString text5;  // snap distance
    QString text6;  // long side of the prepared image, pixels
    QString text7;  // presses between recovery-file writes
    int option1 = -1;  // element colour
    int option2 = -1;  // marker colour
    int option3 = -1;  // image orientation: 0 optimise, 1 keep
    int option4 = -1;  // image smoothing: 0 smooth, 1 plain
    int dxfForm = -1;  // DXF file: 0 the exact form, 1 the standard R12 form
    QString snapAperture;  // of the raster snap, picture pixels
    QString vectorShortest;  // the shortest stroke vectorised, picture pixels
    QString vectorTolerance;  // the fit's tolerance, a share of the stroke's width
    int vectorLeaveOutText = -1;  // 0 text-like marks left out, 1 kept
};

// What the settings dialog does with its fields and buttons. The checks of
// Text5 and Text6 run a second after a change: the dialog switches a timer on
// (timer1On, timer2On) and calls timer1Fired or timer2Fired when it fires.
class SettingsDialog {
public:
    SettingsDialog(Settings& settings, ports::MessagePort& messages);

    SettingsDialogFields fields;
    int text1UpperBound = 0;
    bool timer1On = false;
    bool timer2On = false;

    // True until the dialog is closed with its close box: Save only hides it,
    // and the next opening shows the fields as they were left.
    bool loaded() const { return loaded_; }

    void load();

    // A change of a field, typed or set: the checks that run at once.
    void setText1(const QString& text);
    void setText2(const QString& text);
    void setText3(const QString& text);
    void setText4(const QString& text);
    void setText5(const QString& text);
    void setText6(const QString& text);
    void setText7(const QString& text);
    void setSnapAperture(const QString& text);  // held to its range on Save
    void setVectorShortest(const QString& text);
    void setVectorTolerance(const QString& text);
    void timer1Fired();
    void timer2Fired();

    // "保存終了": false, after a message naming the field, when a field does
    // not hold a number or a vectorising field holds one beyond its range;
    // nothing is stored and the dialog stays open. Otherwise the dialog is
    // hidden afterwards.
    bool save();
    // The index (0 for Text1) of the first field without a number, or -1.
    int firstFieldWithoutNumber() const;
    // 0 for the shortest stroke, 1 for the tolerance: the first vectorising
    // field without a number within its range, or -1.
    int firstVectorFieldOutOfRange() const;
    bool recalculate();  // "最高倍率再計算": true when the person agreed
    void initialValues();  // "初期値": shown only, stored by a later Save
    void closeBox();  // closed without saving: some values in memory only

private:
    void saveSnapAperture();
    void saveVectorising();

    Settings& settings_;
    ports::MessagePort& messages_;
    bool loaded_ = false;
};

}  // namespace workflows
