/*
 * Blurs a row-major grid of values with a normalised Gaussian, once along rows and once down
 * columns; clamped indices repeat the edge pixels beyond the picture.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// A scanner's blur of ink coverage (row by row, `width` a row): a Gaussian
// of `sigma` pixels across, then down, the picture's edge repeated.
inline std::vector<double> gaussianBlurred(const std::vector<double>& cover, int width, int height, double sigma)
{
    // Three sigmas each side: sigma 1.5 gives ceil(4.5) = 5, so 11 weights for k = -5..5.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double total = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel.push_back(std::exp(-0.5 * k * k / (sigma * sigma)));
        total += kernel.back();
    }
    // The weights now sum to 1, so a flat coverage comes out unchanged, edges included.
    for (double& k : kernel)
        k /= total;
    auto pass = [&](const std::vector<double>& in, bool across) {
        std::vector<double> out(in.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Only one coordinate moves per pass, and clamping uses the edge pixel for any
                    // position past it.
                    const int xx = across ? std::clamp(x + k, 0, width - 1) : x;
                    const int yy = across ? y : std::clamp(y + k, 0, height - 1);
                    sum += kernel[static_cast<std::size_t>(k + radius)] * in[static_cast<std::size_t>(yy * width + xx)];
                }
                out[static_cast<std::size_t>(y * width + x)] = sum;
            }
        return out;
    };
    // Rows first, then columns of that result.
    return pass(pass(cover, true), false);
}
