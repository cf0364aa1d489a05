#pragma once

// The last steps of a synthetic scan, shared by the benchmarks that make
// them: the ink's coverage of each pixel blurred as by a scanner's optics,
// then the tones of paper and ink and the sensor's noise.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench {

// A Gaussian of `sigma` pixels over a width x height coverage, row by row;
// beyond the edges the edge pixels go on.
inline std::vector<double> blurred(const std::vector<double>& cover, int width, int height, double sigma)
{
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel.push_back(std::exp(-0.5 * k * k / (sigma * sigma)));
        total += kernel.back();
    }
    for (double& k : kernel)
        k /= total;
    auto pass = [&](const std::vector<double>& in, bool across) {
        std::vector<double> out(in.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = across ? std::clamp(x + k, 0, width - 1) : x;
                    const int yy = across ? y : std::clamp(y + k, 0, height - 1);
                    sum += kernel[static_cast<std::size_t>(k + radius)] *
                           in[static_cast<std::size_t>(yy) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(xx)];
                }
                out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = sum;
            }
        return out;
    };
    return pass(pass(cover, true), false);
}

// Grey pixels from the coverage: paper where there is no ink, ink where it
// covers all, and Gaussian noise of `noise` grey levels over both.
inline QImage toned(const std::vector<double>& cover, int width, int height, double paper, double ink, double noise,
                    std::mt19937& random)
{
    std::normal_distribution<double> grain(0, noise);
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double value =
                paper -
                (paper - ink) *
                    cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] +
                grain(random);
            row[x] = static_cast<uchar>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return grey;
}

// The grey picture as a scanner's JPEG at `quality` gives it back.
inline QImage throughJpeg(const QImage& grey, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "JPG", quality);
    return QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace bench
