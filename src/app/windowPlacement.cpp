/*
 * Converts between the stored placement in twips and the window frame in pixels, rounding to the
 * nearest pixel on the way in.
 */
#include "windowPlacement.h"

#include <algorithm>

#include "units.h"

QRect frameFromPlacement(const trace::WindowPlacement& stored, bool positionStored, const QRect& primaryScreen,
                         const QList<QRect>& screens)
{
    QRect frame(twipsToPixels(stored.left), twipsToPixels(stored.top), twipsToPixels(stored.width),
                twipsToPixels(stored.height));
    const bool visible =
        std::any_of(screens.begin(), screens.end(), [&frame](const QRect& screen) { return screen.intersects(frame); });
    // Centring keeps the stored size: an 800 by 600 frame on a 1920 by 1080 primary screen at the
    // origin gets its top-left at (560, 240).
    if (!positionStored || !visible)
        frame.moveTopLeft(primaryScreen.topLeft() + QPoint((primaryScreen.width() - frame.width()) / 2,
                                                           (primaryScreen.height() - frame.height()) / 2));
    return frame;
}

trace::WindowPlacement placementOfFrame(const QRect& frame)
{
    return {pixelsToTwips(frame.x()), pixelsToTwips(frame.y()), pixelsToTwips(frame.width()),
            pixelsToTwips(frame.height())};
}
