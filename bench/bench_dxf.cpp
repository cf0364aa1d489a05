// Writing a DXF file of a full trace: to memory, to a file, and the same
// bytes in one buffered write (the limit the writers are measured against).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxfWriter.h"
#include "timing.h"

namespace {

constexpr int elementCount = 20001;

void writeTrace(std::ostream& out)
{
    dxf::writeDxfHeader(out);
    for (int i = 0; i < elementCount; ++i) {
        const double x = 12.345678 * i / 7.0;
        const double y = 1120.0 - 0.731 * i;
        switch (i % 4) {
        case 0: dxf::writeDxfPoint(out, "1", "CONTINUOUS", 1, x, y); break;
        case 1: dxf::writeDxfLine(out, "1", "CONTINUOUS", 2, x, y, x + 3.3333333, y - 1.0 / 3); break;
        case 2: dxf::writeDxfArc(out, "1", "CONTINUOUS", 3, x, y, 17.25 + i % 13, -47.123456789, 133.7); break;
        default: dxf::writeDxfCircle(out, "1", "CONTINUOUS", 7, x, y, 2.0 / 3 + i % 5); break;
        }
    }
    dxf::writeDxfEnd(out);
}

}  // namespace

int main()
{
    const std::string path = "bench_dxf_out.dxf";
    std::string bytes;
    const double toMemory = bestMilliseconds(15, [&](int) {
        std::ostringstream out;
        writeTrace(out);
        bytes = out.str();
    });
    // The export writes through a large stream buffer, as here.
    std::vector<char> streamBuffer(1 << 20);
    const double toFile = bestMilliseconds(15, [&](int) {
        std::ofstream out;
        out.rdbuf()->pubsetbuf(streamBuffer.data(), static_cast<std::streamsize>(streamBuffer.size()));
        out.open(path, std::ios::binary | std::ios::trunc);
        writeTrace(out);
    });
    const double limit = bestMilliseconds(15, [&](int) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    std::remove(path.c_str());

    std::printf("DXF export of %d mixed elements (%zu bytes)\n", elementCount, bytes.size());
    std::printf("  to memory:              %8.2f ms\n", toMemory);
    std::printf("  to a file:              %8.2f ms\n", toFile);
    std::printf("  one buffered write:     %8.2f ms (the limit)\n", limit);
    std::printf("  file / limit:           %8.2f x\n", toFile / limit);
    return 0;
}
