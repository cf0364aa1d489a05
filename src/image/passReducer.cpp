/*
 * Reduces a picture whose rows or passes arrive in any order by working from each source pixel
 * outwards. Plain sampling maps every source column and row to the result column and row it is the
 * centre of, or -1, and writes those pixels straight into the result picture. Smooth sampling
 * turns RowReducer's spans into a share per source pixel along each side. Each added row is summed
 * into one float triple per result column, weighted by column shares, and that row sum is then
 * added to one or two result rows, weighted by the row's share. result() divides the sums by the
 * spans' totals once every pixel is in.
 */
#include "image/passReducer.h"

#include <algorithm>

#include "image/pixelLayouts.h"

namespace image {

using pixels::channelValue;
using pixels::Color;
using pixels::pixelAt;

PassReducer::PassReducer(QSize source, QSize target, Sampling sampling, QImage::Format format)
    : source_(source), target_(target), sampling_(sampling), format_(format)
{
    // Plain sampling needs only the two centre maps and the picture; the spans, shares and sums
    // stay empty.
    if (sampling_ == Sampling::Plain) {
        picked_ = QImage(target, format);
        columnTargets_ = centreTargets(source.width(), target.width());
        rowTargets_ = centreTargets(source.height(), target.height());
        return;
    }
    columnSpans_ = RowReducer::spansFor(source.width(), target.width());
    rowSpans_ = RowReducer::spansFor(source.height(), target.height());
    columnShares_ = sharesFor(columnSpans_, source.width());
    rowShares_ = sharesFor(rowSpans_, source.height());
    // Reused for every source row: three floats per result column.
    rowSums_.assign(static_cast<std::size_t>(3 * target.width()), 0);
    // Three floats per result pixel, kept until result(); this is the per-pixel cost the class
    // comment speaks of.
    sums_.assign(static_cast<std::size_t>(3) * static_cast<std::size_t>(target.width()) *
                     static_cast<std::size_t>(target.height()),
                 0);
}

std::size_t PassReducer::bytesFor(QSize source, QSize target, Sampling sampling)
{
    // Plain: four bytes per result pixel for the RGB32 picture, plus one int per source column and
    // row. Smooth: three floats per result pixel, plus one Share per source column and row. A 1000
    // by 800 smooth target needs 9,600,000 bytes of sums.
    const auto pixels = static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height());
    const auto sides = static_cast<std::size_t>(source.width()) + static_cast<std::size_t>(source.height());
    if (sampling == Sampling::Plain)
        return 4 * pixels + sizeof(int) * sides;
    return 3 * sizeof(float) * pixels + sizeof(Share) * sides;
}

std::vector<PassReducer::Share> PassReducer::sharesFor(const std::vector<RowReducer::Span>& spans, int sourceLength)
{
    // Spans are visited in order, so a source pixel first gets the span that covers it as its
    // target. A second span over the same pixel gives only nextWeight, and addRow and sumColumns
    // take that to be target + 1. If spans 0 and 1 each cover pixel 1 with 0.5, its share is
    // target 0, weight 0.5, nextWeight 0.5. When first equals last, firstWeight is used.
    std::vector<Share> shares(static_cast<std::size_t>(sourceLength));
    for (std::size_t d = 0; d < spans.size(); ++d) {
        const RowReducer::Span& span = spans[d];
        for (int x = span.first; x <= span.last; ++x) {
            const float weight = x == span.first ? span.firstWeight : (x == span.last ? span.lastWeight : 1.0f);
            Share& share = shares[static_cast<std::size_t>(x)];
            if (share.target < 0) {
                share.target = static_cast<int>(d);
                share.weight = weight;
            } else {
                share.nextWeight = weight;
            }
        }
    }
    return shares;
}

std::vector<int> PassReducer::centreTargets(int sourceLength, int targetLength)
{
    // Source positions that are no result pixel's centre stay -1 and are skipped. If two result
    // positions had the same centre, the later one would win.
    std::vector<int> targets(static_cast<std::size_t>(sourceLength), -1);
    const std::vector<int> centres = RowReducer::centresFor(sourceLength, targetLength);
    for (std::size_t d = 0; d < centres.size(); ++d)
        targets[static_cast<std::size_t>(centres[d])] = static_cast<int>(d);
    return targets;
}

