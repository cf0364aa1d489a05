#include "trace/dxfExport.h"

#include <QFile>
#include <sstream>

#include "dxf/dxfWriter.h"
#include "dxf/paths.h"
#include "trace/safeSave.h"
#include "trace/traceSession.h"

namespace trace {

void writeDxfFile(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement)
{
    dxf::writeDxfHeader(out);
    for (std::int32_t i = 0; i < trace.elementCount; ++i) {
        if (beforeElement)
            beforeElement(i);
        const TraceElement& e = trace.elements[static_cast<std::size_t>(i)];
        const auto layer = textOf(e.layer);
        const auto lineType = textOf(e.lineType);
        switch (e.kind) {
        case ElementKind::Point: dxf::writeDxfPoint(out, layer, lineType, e.color, e.startX, e.startY); break;
        case ElementKind::Line:
            dxf::writeDxfLine(out, layer, lineType, e.color, e.startX, e.startY, e.endX, e.endY);
            break;
        case ElementKind::Arc:
            dxf::writeDxfArc(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius,
                             e.arc.startAngle, e.arc.endAngle);
            break;
        case ElementKind::Circle:
            dxf::writeDxfCircle(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius);
            break;
        }
    }
    dxf::writeDxfEnd(out);
}

namespace {

constexpr char dxfFilter[] = "DXFファイル (*.dxf)|*.dxf";

// The save dialog until the person picks a new file or agrees to overwrite
// one. Every choice is remembered as the next start folder at once.
std::optional<std::string> chooseOutputFile(Settings& settings, const ExportPorts& ports)
{
    while (true) {
        const auto path = ports.files.saveFile(dxfFilter, settings.dxfFolder().toStdString(), "無題.dxf");
        if (!path)
            return std::nullopt;
        settings.writeDxfFolder(QString::fromStdString(dxf::folderOfPath(*path)));
        if (!QFile::exists(QString::fromStdString(*path)))
            return path;
        if (ports.messages.showMessage("上書きしますか？", "\r\n確認", ports::Buttons::YesNo) == ports::Answer::Yes)
            return path;
    }
}

bool writeOutputFile(const Trace& trace, const QString& path, ports::ProgressPort& progress, std::string& error)
{
    std::ostringstream text;
    writeDxfFile(trace, text, [&progress](int i) { progress.setValue(i); });
    const std::string bytes = text.str();
    QString reason;
    const bool written = saveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), reason);
    error = reason.toStdString();
    return written;
}

}  // namespace

void mnuOutput(TraceSession& session, TraceDocument& document, Settings& settings, const ExportPorts& ports)
{
    const Trace& trace = document.trace();
    if (trace.traceState == TraceState::NoImage) {
        session.showNoImageGuidance();
        return;
    }
    const auto path = chooseOutputFile(settings, ports);
    if (!path || trace.scaleX == 0)
        return;

    ports.progress.setMaximum(std::max(trace.elementCount - 1, 0));
    ports.progress.setVisible(true);
    const QString target = QString::fromStdString(*path);
    const bool replacing = QFile::exists(target);
    std::string error;
    const bool written = writeOutputFile(trace, target, ports.progress, error);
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
    ports.status.statusCaption("");
    session.munRedraw();
}

}  // namespace trace
