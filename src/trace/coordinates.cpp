/*
 * Free conversions between mouse, marker, element and snap coordinates, using an integer zoom and
 * the trace's scales.
 */
#include "trace/coordinates.h"

namespace trace {

geometry::Point markerFromMouse(double x, double y, int z) { return {x / z, y / z}; }

geometry::Point elementToPicture(double x, double y, int z, int pictureHeight, double scaleX, double scaleY)
{
    // The pixel height is turned into twips, and the scaled and zoomed y is subtracted from it, so
    // that y up becomes y down.
    return {x / scaleX * z, pictureHeight * twipsPerPixel - y / scaleY * z};
}

double lengthToPicture(double r, int z, double scaleX, double scaleY) { return r / ((scaleX + scaleY) / 2) * z; }

geometry::Point clickInSnapUnits(double x, double y, double pictureHeightTwips, double scaleX, double scaleY)
{
    return {x * scaleX, (pictureHeightTwips - y) * scaleY};
}

geometry::Point elementInSnapUnits(double x, double y, int z) { return {x * z, y * z}; }

}  // namespace trace
