#pragma once

#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "document/traceDocument.h"

namespace trace {

inline constexpr char unexportedLine[] = "DXF に出力していない要素があります。";
inline constexpr char measureXStatus[] = "イメージを実寸化するためＸ方向のスケールを計測します";

// The start of the X measurement once an image is shown: CalibratingX, its
// status text and the box asking for the first point.
void enterCalibration(TraceDocument& document, ports::StatusPort& status, ports::MessagePort& messages);

}  // namespace trace
