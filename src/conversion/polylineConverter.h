#pragma once

// The conversion: a picked polyline into lines, arcs and circles, one file
// per stage; plain C++ over the trace's rows.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/traceTypes.h"
#include "ports/MessagePort.h"

namespace conversion {

// The settings the conversion reads, as currently held in memory.
struct ConversionSettings {
    double rad = 0.2;  // radius tolerance, a fraction
    double offset = 0.5;  // centre tolerance, a fraction of a radius
    float line = 1000;  // radius above which arcs become lines (single precision)
    std::int16_t lim = 0;  // length limit of short-element grouping
    int graph = 0;  // colour option 0..6; elements take graph + 1
};

// The pick to convert: the chain in picking order and how it was picked.
struct PolylinePick {
    std::span<const trace::TraceVertex> vertices;
    bool closedPolyline = false;
    trace::TraceMode mode = trace::TraceMode::OpenPolyline;
    bool lineModeFlag = false;
    std::int16_t groupNo = 0;
};

enum class ConversionResult {
    Converted,  // elements appended
    TooFewPoints,  // fewer than two vertices: nothing appended
    FlowError,  // a capacity of the conversion was exceeded; reported, nothing appended
    NoRoom,  // the element store cannot take the result; nothing appended
};

inline constexpr int maxSegmentRows = 3000;
inline constexpr int maxEntityRecords = 5000;

struct SegmentRow;
struct RunSample;

// Turns a line or polyline pick into lines, arcs and circles. One converter
// lives as long as the program: it keeps the count of lines and arcs made so
// far, which is limited, and its work lists, whose memory is reused.
class PolylineConverter {
public:
    PolylineConverter();
    ~PolylineConverter();
    PolylineConverter(const PolylineConverter&) = delete;
    PolylineConverter& operator=(const PolylineConverter&) = delete;

    // Appends the elements at elementCount (elements.size() is the store's
    // capacity) and advances elementCount. Nothing is appended unless the
    // result is Converted.
    ConversionResult convertPolyline(const PolylinePick& pick, const ConversionSettings& settings,
                                     std::span<trace::TraceElement> elements, std::int32_t& elementCount,
                                     ports::MessagePort& messages);

    // The same conversion into `made`, grouped as the store's rows would be,
    // when at most `room` elements fit; `made` is empty unless the result is
    // Converted.
    ConversionResult convertPolyline(const PolylinePick& pick, const ConversionSettings& settings, std::size_t room,
                                     std::vector<trace::TraceElement>& made, ports::MessagePort& messages);

    int entityRecordCount() const { return entityRecordCount_; }

private:
    ConversionResult runStages(const PolylinePick& pick, const ConversionSettings& settings, std::size_t room,
                               ports::MessagePort& messages);

    struct WorkLists;
    std::unique_ptr<WorkLists> work_;
    int entityRecordCount_ = 0;
};

}  // namespace conversion
