// Writing and restoring the recovery file of a full trace. A write happens
// while the person clicks, so it has to stay well under a frame (16 ms).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "timing.h"
#include "trace/recoveryFile.h"
#include "document/trace.h"

namespace { }  // namespace

int main()
{
    QTemporaryDir dir;
    trace::Trace trace;
    trace.scaleX = trace.scaleY = 0.025;
    // The image path holds characters outside ASCII, so the path text in the file is not plain
    // ASCII.
    trace.imagePath = "/home/user/図面/plan.png";
    // Fills every slot up to elementCapacity, and elementCount is then set to match, so the file
    // carries a full trace; kinds cycle through i % 4, e.g. element 6 gets kind 2 and startX 3.
    for (std::size_t i = 0; i < trace::elementCapacity; ++i) {
        trace::TraceElement& e = trace.elements[i];
        e.kind = static_cast<trace::ElementKind>(i % 4);
        e.layer = trace::elementLayer;
        e.lineType = trace::elementLineType;
        e.startX = i * 0.5;
        e.arc.radius = 3.25;
    }
    trace.elementCount = static_cast<std::int32_t>(trace::elementCapacity);

    // Builds the bytes alone and drops them, giving the share of a write spent encoding rather
    // than on the file.
    const double encode = bestMilliseconds(15, [&](int) { trace::recoveryFileBytes(trace, {}); });
    const double write = bestMilliseconds(15, [&](int) { trace::writeRecoveryFile(trace, QSize(), dir.path()); });
    // The bytes the last write left become the payload of the plain write below, so both writes
    // have the same size.
    QFile file(trace::recoveryFilePath(dir.path()));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    // Each run reads the file again, so restore time covers the read as well as the check.
    const double restore = bestMilliseconds(15, [&](int) {
        QFile in(trace::recoveryFilePath(dir.path()));
        in.open(QIODevice::ReadOnly);
        trace::readRecoveryFile(in.readAll());
    });
    const QString plainPath = dir.filePath("plain.bin");
    // One truncating write of the same bytes, with no replacing step, is the floor the recovery
    // write is compared against.
    const double limit = bestMilliseconds(15, [&](int) {
        QFile out(plainPath);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    });

    std::printf("Recovery file of %zu elements (%lld bytes)\n", trace::elementCapacity,
                static_cast<long long>(bytes.size()));
    std::printf("  write (safe replace):     %8.2f ms, of which building the bytes %.2f ms\n", write, encode);
    std::printf("  restore (read and check): %8.2f ms\n", restore);
    std::printf("  one plain write:          %8.2f ms (the limit)\n", limit);
    return 0;
}
