/*
 * Writes the trace's elements as a DXF file, either from the window's export command or from a
 * saved trace file given on the command line. mnuOutput gets a target from chooseOutputFile, then
 * writeOutputFile passes it to writeElements with a progress callback. exportTraceFile opens the
 * trace file and uses the same writer with no callback. writeElements builds the whole text in
 * memory and hands it to trace::saveWholeFile in one call.
 */
#include "workflows/exportCommand.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>

#include "dxf/traceFile.h"
#include "text/paths.h"
#include "trace/safeSave.h"
#include "workflows/savedTrace.h"
#include "interaction/traceSession.h"

namespace workflows {

namespace {

using trace::DxfForm;
using trace::Settings;
using trace::Trace;

constexpr char dxfFilter[] = "DXFファイル (*.dxf)|*.dxf";

// The save dialog until the person picks a new file or agrees to overwrite
// one. Every choice is remembered as the next start folder at once.
std::optional<std::string> chooseOutputFile(Settings& settings, const ExportPorts& ports)
{
    // The loop repeats only when the person declines to overwrite an existing file; cancelling the
    // dialog ends it with no path.
    while (true) {
        const auto path = ports.files.saveFile(dxfFilter, settings.dxfFolder().toStdString(), "無題.dxf");
        if (!path)
            return std::nullopt;
        settings.writeDxfFolder(QString::fromStdString(text::folderOfPath(*path)));
        if (!QFile::exists(QString::fromStdString(*path)))
            return path;
        if (ports.messages.showMessage("上書きしますか？", "\r\n確認", ports::Buttons::YesNo) == ports::Answer::Yes)
            return path;
    }
}

}  // namespace

namespace {

bool writeElements(dxf::ElementRows elements, DxfForm form, const QString& path,
                   const std::function<void(int)>& beforeElement, QString& error)
{
    std::ostringstream text;
    // Any form other than Standard is written by writeDxfFile.
    if (form == DxfForm::Standard)
        dxf::writeStandardDxfFile(elements, text, beforeElement);
    else
        dxf::writeDxfFile(elements, text, beforeElement);
    // Moving the stream out takes its buffer without copying the text.
    const std::string bytes = std::move(text).str();
    return trace::saveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), error);
}

}  // namespace

bool writeOutputFile(const Trace& trace, DxfForm form, const QString& path, ports::ProgressPort& progress,
                     std::string& error)
{
    QString reason;
    const bool written =
        writeElements(trace.storedElements(), form, path, [&progress](int i) { progress.setValue(i); }, reason);
    error = reason.toStdString();
    return written;
}

bool exportTraceFile(const QString& traceFile, const QString& dxfPath, std::optional<DxfForm> form, QString& error)
{
    const std::optional<SavedTrace> saved = openTraceFile(traceFile, error);
    if (!saved)
        return false;
    // The window exports nothing before the scales are measured either.
    if (!(saved->scaleX > 0 && saved->scaleY > 0)) {
        error = QDir::toNativeSeparators(traceFile) + "\nこのトレースファイルはスケールを計測していないため、出力できません。";
        return false;
    }
    // An empty callback means no progress is shown, and a form given by the caller overrides the
    // one stored in the file.
    if (writeElements(saved->elements, form.value_or(saved->dxfForm), dxfPath, {}, error))
        return true;
    error = "DXFファイルを書き込めませんでした。\n" + QDir::toNativeSeparators(dxfPath) + "\n" + error;
    return false;
}

void mnuOutput(trace::TraceSession& session, trace::TraceDocument& document, Settings& settings, const ExportPorts& ports)
{
    const Trace& trace = document.trace();
    if (trace.traceState == trace::TraceState::NoImage) {
        session.showNoImageGuidance();
        return;
    }
    const auto path = chooseOutputFile(settings, ports);
    // A trace with no X scale ends here silently, after the chosen folder has already been stored.
    if (!path || trace.scaleX == 0)
        return;

    // The bar runs from 0 to elementCount − 1, clamped at 0 for an empty trace; with 5 elements
    // the maximum is 4.
    ports.progress.setMaximum(std::max(trace.elementCount - 1, 0));
    ports.progress.setVisible(true);
    const QString target = QString::fromStdString(*path);
    // Checked before writing, so that the failure message can say the original file is still
    // there.
    const bool replacing = QFile::exists(target);
    std::string error;
    const bool written = writeOutputFile(trace, settings.storedDxfForm(), target, ports.progress, error);
    ports.progress.setVisible(false);
    ports.progress.setValue(0);
    if (!written) {
        const std::string kept = replacing ? "\r\n\r\n元のファイルはそのまま残っています。" : "";
        ports.messages.showMessage("DXFファイルを書き込めませんでした。\r\n" + *path + "\r\n\r\n" + error + kept,
                                   "DXF出力エラー", ports::Buttons::Ok);
        return;
    }
    document.markExported();

    ports.status.statusCaption("要素をDXFファイルに出力しました ");
    ports.messages.showMessage("要素数は " + std::to_string(trace.elementCount) + "です", "完了", ports::Buttons::Ok);
    // Clears the caption only after the count message has been closed.
    ports.status.statusCaption("");
    session.munRedraw();
}

}  // namespace workflows