template <RowLayout layout> void PassReducer::sumColumns(const uchar* row, int first, int step, int count)
{
    // Cleared for each row, because rowSums_ is shared across calls.
    std::fill(rowSums_.begin(), rowSums_.end(), 0.0f);
    float* sums = rowSums_.data();
    // i indexes the packed pixels of this row or pass, while x is the source column they stand
    // for.
    for (int i = 0, x = first; i < count; ++i, x += step) {
        const Color c = pixelAt<layout>(row, i);
        const Share& share = columnShares_[static_cast<std::size_t>(x)];
        float* out = sums + 3 * share.target;
        out[0] += share.weight * static_cast<float>(c.red);
        out[1] += share.weight * static_cast<float>(c.green);
        out[2] += share.weight * static_cast<float>(c.blue);
        // A straddling pixel also feeds the next result column: out[3..5] are that column's sums.
        if (share.nextWeight > 0) {
            out[3] += share.nextWeight * static_cast<float>(c.red);
            out[4] += share.nextWeight * static_cast<float>(c.green);
            out[5] += share.nextWeight * static_cast<float>(c.blue);
        }
    }
}

template <RowLayout layout> void PassReducer::sampleColumns(int y, const uchar* row, int first, int step, int count)
{
    const int targetRow = rowTargets_[static_cast<std::size_t>(y)];
    // Only source rows that are a result row's centre are used. A picture that could not be
    // allocated is left null and never written.
    if (targetRow < 0 || picked_.isNull())
        return;
    uchar* line = picked_.scanLine(targetRow);
    const bool grey = format_ == QImage::Format_Grayscale8;
    for (int i = 0, x = first; i < count; ++i, x += step) {
        const int targetColumn = columnTargets_[static_cast<std::size_t>(x)];
        if (targetColumn < 0)
            continue;
        const Color c = pixelAt<layout>(row, i);
        if (grey)
            line[targetColumn] = static_cast<uchar>(qGray(c.red, c.green, c.blue));
        else
            reinterpret_cast<QRgb*>(line)[targetColumn] = qRgb(c.red, c.green, c.blue);
    }
}

void PassReducer::addToRow(int targetRow, float weight)
{
    // The start of result row targetRow in sums_, which is laid out row after row with three
    // floats per column.
    float* out = sums_.data() + static_cast<std::size_t>(3) * static_cast<std::size_t>(target_.width()) *
                                    static_cast<std::size_t>(targetRow);
    for (std::size_t i = 0; i < rowSums_.size(); ++i)
        out[i] += weight * rowSums_[i];
}

void PassReducer::addRow(int y, const uchar* row, RowLayout layout, int first, int step, int count)
{
    // The number of columns first, first + step, ... below the width, rounded up: width 10, first
    // 1, step 2 gives (10 - 1 + 1) / 2 = 5, so columns 1, 3, 5, 7 and 9.
    if (count < 0)
        count = (source_.width() - first + step - 1) / step;
    if (sampling_ == Sampling::Plain) {
        pixels::withLayout(layout, [&]<RowLayout l>() { sampleColumns<l>(y, row, first, step, count); });
        return;
    }
    pixels::withLayout(layout, [&]<RowLayout l>() { sumColumns<l>(row, first, step, count); });
    // The row's own share goes to its result row, and a straddling row's nextWeight goes to the
    // row after it.
    const Share& share = rowShares_[static_cast<std::size_t>(y)];
    addToRow(share.target, share.weight);
    if (share.nextWeight > 0)
        addToRow(share.target + 1, share.nextWeight);
}

QImage PassReducer::result()
{
    if (sampling_ == Sampling::Plain)
        return picked_;
    QImage reduced(target_, format_);
    if (reduced.isNull())
        return reduced;
    const bool grey = format_ == QImage::Format_Grayscale8;
    const float* sums = sums_.data();
    for (int y = 0; y < target_.height(); ++y) {
        const float rowInverse = rowSpans_[static_cast<std::size_t>(y)].inverseTotal;
        uchar* line = reduced.scanLine(y);
        for (int x = 0; x < target_.width(); ++x, sums += 3) {
            // Each sum carries the column weights times the row weights, so multiplying by both
            // inverse totals turns it into the area average.
            const float inverse = columnSpans_[static_cast<std::size_t>(x)].inverseTotal * rowInverse;
            const QRgb colour = qRgb(channelValue(sums[0] * inverse), channelValue(sums[1] * inverse),
                                     channelValue(sums[2] * inverse));
            if (grey)
                line[x] = static_cast<uchar>(qGray(colour));
            else
                reinterpret_cast<QRgb*>(line)[x] = colour;
        }
    }
    // The sums are freed as soon as the picture is made.
    sums_ = {};
    return reduced;
}

}  // namespace image
