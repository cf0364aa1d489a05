/*
 * Keeps the program's settings as text in a QSettings store and reads each one back as a checked
 * real, integer or boolean, falling back to a default when the text is missing, malformed or out
 * of range. Every numeric read goes through parseNumber, and the integer and bounded reads add a
 * range check on top. The refresh functions copy these values into the public in-memory fields,
 * and conversionSettings hands a subset of those fields to the conversion. The recent files sit
 * under numbered keys, newest at 1, and the whole list is rewritten on each change.
 */
#include "trace/settings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "dxf/numberText.h"

namespace trace {

namespace {

// Used as the range -anyInt..anyInt for values without a narrower one, so roundedInteger then
// rejects only results that do not fit an int, INT_MIN included.
constexpr int anyInt = std::numeric_limits<int>::max();

// The whole text as a number; none when any of it is not.
std::optional<double> parseNumber(const QString& text)
{
    // std::from_chars accepts neither leading blanks nor a '+', so both are stripped first: " +2.5
    // " parses as 2.5. It always reads '.' as the decimal point, whatever the locale.
    const std::string bytes = text.trimmed().toStdString();
    std::string_view digits(bytes);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text fails the end check ("2.5x"), an empty text fails the parse, and "inf" or
    // "nan" parse but fail isfinite.
    if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> roundedInteger(double value, int lowest, int highest)
{
    // In the default rounding mode nearbyint rounds halves to even, so 2.5 gives 2 and 3.5 gives
    // 4. The negated test also rejects NaN, and the range is checked before the cast so the cast
    // cannot overflow.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= lowest && rounded <= highest))
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<float> singlePrecision(double value)
{
    // The negated test rejects NaN and infinities as well as finite values beyond the float range,
    // such as 1e39.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

std::unique_ptr<QSettings> Settings::openUserStore()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Quorlinetracker");
}

Settings::Settings(QSettings& store, QString defaultFolder)
    : store_(store), defaultFolder_(std::move(defaultFolder)) { }

double Settings::readReal(const char* key, double fallback) const
{
    const QVariant value = store_.value(key);
    // A key that is absent gives an invalid QVariant.
    if (!value.isValid())
        return fallback;
    return parseNumber(value.toString()).value_or(fallback);
}

// A real outside lowest..highest counts as not there.
double Settings::readRealWithin(const char* key, double fallback, double lowest, double highest) const
{
    const double value = readReal(key, fallback);
    // A stored vector tolerance of 3 lies outside 0.05..2, so the default 0.25 is used instead.
    return value >= lowest && value <= highest ? value : fallback;
}

// Integers are read by rounding half to even; values outside lowest..highest
// count as not there.
int Settings::readInteger(const char* key, int fallback, int lowest, int highest) const
{
    return roundedInteger(readReal(key, fallback), lowest, highest).value_or(fallback);
}

bool Settings::readBoolean(const char* key, bool fallback) const
{
    // A missing key gives an empty text and so the fallback; " TRUE " and "true" both read as
    // true.
    const QString text = store_.value(key).toString().trimmed();
    if (text.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

void Settings::writeNumber(const char* key, double value)
{
    store_.setValue(key, QString::fromStdString(dxf::numberText(value)));
}

void Settings::writeText(const char* key, const QString& value) { store_.setValue(key, value); }

void Settings::readConversion()
{
    offset = readReal(keys::offset, 0.5);
    rad = readReal(keys::rad, 0.2);
    // storedLine only returns values within the float range, so this narrowing cannot overflow.
    line = static_cast<float>(storedLine());
    // The range is exactly that of int16, so the cast keeps the value unchanged.
    lim = static_cast<std::int16_t>(readInteger(keys::lim, 0, -32768, 32767));
    autoturn = readInteger(keys::autoturn, 1, -anyInt, anyInt);
    harftone = readInteger(keys::harftone, 0, -anyInt, anyInt);
}

void Settings::readAtStartUp()
{
    readForDialog();
    needCalc = readBoolean(keys::needCalc, true);
    // The range 0..3 limits the cast to those four enumerator values.
    traceMode = static_cast<TraceMode>(readInteger(keys::mode, 0, 0, 3));
    rasterSnap = readBoolean(keys::rasterSnap, false);
}

void Settings::readForNewTrace() { readConversion(); }

void Settings::readForDialog()
{
    readConversion();
    c_Area = readInteger(keys::c_Area, 30, -anyInt, anyInt);
    logTiming = readInteger(keys::logTiming, 50, 0, anyInt);
    pixel = readInteger(keys::pixel, 1200, 1, anyInt);
    graph = readInteger(keys::graph, 0, 0, 6);
    pnt = readInteger(keys::pnt, 0, 0, 6);
    snapAperture = readInteger(keys::snapAperture, defaultSnapAperture, lowestSnapAperture, highestSnapAperture);
    vectorShortest =
        readInteger(keys::vectorShortest, defaultVectorShortest, lowestVectorShortest, highestVectorShortest);
    vectorTolerance =
        readRealWithin(keys::vectorTolerance, defaultVectorTolerance, lowestVectorTolerance, highestVectorTolerance);
    vectorLeaveOutText = readBoolean(keys::vectorLeaveOutText, true);
}

void Settings::readMaxZoom() { maxZoom = static_cast<std::int16_t>(storedLimit()); }

// The snap distance has always been read back after Save rounded up to the
// next ten plus five (a stored 30 gives 35), from the value as written.
void Settings::readAfterSave()
{
    readForDialog();
    // Traced through the arithmetic, a stored 30 gives (3 + 0.5) * 10 = 35 and a stored 34 gives
    // 39, each then rounded half to even.
    const auto snapDistance = [](double stored) { return roundedInteger((stored / 10 + 0.5) * 10, -anyInt, anyInt); };
    // A stored value whose result does not fit an int falls back to 35, the result for the default
    // 30.
    c_Area = snapDistance(readReal(keys::c_Area, 30)).value_or(*snapDistance(30));
    readMaxZoom();
}

int Settings::storedLimit() const { return readInteger(keys::limit, 6, 1, 32767); }

int Settings::storedHarftone() const { return readInteger(keys::harftone, 0, -anyInt, anyInt); }

double Settings::storedLine() const
{
    const double value = readReal(keys::line, defaultLine);
    // The value is returned unnarrowed as written; the check only makes sure it fits a float.
    return singlePrecision(value) ? value : defaultLine;
}

conversion::ConversionSettings Settings::conversionSettings() const
{
    conversion::ConversionSettings settings;
    settings.rad = rad;
    settings.offset = offset;
    settings.line = line;
    settings.lim = lim;
    settings.graph = graph;
    return settings;
}

void Settings::writeLimit(double value) { writeNumber(keys::limit, value); }

void Settings::writeNeedCalc(bool value) { writeText(keys::needCalc, value ? "True" : "False"); }

void Settings::writeMode(TraceMode mode) { writeNumber(keys::mode, static_cast<int>(mode)); }

void Settings::writeRasterSnap(bool on) { writeText(keys::rasterSnap, on ? "True" : "False"); }

void Settings::writeVectorLeaveOutText(bool on) { writeText(keys::vectorLeaveOutText, on ? "True" : "False"); }

WindowPlacement Settings::readWindowPlacement() const
{
    return {readReal(keys::xPosition, 1000), readReal(keys::yPosition, 1000),
            readReal(keys::width, 11500), readReal(keys::height, 8000)};
}

void Settings::writeWindowPlacement(const WindowPlacement& placement)
{
    writeNumber(keys::xPosition, placement.left);
    writeNumber(keys::yPosition, placement.top);
    writeNumber(keys::width, placement.width);
    writeNumber(keys::height, placement.height);
}

bool Settings::windowPositionStored() const
{
    // Only the position keys are tested; the size always has defaults.
    return store_.contains(keys::xPosition) && store_.contains(keys::yPosition);
}

// Without a stored folder, the default folder is returned with a trailing slash.
QString Settings::imageFolder() const { return store_.value(keys::imageFolder, defaultFolder_ + "/").toString(); }

void Settings::writeImageFolder(const QString& folder) { writeText(keys::imageFolder, folder); }

QString Settings::dxfFolder() const { return store_.value(keys::dxfFolder, defaultFolder_ + "/").toString(); }

void Settings::writeDxfFolder(const QString& folder) { writeText(keys::dxfFolder, folder); }

DxfForm Settings::storedDxfForm() const { return static_cast<DxfForm>(readInteger(keys::dxfForm, 0, 0, 1)); }

void Settings::writeDxfForm(DxfForm form) { writeNumber(keys::dxfForm, static_cast<int>(form)); }

QStringList Settings::recentFiles() const
{
    QStringList files;
    for (int i = 1; i <= recentFileCount; ++i) {
        const QString path = store_.value(keys::recentFile + QString::number(i)).toString();
        // Empty keys and repeats are skipped, so the list can hold fewer than eight files.
        if (!path.isEmpty() && !files.contains(path))
            files << path;
    }
    return files;
}

void Settings::writeRecentFiles(const QStringList& files)
{
    for (int i = 1; i <= recentFileCount; ++i) {
        const QString key = keys::recentFile + QString::number(i);
        if (i <= files.size())
            writeText(key.toUtf8().constData(), files.at(i - 1));
        else
            store_.remove(key);
    }
}

void Settings::rememberFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    // Prepending and cutting to eight drops the oldest file once a ninth is remembered.
    writeRecentFiles(files.mid(0, recentFileCount));
}

void Settings::forgetFile(const QString& path)
{
    QStringList files = recentFiles();
    // The remaining files move up, and the now unused last key is removed.
    files.removeAll(path);
    writeRecentFiles(files);
}

}  // namespace trace
