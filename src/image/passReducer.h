#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <vector>

#include "image/rowReducer.h"

namespace image {

// Reduces a picture whose pixels arrive in any order of rows, or as the
// passes of an interlaced file (every second, fourth or eighth pixel of a
// row): each source pixel adds its share to the result pixels it covers.
// Gives the same area average and centre pixels as RowReducer, at the cost
// of a sum per result pixel. Every source pixel must be added exactly once.
class PassReducer {
public:
    // The result is RGB32, or grey (Format_Grayscale8, qGray of the colour).
    PassReducer(QSize source, QSize target, Sampling sampling, QImage::Format format = QImage::Format_RGB32);

    // What the reducer holds for this reduction, in bytes.
    static std::size_t bytesFor(QSize source, QSize target, Sampling sampling);

    // The `count` pixels of source row y at columns first, first + step, ...
    void addRow(int y, const uchar* row, RowLayout layout, int first = 0, int step = 1, int count = -1);
    // The reduced picture (RGB32) once every pixel was added; null when it
    // could not be allocated.
    QImage result();

private:
    // A source pixel's share of the result pixel it lies in along one side,
    // and of the one after it when it straddles the border.
    struct Share {
        int target = -1;
        float weight = 0;
        float nextWeight = 0;
    };
    static std::vector<Share> sharesFor(const std::vector<RowReducer::Span>& spans, int sourceLength);
    static std::vector<int> centreTargets(int sourceLength, int targetLength);

    template <RowLayout layout> void sumColumns(const uchar* row, int first, int step, int count);
    template <RowLayout layout> void sampleColumns(int y, const uchar* row, int first, int step, int count);
    void addToRow(int targetRow, float weight);

    QSize source_;
    QSize target_;
    Sampling sampling_;
    QImage::Format format_;
    QImage picked_;  // plain sampling writes here directly
    std::vector<RowReducer::Span> columnSpans_;
    std::vector<RowReducer::Span> rowSpans_;
    std::vector<Share> columnShares_;
    std::vector<Share> rowShares_;
    std::vector<int> columnTargets_;  // plain: the result column a source column is the centre of, or -1
    std::vector<int> rowTargets_;
    std::vector<float> rowSums_;  // red, green, blue per result column of the current source row
    std::vector<float> sums_;  // red, green, blue per result pixel
};

}  // namespace image
