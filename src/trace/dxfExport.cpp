/*
 * Turns the confirmed elements of a trace into DXF text in one of two forms, and runs the export
 * command around that. The padded form writes header, entities and end in one pass. The standard
 * form first walks every element to collect the extents and the layer and line type tables its
 * header needs, then writes the entities with plain names. writeOutputFile builds the whole text
 * in memory and hands it to saveWholeFile in one call, and mnuOutput wraps that with the file
 * dialog, progress bar and messages.
 */
#include "trace/dxfExport.h"

#include <QFile>
#include <optional>
#include <sstream>
#include <string_view>

#include "dxf/dxfWriter.h"
#include "dxf/paths.h"
#include "dxf/standardForm.h"
#include "trace/safeSave.h"
#include "trace/traceSession.h"

namespace trace {

namespace {

// An element's layer and line type as the standard form names them, worked
// out again only when the fields differ from the last element's.
class StandardNames {
public:
    std::string_view layer(const FixedText& field) { return name(layer_, field, dxf::baseLayer); }
    std::string_view lineType(const FixedText& field) { return name(lineType_, field, dxf::continuousLineType); }

private:
    struct Last {
        std::optional<FixedText> field;
        std::string name;
    };
    // The first call always computes, because the optional starts empty. After that, three
    // elements in a row on the same layer call standardName once. The returned view points into
    // last.name, so it stays valid only until the next call with a different field.
    static std::string_view name(Last& last, const FixedText& field, std::string_view fallback)
    {
        if (last.field != field) {
            last.field = field;
            last.name = dxf::standardName(textOf(field), fallback);
        }
        return last.name;
    }

    Last layer_;
    Last lineType_;
};

// One entity per element in store order, names written as `names` asks.
void writeEntities(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement,
                   dxf::NameField names)
{
    // Plain sends the names through StandardNames. Padded writes the raw field text.
    const bool plain = names == dxf::NameField::Plain;
    StandardNames standard;
    // Only the first elementCount slots of the element store are written.
    for (std::int32_t i = 0; i < trace.elementCount; ++i) {
        // beforeElement defaults to an empty function, and calling an empty std::function throws,
        // so it is tested first.
        if (beforeElement)
            beforeElement(i);
        const TraceElement& e = trace.elements[static_cast<std::size_t>(i)];
        const std::string_view layer = plain ? standard.layer(e.layer) : textOf(e.layer);
        const std::string_view lineType = plain ? standard.lineType(e.lineType) : textOf(e.lineType);
        switch (e.kind) {
        // Points use only the start, lines use start and end, and arcs and circles use only the
        // arc fields.
        case ElementKind::Point: dxf::writeDxfPoint(out, layer, lineType, e.color, e.startX, e.startY, names); break;
        case ElementKind::Line:
            dxf::writeDxfLine(out, layer, lineType, e.color, e.startX, e.startY, e.endX, e.endY, names);
            break;
        case ElementKind::Arc:
            dxf::writeDxfArc(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius,
                             e.arc.startAngle, e.arc.endAngle, names);
            break;
        case ElementKind::Circle:
            dxf::writeDxfCircle(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius, names);
            break;
        }
    }
}

// A line adds both of its ends. Arcs pass their angles on, so the extents follow the arc itself
// rather than its centre alone.
void addExtent(dxf::Extents& extents, const TraceElement& e)
{
    switch (e.kind) {
    case ElementKind::Point: extents.addPoint(e.startX, e.startY); break;
    case ElementKind::Line:
        extents.addPoint(e.startX, e.startY);
        extents.addPoint(e.endX, e.endY);
        break;
    case ElementKind::Arc:
        extents.addArc(e.arc.centerX, e.arc.centerY, e.arc.radius, e.arc.startAngle, e.arc.endAngle);
        break;
    case ElementKind::Circle: extents.addCircle(e.arc.centerX, e.arc.centerY, e.arc.radius); break;
    }
}

}  // namespace

void writeDxfFile(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement)
{
    dxf::writeDxfHeader(out);
    writeEntities(trace, out, beforeElement, dxf::NameField::Padded);
    dxf::writeDxfEnd(out);
}

void writeStandardDxfFile(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement)
{
    dxf::Extents extents;
    dxf::SymbolTables tables;
    StandardNames standard;
    // The header comes before the entities in the file, so this first pass gathers extents and
    // tables before anything is written. Only the second pass reports progress.
    for (std::int32_t i = 0; i < trace.elementCount; ++i) {
        const TraceElement& e = trace.elements[static_cast<std::size_t>(i)];
        addExtent(extents, e);
        tables.addEntity(standard.layer(e.layer), standard.lineType(e.lineType), e.color);
    }
    dxf::writeStandardHeader(out, extents, tables);
    writeEntities(trace, out, beforeElement, dxf::NameField::Plain);
    dxf::writeStandardEnd(out);
}

namespace {

constexpr char dxfFilter[] = "DXFファイル (*.dxf)|*.dxf";

// The save dialog until the person picks a new file or agrees to overwrite
// one. Every choice is remembered as the next start folder at once.
std::optional<std::string> chooseOutputFile(Settings& settings, const ExportPorts& ports)
{
    // A declined overwrite opens the dialog again, starting in the folder just remembered.
    while (true) {
        const auto path = ports.files.saveFile(dxfFilter, settings.dxfFolder().toStdString(), "無題.dxf");
        if (!path)
            return std::nullopt;
        // The folder is saved before the overwrite question, so it is kept even when the answer is
        // No.
        settings.writeDxfFolder(QString::fromStdString(dxf::folderOfPath(*path)));
        if (!QFile::exists(QString::fromStdString(*path)))
            return path;
        if (ports.messages.showMessage("上書きしますか？", "\r\n確認", ports::Buttons::YesNo) == ports::Answer::Yes)
            return path;
    }
}

}  // namespace

bool writeOutputFile(const Trace& trace, DxfForm form, const QString& path, ports::ProgressPort& progress,
                     std::string& error)
{
    std::ostringstream text;
    const auto beforeElement = [&progress](int i) { progress.setValue(i); };
    if (form == DxfForm::Standard)
        writeStandardDxfFile(trace, text, beforeElement);
    else
        writeDxfFile(trace, text, beforeElement);
    const std::string bytes = text.str();
    QString reason;
    // The whole text goes to saveWholeFile at once. The reason is copied out whatever the outcome.
    const bool written = saveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), reason);
    error = reason.toStdString();
    return written;
}

void mnuOutput(TraceSession& session, TraceDocument& document, Settings& settings, const ExportPorts& ports)
{
    const Trace& trace = document.trace();
    if (trace.traceState == TraceState::NoImage) {
        session.showNoImageGuidance();
        return;
    }
    const auto path = chooseOutputFile(settings, ports);
    // A trace without an X scale stops here without a message, after the folder was already
    // remembered.
    if (!path || trace.scaleX == 0)
        return;

    // Progress hears indices 0 to count−1. The max keeps an empty trace at 0 rather than −1.
    ports.progress.setMaximum(std::max(trace.elementCount - 1, 0));
    ports.progress.setVisible(true);
    const QString target = QString::fromStdString(*path);
    // This is checked before writing, so the error message can tell whether an older file was
    // there to be kept.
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
    // The document is marked exported only after a successful write.
    document.markExported();

    ports.status.statusCaption("要素をDXFファイルに出力しました ");
    ports.messages.showMessage("要素数は " + std::to_string(trace.elementCount) + "です", "完了", ports::Buttons::Ok);
    // The caption is cleared once the count message returns.
    ports.status.statusCaption("");
    session.munRedraw();
}

}  // namespace trace
