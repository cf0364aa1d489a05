// The conversion's driver: runs the stages in order and appends the result.
//
// Line mode: every segment of the chain becomes a straight line. Open and
// closed polylines: arc fitting, arc merging, closure merge, short-element
// grouping with the entity count. The work lists are emptied again whatever
// the result; nothing is appended unless the whole conversion succeeded.

#include "conversion/polylineConverter.h"

#include "conversion/stages.h"

namespace conversion {

using trace::TraceElement;

// The work lists take their full capacity once, when the program starts, and
// are filled once so that no conversion waits for fresh memory.
struct PolylineConverter::WorkLists {
    WorkLists()
    {
        constexpr std::size_t rows = maxSegmentRows + 1;
        segmentRows.resize(rows);
        segmentElements.resize(rows);
        mergedElements.resize(rows);
        finalElements.resize(rows);
        samples.resize(3 * rows);
        clear();
    }

    std::vector<SegmentRow> segmentRows;
    std::vector<TraceElement> segmentElements;
    std::vector<TraceElement> mergedElements;
    std::vector<TraceElement> finalElements;
    std::vector<RunSample> samples;

    void clear()
    {
        segmentRows.clear();
        segmentElements.clear();
        mergedElements.clear();
        finalElements.clear();
    }
};

PolylineConverter::PolylineConverter() : work_(std::make_unique<WorkLists>()) { }

PolylineConverter::~PolylineConverter() = default;

TraceElement StageContext::newRow() const
{
    TraceElement row;
    row.layer = trace::elementLayer;
    row.lineType = trace::elementLineType;
    row.color = static_cast<std::int16_t>(settings.graph + 1);
    return row;
}

namespace {

// A line of the line mode: the segment's ends and their midpoint, nothing else.
TraceElement lineModeElement(const TraceElement& segment, const StageContext& context)
{
    TraceElement element = context.newRow();
    makeLine(element, startOf(segment), endOf(segment));
    element.arc.pathLength = 0;
    return element;
}

void append(std::span<const TraceElement> rows, std::int16_t groupNo, std::span<TraceElement> elements,
            std::int32_t& elementCount)
{
    for (const TraceElement& row : rows) {
        TraceElement& element = elements[static_cast<std::size_t>(elementCount++)];
        element = withoutChord(row);
        element.recNo = 0;
        element.groupNo = groupNo;
        element.reserved = 0;
    }
}

}  // namespace

ConversionResult PolylineConverter::convertPolyline(const PolylinePick& pick, const ConversionSettings& settings,
                                                    std::span<TraceElement> elements, std::int32_t& elementCount,
                                                    ports::MessagePort& messages)
{
    const std::size_t room = elements.size() - static_cast<std::size_t>(elementCount);
    const ConversionResult result = runStages(pick, settings, room, messages);
    if (result == ConversionResult::Converted)
        append(work_->finalElements, pick.groupNo, elements, elementCount);
    work_->clear();
    return result;
}

ConversionResult PolylineConverter::convertPolyline(const PolylinePick& pick, const ConversionSettings& settings,
                                                    std::size_t room, std::vector<TraceElement>& made,
                                                    ports::MessagePort& messages)
{
    made.clear();
    const ConversionResult result = runStages(pick, settings, room, messages);
    if (result == ConversionResult::Converted) {
        made.resize(work_->finalElements.size());
        std::int32_t count = 0;
        append(work_->finalElements, pick.groupNo, made, count);
    }
    work_->clear();
    return result;
}

// The stages leave the elements in the work lists' final list.
ConversionResult PolylineConverter::runStages(const PolylinePick& pick, const ConversionSettings& settings,
                                              std::size_t room, ports::MessagePort& messages)
{
    WorkLists& work = *work_;
    const StageContext context{settings, messages, work.samples};
    if (!fitSegments(pick, context, work.segmentRows, work.segmentElements))
        return ConversionResult::FlowError;
    if (work.segmentElements.empty())
        return ConversionResult::TooFewPoints;
    if (pick.mode == trace::TraceMode::Line) {
        for (const TraceElement& segment : work.segmentElements)
            work.finalElements.push_back(lineModeElement(segment, context));
        return work.finalElements.size() > room ? ConversionResult::NoRoom : ConversionResult::Converted;
    }
    mergeArcRuns(work.segmentElements, context, work.mergedElements);
    closeLoop(pick.closedPolyline, context, work.mergedElements);
    return finishElements(work.mergedElements, context, work.finalElements, room, entityRecordCount_);
}

}  // namespace conversion
