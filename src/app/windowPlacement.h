#pragma once

#include <QList>
#include <QRect>

#include "trace/settings.h"

// The window's outer frame in pixels from the stored placement in twips:
// centred on the primary screen when no position is stored yet, and when no
// screen would show any of it.
QRect frameFromPlacement(const trace::WindowPlacement& stored, bool positionStored, const QRect& primaryScreen,
                         const QList<QRect>& screens);

// The placement to store for an outer frame.
trace::WindowPlacement placementOfFrame(const QRect& frame);
