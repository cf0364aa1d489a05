#pragma once

// The stages of the polyline conversion, in the order the converter runs
// them. Each reads the list the previous one made and fills its own.

#include <span>
#include <vector>

#include "conversion/polylineConverter.h"
#include "conversion/rows.h"

namespace conversion {

// What every stage works with besides its lists.
struct StageContext {
    const ConversionSettings& settings;
    ports::MessagePort& messages;
    std::vector<RunSample>& samples;  // scratch list for sampling runs

    // A row with the layer, line type and colour of every converted element.
    trace::TraceElement newRow() const;
};

struct SegmentRow {
    double startX = 0, startY = 0, endX = 0, endY = 0;
    double chord = 0;
    double backBulge = 0;  // share of the circle at the start vertex
    double forwardBulge = 0;  // share of the circle at the end vertex
    double bulge = 0;  // (backBulge + forwardBulge) / 2, for arcs
};

// False when the chain has more segments than the conversion can take
// (reported through the port).
bool fitSegments(const PolylinePick& pick, const StageContext& context, std::vector<SegmentRow>& segmentRows,
                 std::vector<trace::TraceElement>& segmentElements);

void mergeArcRuns(std::span<const trace::TraceElement> segmentElements, const StageContext& context,
                  std::vector<trace::TraceElement>& mergedElements);

void closeLoop(bool closedPolyline, const StageContext& context, std::vector<trace::TraceElement>& mergedElements);

// groupShortElements, then recordEntities unless the result is larger than
// `room`, the number of elements the store can still take.
ConversionResult finishElements(std::span<const trace::TraceElement> mergedElements, const StageContext& context,
                                std::vector<trace::TraceElement>& finalElements, std::size_t room,
                                int& entityRecordCount);

void groupShortElements(std::span<const trace::TraceElement> mergedElements, const StageContext& context,
                        std::vector<trace::TraceElement>& finalElements);

// Counts the lines and arcs against the program-wide limit; past it the
// refusal is reported, the count is left as it was and the result is false.
bool recordEntities(std::span<const trace::TraceElement> finalElements, int& entityRecordCount,
                    ports::MessagePort& messages);

}  // namespace conversion
