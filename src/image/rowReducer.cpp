/*
 * Shrinks a picture that arrives one source row at a time, top row first, straight into the result
 * image. Plain sampling fills each result row from the source row and columns nearest its centres
 * as those rows pass. Smooth sampling averages by area: each row is summed across the column spans
 * into rowSums_, then added with its vertical weight to here_ and, when the row is shared, to
 * next_. When a row ends the current span, here_ is written out and the two buffers swap. Grey
 * results go through line_ and are converted row by row.
 */
#include "image/rowReducer.h"

#include <algorithm>
#include <cmath>

#include "image/pixelLayouts.h"

namespace image {

namespace {

using pixels::Color;
using pixels::pixelAt;

using pixels::channelValue;

}  // namespace

// If result_ cannot be allocated it stays null, and addRow then ignores every row.
RowReducer::RowReducer(QSize source, QSize target, Sampling sampling, QImage::Format format)
    : source_(source), target_(target), sampling_(sampling), result_(target, format)
{
    if (format == QImage::Format_Grayscale8)
        line_.resize(static_cast<std::size_t>(target.width()));
    if (sampling_ == Sampling::Smooth) {
        columnSpans_ = spansFor(source.width(), target.width());
        rowSpans_ = spansFor(source.height(), target.height());
        // Three floats per result column, one each for red, green and blue; alpha is not kept.
        const auto values = static_cast<std::size_t>(3 * target.width());
        rowSums_.assign(values, 0);
        here_.assign(values, 0);
        next_.assign(values, 0);
    } else {
        sampleColumns_ = centresFor(source.width(), target.width());
        sampleRows_ = centresFor(source.height(), target.height());
    }
}

// Result pixel d covers the source stretch [d * n / t, (d + 1) * n / t).
std::vector<RowReducer::Span> RowReducer::spansFor(int sourceLength, int targetLength)
{
    const double scale = static_cast<double>(sourceLength) / targetLength;
    // For source 5 and target 2 the scale is 2.5. Span 0 covers rows 0 to 2 with weights 1, 1 and
    // 0.5, so its inverse total is 1/2.5 = 0.4. Span 1 covers rows 2 to 4 with weights 0.5, 1 and
    // 1, so row 2 is shared.
    std::vector<Span> spans(static_cast<std::size_t>(targetLength));
    for (int d = 0; d < targetLength; ++d) {
        const double start = d * scale;
        // The last span ends exactly at sourceLength, so a rounding error in the product cannot
        // drop the final source pixel.
        const double end = d + 1 == targetLength ? sourceLength : (d + 1) * scale;
        Span& span = spans[static_cast<std::size_t>(d)];
        span.first = static_cast<int>(std::floor(start));
        span.last = std::clamp(static_cast<int>(std::ceil(end)) - 1, span.first, sourceLength - 1);
        // For a span of one pixel, the weight is the span's width and its reciprocal cancels it,
        // so the average equals that pixel.
        if (span.first == span.last) {
            span.firstWeight = static_cast<float>(end - start);
            span.inverseTotal = 1 / span.firstWeight;
            continue;
        }
        span.firstWeight = static_cast<float>(span.first + 1 - start);
        span.lastWeight = static_cast<float>(std::min(end, span.last + 1.0) - span.last);
        span.inverseTotal = 1 / (span.firstWeight + static_cast<float>(span.last - span.first - 1) + span.lastWeight);
    }
    return spans;
}

std::vector<int> RowReducer::centresFor(int sourceLength, int targetLength)
{
    const double scale = static_cast<double>(sourceLength) / targetLength;
    std::vector<int> centres(static_cast<std::size_t>(targetLength));
    // For source 5 and target 2 the centres are floor(1.25) = 1 and floor(3.75) = 3. The min keeps
    // the index below sourceLength.
    for (int d = 0; d < targetLength; ++d)
        centres[static_cast<std::size_t>(d)] =
            std::min(static_cast<int>(std::floor((d + 0.5) * scale)), sourceLength - 1);
    return centres;
}

template <RowLayout layout> void RowReducer::sumColumns(const uchar* row)
{
    float* out = rowSums_.data();
    for (const Span& span : columnSpans_) {
        const Color first = pixelAt<layout>(row, span.first);
        float red = span.firstWeight * first.red;
        float green = span.firstWeight * first.green;
        float blue = span.firstWeight * first.blue;
        if (span.last > span.first) {
            // Whole pixels are summed as integers, which is exact, and converted to float once per
            // span.
            int wholeRed = 0, wholeGreen = 0, wholeBlue = 0;
            for (int x = span.first + 1; x < span.last; ++x) {
                const Color c = pixelAt<layout>(row, x);
                wholeRed += c.red;
                wholeGreen += c.green;
                wholeBlue += c.blue;
            }
            const Color last = pixelAt<layout>(row, span.last);
            red += span.lastWeight * last.red + static_cast<float>(wholeRed);
            green += span.lastWeight * last.green + static_cast<float>(wholeGreen);
            blue += span.lastWeight * last.blue + static_cast<float>(wholeBlue);
        }
        *out++ = red * span.inverseTotal;
        *out++ = green * span.inverseTotal;
        *out++ = blue * span.inverseTotal;
    }
}

template <RowLayout layout> void RowReducer::sampleColumns(const uchar* row, QRgb* out) const
{
    for (const int x : sampleColumns_) {
        const Color c = pixelAt<layout>(row, x);
        *out++ = qRgb(c.red, c.green, c.blue);
    }
}

void RowReducer::addSmoothRow(float weightHere, float weightNext)
{
    const std::size_t count = rowSums_.size();
    for (std::size_t i = 0; i < count; ++i)
        here_[i] += weightHere * rowSums_[i];
    if (weightNext > 0) {
        for (std::size_t i = 0; i < count; ++i)
            next_[i] += weightNext * rowSums_[i];
    }
}

// Row y of the result is written here, and then made grey when it is grey.
QRgb* RowReducer::rowOut(int y)
{
    // Without line_, colour pixels are written straight into the result row, so a non-grey format
    // must have 4-byte pixels.
    return line_.empty() ? reinterpret_cast<QRgb*>(result_.scanLine(y)) : line_.data();
}

void RowReducer::rowDone(int y)
{
    // Colour rows were written in place, so there is nothing to convert.
    if (line_.empty())
        return;
    uchar* out = result_.scanLine(y);
    for (const QRgb colour : line_)
        *out++ = static_cast<uchar>(qGray(colour));
}

void RowReducer::emitSmoothRow()
{
    // here_ already holds column averages; this row's inverse total turns the weighted sum of
    // source rows into their mean.
    const float inverse = rowSpans_[static_cast<std::size_t>(nextTargetRow_)].inverseTotal;
    QRgb* out = rowOut(nextTargetRow_);
    for (std::size_t i = 0; i < here_.size(); i += 3)
        *out++ = qRgb(channelValue(here_[i] * inverse), channelValue(here_[i + 1] * inverse),
                      channelValue(here_[i + 2] * inverse));
    rowDone(nextTargetRow_);
    // The swap makes the shared row's share, collected in next_, the start of the following result
    // row; next_ is then cleared for the row after that.
    here_.swap(next_);
    std::fill(next_.begin(), next_.end(), 0.0f);
    ++nextTargetRow_;
}

void RowReducer::addRow(const uchar* row, RowLayout layout)
{
    // Rows fed after finished() holds, or into a result that could not be allocated, are dropped
    // without counting.
    if (result_.isNull() || finished())
        return;
    const int y = nextSourceRow_++;

    if (sampling_ == Sampling::Plain) {
        // A while loop, so every result row whose sample row is y gets filled from this one source
        // row.
        while (nextTargetRow_ < target_.height() && sampleRows_[static_cast<std::size_t>(nextTargetRow_)] == y) {
            QRgb* out = rowOut(nextTargetRow_);
            switch (layout) {
            case RowLayout::Gray: sampleColumns<RowLayout::Gray>(row, out); break;
            case RowLayout::GrayAlpha: sampleColumns<RowLayout::GrayAlpha>(row, out); break;
            case RowLayout::Rgb: sampleColumns<RowLayout::Rgb>(row, out); break;
            case RowLayout::Rgba: sampleColumns<RowLayout::Rgba>(row, out); break;
            case RowLayout::Rgb32: sampleColumns<RowLayout::Rgb32>(row, out); break;
            case RowLayout::Argb32: sampleColumns<RowLayout::Argb32>(row, out); break;
            }
            rowDone(nextTargetRow_++);
        }
        return;
    }

    switch (layout) {
    case RowLayout::Gray: sumColumns<RowLayout::Gray>(row); break;
    case RowLayout::GrayAlpha: sumColumns<RowLayout::GrayAlpha>(row); break;
    case RowLayout::Rgb: sumColumns<RowLayout::Rgb>(row); break;
    case RowLayout::Rgba: sumColumns<RowLayout::Rgba>(row); break;
    case RowLayout::Rgb32: sumColumns<RowLayout::Rgb32>(row); break;
    case RowLayout::Argb32: sumColumns<RowLayout::Argb32>(row); break;
    }
    const Span& span = rowSpans_[static_cast<std::size_t>(nextTargetRow_)];
    // In the 5-to-2 example, rows 0 and 1 get weight 1. Row 2 gets 0.5 here, and another 0.5 in
    // next_ because span 1 starts at it; span 0 is then emitted.
    const float weightHere = y == span.first ? span.firstWeight : (y == span.last ? span.lastWeight : 1.0f);
    float weightNext = 0;
    if (nextTargetRow_ + 1 < target_.height()) {
        const Span& following = rowSpans_[static_cast<std::size_t>(nextTargetRow_ + 1)];
        if (following.first == y)
            weightNext = following.firstWeight;
    }
    addSmoothRow(weightHere, weightNext);
    if (y == span.last)
        emitSmoothRow();
}

}  // namespace image
