/*
 * Keeps the settings dialog's logic apart from its widgets. load copies the stored settings into
 * text and option fields, and each setter applies the checks that run at once as a field changes;
 * Text5 and Text6 are checked later by the timer handlers. save validates every text field first
 * and writes nothing unless all pass, then writes each value through Settings and reads them back.
 * closeBox instead runs any pending timer check and sets some values in memory only.
 * text1UpperBound, set by load and raised when the probe's maximum zoom is typed, bounds Text1 in
 * every later check.
 */
#include "workflows/settingsDialog.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "dxf/numberText.h"
#include "text/typedNumber.h"

namespace workflows {

namespace keys = trace::keys;
using trace::defaultLine;
using trace::defaultSnapAperture;
using trace::DxfForm;
using trace::highestSnapAperture;
using trace::highestVectorShortest;
using trace::highestVectorTolerance;
using trace::lowestSnapAperture;
using trace::lowestVectorShortest;
using trace::lowestVectorTolerance;
using trace::roundedInteger;
using trace::singlePrecision;

namespace {

// valueOf reads the number a text begins with and is what fields are clamped and stored by, while
// typedNumber decides whether a field counts as a number at all.
double valueOf(const QString& text) { return ::text::leadingNumber(text.toStdString()); }

QString textOf(double value) { return QString::fromStdString(dxf::numberText(value)); }

// Percent fields hold 0 .. 100.
QString percentChecked(const QString& text)
{
    const double value = valueOf(text);
    // Out of range is replaced ("150" becomes "100", "-5" becomes "0"); a value in range keeps its
    // typed text, so "12.50" stays "12.50".
    if (value > 100)
        return "100";
    if (value < 0)
        return "0";
    return text;
}

std::optional<double> typedWithin(const QString& text, double lowest, double highest)
{
    const auto value = ::text::typedNumber(text.toStdString());
    // The negated test also refuses NaN, since every comparison with NaN is false.
    if (!value || !(*value >= lowest && *value <= highest))
        return std::nullopt;
    return value;
}

}  // namespace

SettingsDialog::SettingsDialog(Settings& settings, ports::MessagePort& messages)
    : settings_(settings), messages_(messages)
{ }

void SettingsDialog::load()
{
    // setText5 and setText6 below switch these timers on again, so the loaded values also get
    // their delayed checks.
    timer1On = false;
    timer2On = false;
    // The bound is set before setText1 so that the loaded value is held to it.
    text1UpperBound = settings_.storedLimit();
    setText1(textOf(text1UpperBound));
    settings_.readForDialog();
    // rad and offset are stored as fractions and shown as percent: 0.2 shows as "20".
    setText2(textOf(settings_.rad * 100));
    setText3(textOf(settings_.offset * 100));
    // line is held in single precision, but shown as written: a Save without
    // edits then stores the same text (the single of 99999999 is 1E+08).
    setText4(textOf(settings_.storedLine()));
    setText5(textOf(settings_.c_Area));
    setText6(textOf(settings_.pixel));
    setText7(textOf(settings_.logTiming));
    setSnapAperture(textOf(settings_.snapAperture));
    setVectorShortest(textOf(settings_.vectorShortest));
    setVectorTolerance(textOf(settings_.vectorTolerance));
    // The field is the inverse of the stored flag: 0 means text-like marks are left out.
    fields.vectorLeaveOutText = settings_.vectorLeaveOutText ? 0 : 1;
    // A stored index outside the group's buttons gives -1, no button selected, and save then
    // leaves that setting unwritten.
    auto optionOf = [](int index, int count) { return index >= 0 && index < count ? index : -1; };
    fields.option1 = optionOf(settings_.graph, 7);
    fields.option2 = optionOf(settings_.pnt, 7);
    fields.option3 = optionOf(settings_.autoturn, 2);
    fields.option4 = optionOf(settings_.harftone, 2);
    fields.dxfForm = static_cast<int>(settings_.storedDxfForm());
    loaded_ = true;
}

// A value equal to the maximum zoom in memory is what the zoom probe reports:
// it becomes the new upper bound. Anything else is held to 1 .. upper bound;
// so is everything while no maximum zoom has been read (0 must not become the
// bound).
void SettingsDialog::setText1(const QString& text)
{
    const double value = valueOf(text);
    fields.text1 = text;
    // Not a number yet: left as typed, Save names the field.
    if (!::text::typedNumber(text.toStdString()))
        return;
    // For example, with maxZoom 12 and bound 8, typing "12" raises the bound to 12, "10" becomes
    // "8" and "0.5" becomes "1". While maxZoom is below 1, no value raises the bound.
    if (value != settings_.maxZoom || settings_.maxZoom < 1) {
        if (value > text1UpperBound)
            fields.text1 = textOf(text1UpperBound);
        else if (value < 1)
            fields.text1 = "1";
    } else {
        // The accepted maximum is also rewritten in textOf's form.
        fields.text1 = textOf(value);
        text1UpperBound = static_cast<int>(value);
    }
}

void SettingsDialog::setText2(const QString& text) { fields.text2 = percentChecked(text); }

void SettingsDialog::setText3(const QString& text) { fields.text3 = percentChecked(text); }

void SettingsDialog::setText4(const QString& text) { fields.text4 = text; }

void SettingsDialog::setText5(const QString& text)
{
    fields.text5 = text;
    timer1On = true;
}

void SettingsDialog::setText6(const QString& text)
{
    fields.text6 = text;
    timer2On = true;
}

void SettingsDialog::setText7(const QString& text) { fields.text7 = text; }

void SettingsDialog::setSnapAperture(const QString& text) { fields.snapAperture = text; }

// Checked only on Save, like the snap's aperture.
void SettingsDialog::setVectorShortest(const QString& text) { fields.vectorShortest = text; }

void SettingsDialog::setVectorTolerance(const QString& text) { fields.vectorTolerance = text; }

void SettingsDialog::timer1Fired()
{
    const double value = valueOf(fields.text5);
    // Text5 is held to 5..50: "3" becomes "5" and "80" becomes "50"; a value in range keeps its
    // typed text.
    if (value > 50)
        fields.text5 = "50";
    else if (value < 5)
        fields.text5 = "5";
    timer1On = false;
}

void SettingsDialog::timer2Fired()
{
    QString text = fields.text6;
    // Leading zeros are stripped but one character is always left: "0800" becomes "800", "000"
    // becomes "0". The count of tries bounds the loop by the original length.
    for (qsizetype tries = text.size(); tries > 0 && text.size() > 1 && text.startsWith('0'); --tries)
        text.remove(0, 1);
    const double value = valueOf(text);
    // Then held to 500..2000, so "0" becomes "500".
    if (value > 2000)
        text = "2000";
    else if (value < 500)
        text = "500";
    fields.text6 = text;
    timer2On = false;
}

int SettingsDialog::firstFieldWithoutNumber() const
{
    // The order matches fieldNames in save: index 0 is Text1.
    const QString* texts[] = {&fields.text1, &fields.text2, &fields.text3, &fields.text4,
                              &fields.text5, &fields.text6, &fields.text7};
    for (int i = 0; i < 7; ++i) {
        if (!text::typedNumber(texts[i]->toStdString()))
            return i;
    }
    return -1;
}

int SettingsDialog::firstVectorFieldOutOfRange() const
{
    if (!typedWithin(fields.vectorShortest, lowestVectorShortest, highestVectorShortest))
        return 0;
    if (!typedWithin(fields.vectorTolerance, lowestVectorTolerance, highestVectorTolerance))
        return 1;
    return -1;
}

bool SettingsDialog::save()
{
    static const char* const fieldNames[] = {"最高倍率",       "半径許容範囲",       "中心誤差",    "線分置換条件",
                                             "要素の認識距離", "イメージ解像度設定", "ログ書き出し"};
    // Both checks run before any write, so a refused Save leaves every stored setting as it was.
    if (const int field = firstFieldWithoutNumber(); field >= 0) {
        messages_.showMessage(std::string("「") + fieldNames[field] + "」の値が数値ではありません。\r\n"
                                                                     "数値を入力してから保存してください。",
                              "設定エラー", ports::Buttons::Ok);
        return false;
    }
    if (const int field = firstVectorFieldOutOfRange(); field >= 0) {
        const std::string range[] = {textOf(lowestVectorShortest).toStdString() + " から " +
                                         textOf(highestVectorShortest).toStdString() + " ピクセルまで",
                                     textOf(lowestVectorTolerance).toStdString() + " から " +
                                         textOf(highestVectorTolerance).toStdString() + " 倍まで"};
        const char* const names[] = {"最短の線", "当てはめの許容差"};
        messages_.showMessage(std::string("「") + names[field] + "」は " + range[field] +
                                  "の数値で入力してください。\r\n設定は保存されていません。",
                              "設定エラー", ports::Buttons::Ok);
        return false;
    }
    // The value goes back through setText1, so it ends as 15 unless 15 exceeds text1UpperBound and
    // differs from maxZoom; in that case it ends as the bound.
    if (valueOf(fields.text1) > 15)
        setText1("15");
    settings_.writeLimit(valueOf(fields.text1));
    settings_.writeNumber(keys::line, valueOf(fields.text4));
    settings_.writeNumber(keys::pixel, valueOf(fields.text6));
    // Percent back to a fraction, the inverse of load: "20" is stored as 0.2.
    settings_.writeNumber(keys::rad, valueOf(fields.text2) / 100);
    settings_.writeNumber(keys::logTiming, valueOf(fields.text7));
    settings_.writeNumber(keys::c_Area, valueOf(fields.text5));
    settings_.writeNumber(keys::offset, valueOf(fields.text3) / 100);
    if (fields.option3 >= 0)
        settings_.writeNumber(keys::autoturn, fields.option3);

    // The old value is read before the write, so the message shows only when the smoothing really
    // changes.
    const int oldHarftone = settings_.storedHarftone();
    if (fields.option4 >= 0) {
        settings_.writeNumber(keys::harftone, fields.option4);
        if (fields.option4 != oldHarftone)
            messages_.showMessage("次回に画像を読み込むときから適用されます", "描画方法変更", ports::Buttons::Ok);
    }

    saveSnapAperture();
    saveVectorising();
    // lim is always stored as "0", whatever initialValues or closeBox left in memory.
    settings_.writeText(keys::lim, "0");
    if (fields.option1 >= 0)
        settings_.writeNumber(keys::graph, fields.option1);
    if (fields.option2 >= 0)
        settings_.writeNumber(keys::pnt, fields.option2);
    if (fields.dxfForm >= 0)
        settings_.writeDxfForm(static_cast<DxfForm>(fields.dxfForm));

    // Read back so the values in memory match what was just written.
    settings_.readAfterSave();
    return true;
}

// Checked only here, so that typing "15" does not stop at "2" on the way.
void SettingsDialog::saveSnapAperture()
{
    // Clamping first keeps roundedInteger's input within its range; the default is used only when
    // it still returns nothing.
    const double typed = std::clamp(valueOf(fields.snapAperture), static_cast<double>(lowestSnapAperture),
                                    static_cast<double>(highestSnapAperture));
    fields.snapAperture =
        textOf(roundedInteger(typed, lowestSnapAperture, highestSnapAperture).value_or(defaultSnapAperture));
    settings_.writeText(keys::snapAperture, fields.snapAperture);
}

// Within their ranges: save() has checked them.
void SettingsDialog::saveVectorising()
{
    // Only called from save after firstVectorFieldOutOfRange returned -1, which is what makes
    // these dereferences hold.
    const double shortest = *typedWithin(fields.vectorShortest, lowestVectorShortest, highestVectorShortest);
    // The shortest stroke is stored rounded to whole pixels; the tolerance keeps its real value.
    fields.vectorShortest = textOf(*roundedInteger(shortest, lowestVectorShortest, highestVectorShortest));
    settings_.writeText(keys::vectorShortest, fields.vectorShortest);
    fields.vectorTolerance =
        textOf(*typedWithin(fields.vectorTolerance, lowestVectorTolerance, highestVectorTolerance));
    settings_.writeText(keys::vectorTolerance, fields.vectorTolerance);
    if (fields.vectorLeaveOutText >= 0)
        settings_.writeVectorLeaveOutText(fields.vectorLeaveOutText == 0);
}

bool SettingsDialog::recalculate()
{
    const ports::Answer answer = messages_.showMessage("　倍率計算を実行すると現在読み込まれている\r\n画像は破棄され、"
                                                       "画像の再読込が必要です。\r\n\r\nよろしいですか？",
                                                       "確認", ports::Buttons::OkCancel);
    if (answer != ports::Answer::Ok)
        return false;
    // Only the flag is set here; the picture is not discarded by this method.
    settings_.needCalc = true;
    return true;
}

void SettingsDialog::initialValues()
{
    // These go through the setters, so Text1 is held to the bound and Text5 and Text6 switch their
    // timers on. lim alone changes in memory at once.
    setText1("3");
    setText3("50");
    setText2("20");
    setText4("1000");
    settings_.lim = 0;
    setText5("30");
    setText6("1200");
    setText7("50");
    setSnapAperture(textOf(defaultSnapAperture));
    setVectorShortest(textOf(trace::defaultVectorShortest));
    setVectorTolerance(textOf(trace::defaultVectorTolerance));
    fields.vectorLeaveOutText = 0;
    fields.option1 = 0;
    fields.option2 = 0;
    fields.option3 = 0;
    fields.option4 = 0;
    fields.dxfForm = static_cast<int>(DxfForm::Exact);
}

// The pending checks run first, as if their timers had fired: a "0" in Text6
// must not become the pixel count.
void SettingsDialog::closeBox()
{
    if (timer1On)
        timer1Fired();
    if (timer2On)
        timer2Fired();
    // These go to memory only; the stored settings keep their values until a later Save.
    settings_.rad = valueOf(fields.text2) / 100;
    settings_.offset = valueOf(fields.text3) / 100;
    // A line value that singlePrecision cannot give falls back to defaultLine.
    settings_.line = singlePrecision(valueOf(fields.text4)).value_or(defaultLine);
    settings_.lim = 0;
    // The pixel count is rounded to a positive int; a value that cannot be rounded keeps the
    // previous count.
    settings_.pixel =
        roundedInteger(valueOf(fields.text6), 1, std::numeric_limits<int>::max()).value_or(settings_.pixel);
    // The next opening therefore reloads the fields from the settings.
    loaded_ = false;
}

}  // namespace workflows
