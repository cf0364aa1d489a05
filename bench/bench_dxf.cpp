// Writing the DXF file of a full trace in both forms: to memory, to a file as
// the export writes it, and the same bytes through the same safe save (the
// limit the writers are measured against, disk sync included; the goal is at
// most three times that limit).
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "quietPorts.h"
#include "timing.h"
#include "trace/dxfExport.h"
#include "trace/safeSave.h"

namespace {

using Writer = void (*)(const trace::Trace&, std::ostream&, const std::function<void(int)>&);

// The full store: the four kinds in turn, spread over a large sheet.
std::unique_ptr<trace::Trace> fullTrace()
{
    auto t = std::make_unique<trace::Trace>();
    for (int i = 0; i < static_cast<int>(trace::elementCapacity); ++i) {
        trace::TraceElement& e = t->elements[static_cast<std::size_t>(i)];
        const double x = 12.345678 * i / 7.0;
        const double y = 1120.0 - 0.731 * i;
        e.kind = static_cast<trace::ElementKind>(i % 4);
        e.layer = trace::elementLayer;
        e.lineType = trace::elementLineType;
        e.color = static_cast<std::int16_t>(1 + i % 7);
        e.startX = e.arc.centerX = x;
        e.startY = e.arc.centerY = y;
        e.endX = x + 3.3333333;
        e.endY = y - 1.0 / 3;
        e.arc.radius = e.kind == trace::ElementKind::Arc ? 17.25 + i % 13 : 2.0 / 3 + i % 5;
        e.arc.startAngle = -47.123456789;
        e.arc.endAngle = 133.7;
        ++t->elementCount;
    }
    return t;
}

struct Figures {
    std::size_t bytes = 0;
    double toMemory = 0;
    double toFile = 0;
    double limit = 0;
};

Figures measure(const trace::Trace& t, Writer write, trace::DxfForm form)
{
    const QString path = "bench_dxf_out.dxf";
    const std::function<void(int)> progress = [](int) {};
    Figures figures;
    std::string bytes;
    figures.toMemory = bestMilliseconds(15, [&](int) {
        std::ostringstream out;
        write(t, out, progress);
        bytes = out.str();
    });
    // The file and the limit take turns, so that a busy moment of the
    // machine or the disk falls on both.
    QuietPorts quiet;
    figures.toFile = figures.limit = 1e300;
    for (int round = 0; round < 25; ++round) {
        figures.toFile = std::min(figures.toFile, bestMilliseconds(1, [&](int) {
                                      std::string error;
                                      trace::writeOutputFile(t, form, path, quiet, error);
                                  }));
        figures.limit = std::min(
            figures.limit, bestMilliseconds(1, [&](int) {
                QString error;
                trace::saveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), error);
            }));
    }
    QFile::remove(path);
    figures.bytes = bytes.size();
    return figures;
}

}  // namespace

int main()
{
    const auto t = fullTrace();
    const Figures exact = measure(*t, trace::writeDxfFile, trace::DxfForm::Exact);
    const Figures standard = measure(*t, trace::writeStandardDxfFile, trace::DxfForm::Standard);

    std::printf("DXF export of %d mixed elements      exact form   standard form (R12)\n", t->elementCount);
    std::printf("  bytes:                         %12zu   %12zu\n", exact.bytes, standard.bytes);
    std::printf("  to memory:                     %9.2f ms   %9.2f ms\n", exact.toMemory, standard.toMemory);
    std::printf("  to a file (the export):        %9.2f ms   %9.2f ms\n", exact.toFile, standard.toFile);
    std::printf("  safe save of the bytes (limit):%9.2f ms   %9.2f ms\n", exact.limit, standard.limit);
    std::printf("  file / limit (goal <= 3):      %9.2f x    %9.2f x\n", exact.toFile / exact.limit,
                standard.toFile / standard.limit);
    return 0;
}
