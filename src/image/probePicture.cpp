/*
 * Draws a fixed grid picture pixel by pixel into an 8-bit palette image. shadeAt picks each
 * pixel's palette index, so the order of the colour table must match the order of the Shade
 * values.
 */
#include "image/probePicture.h"

namespace image {

namespace {

enum Shade : uint { Paper, FineGrid, CoarseGrid, Frame };

uint shadeAt(int x, int y, int width, int height)
{
    // The frame wins over both grids, and the coarse grid wins over the fine one: x = 100 is
    // coarse even though it is also a multiple of 20.
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        return Frame;
    if (x % 100 == 0 || y % 100 == 0)
        return CoarseGrid;
    if (x % 20 == 0 || y % 20 == 0)
        return FineGrid;
    return Paper;
}

}  // namespace

QImage makeProbePicture()
{
    constexpr int width = 1200;
    constexpr int height = 840;
    QImage picture(width, height, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 255, 255), qRgb(215, 225, 235), qRgb(150, 165, 185), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>(shadeAt(x, y, width, height));
    }
    return picture;
}

}  // namespace image
