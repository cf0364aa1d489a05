#pragma once

// Pictures the raster snap's tests draw: ink on paper as a pen draws it,
// softened as a scanner's optics soften it, or given back as a scanner
// gives it, noisy and through a JPEG; and the snap on them.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "raster/rasterSnap.h"

namespace snapPictures {

using raster::GreyView;
using raster::Snap;
using raster::SnapKind;

inline constexpr int side = 64;
inline constexpr int fine = 4;  // drawn four times finer and averaged: the ink's true coverage
inline constexpr double degrees = std::numbers::pi / 180;

// Black ink on white paper, each pixel as grey as the share of it the ink covers.
inline QImage drawing(const std::function<void(QPainter&)>& draw)
{
    QImage large(side * fine, side * fine, QImage::Format_RGB32);
    large.fill(Qt::white);
    {
        QPainter painter(&large);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(fine, fine);
        draw(painter);
    }
    QImage picture(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int sum = 0;
            for (int j = 0; j < fine; ++j)
                for (int i = 0; i < fine; ++i)
                    sum += qGray(large.pixel(x * fine + i, y * fine + j));
            picture.scanLine(y)[x] = static_cast<uchar>((sum + fine * fine / 2) / (fine * fine));
        }
    return picture;
}

// The same, softened by a Gaussian of `sigma` pixels as a scanner's optics soften it.
inline QImage blurredDrawing(const std::function<void(QPainter&)>& draw, double sigma)
{
    const QImage sharp = drawing(draw);
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int k = -radius; k <= radius; ++k)
        total += kernel.emplace_back(std::exp(-0.5 * k * k / (sigma * sigma)));
    std::vector<double> across(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<std::size_t>(k + radius)] *
                       sharp.constScanLine(y)[std::clamp(x + k, 0, side - 1)];
            across[static_cast<std::size_t>(y * side + x)] = sum / total;
        }
    QImage soft(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<std::size_t>(k + radius)] *
                       across[static_cast<std::size_t>(std::clamp(y + k, 0, side - 1) * side + x)];
            soft.scanLine(y)[x] = static_cast<uchar>(std::lround(sum / total));
        }
    return soft;
}

// The drawing as a scanner gives it back: softened, on paper and ink of
// their own tones, with the sensor's noise, through a JPEG of quality 75.
inline QImage scanned(const std::function<void(QPainter&)>& draw, double sigma, std::mt19937& random)
{
    const QImage soft = blurredDrawing(draw, sigma);
    std::normal_distribution<double> grain(0, 5);
    QImage grey(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double cover = 1 - soft.constScanLine(y)[x] / 255.0;
            grey.scanLine(y)[x] =
                static_cast<uchar>(std::clamp(std::lround(225 - 180 * cover + grain(random)), 0L, 255L));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "JPG", 75);
    return QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_Grayscale8);
}

// A hole of `radius` drawn `width` wide, its two centre lines a pixel wide
// at `first` degrees and square to it running `past` beyond it, scanned.
inline QImage scannedHole(QPointF hole, double radius, double width, double first, double past, double blur,
                          unsigned seed)
{
    std::mt19937 random(seed);
    const auto centred = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width));
        p.drawEllipse(hole, radius, radius);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        for (const double a : {first, first + 90}) {
            const QPointF d(std::cos(a * degrees), std::sin(a * degrees));
            p.drawLine(hole - d * (radius + past), hole + d * (radius + past));
        }
    };
    return scanned(centred, blur, random);
}

inline std::optional<Snap> snapAt(const QImage& picture, QPointF click, double aperture)
{
    const GreyView view{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()};
    return raster::rasterSnap(view, {click.x(), click.y()}, aperture);
}

inline const char* kindName(std::optional<SnapKind> kind)
{
    if (!kind)
        return "none";
    return *kind == SnapKind::Corner ? "corner" : (*kind == SnapKind::End ? "end" : "centre");
}

}  // namespace snapPictures
