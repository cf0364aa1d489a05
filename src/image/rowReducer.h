#pragma once

#include <QImage>
#include <QSize>
#include <vector>

namespace image {

// How a picture is brought down to its working size.
enum class Sampling {
    Smooth,  // every result pixel is the average of the source area it covers
    Plain,  // every result pixel takes the source pixel at its centre
};

// The byte layouts of the source rows the reducer accepts. Transparent
// pixels are laid on white paper.
enum class RowLayout {
    Gray,  // 1 byte
    GrayAlpha,  // 2 bytes
    Rgb,  // 3 bytes: red, green, blue
    Rgba,  // 4 bytes: red, green, blue, alpha
    Rgb32,  // one QRgb, alpha ignored
    Argb32,  // one QRgb, alpha not premultiplied
};

// Reduces a picture that arrives row by row, top row first, so that only
// the result and a few rows are ever held. The target is never larger than
// the source on either side.
class RowReducer {
public:
    // The result is RGB32, or grey (Format_Grayscale8, qGray of the colour).
    RowReducer(QSize source, QSize target, Sampling sampling, QImage::Format format = QImage::Format_RGB32);

    void addRow(const uchar* row, RowLayout layout);
    bool finished() const { return nextSourceRow_ == source_.height(); }
    // The reduced picture; null when it could not be allocated.
    const QImage& result() const { return result_; }

    // The source pixels one result pixel covers along one side, with the
    // share of the first and the last one (those in between count whole).
    struct Span {
        int first = 0;
        int last = 0;
        float firstWeight = 1;
        float lastWeight = 1;
        float inverseTotal = 1;
    };
    static std::vector<Span> spansFor(int sourceLength, int targetLength);
    // The source pixel at the centre of each result pixel along one side.
    static std::vector<int> centresFor(int sourceLength, int targetLength);

private:
    template <RowLayout layout> void sumColumns(const uchar* row);
    template <RowLayout layout> void sampleColumns(const uchar* row, QRgb* out) const;
    void addSmoothRow(float weightHere, float weightNext);
    void emitSmoothRow();
    QRgb* rowOut(int y);
    void rowDone(int y);

    QSize source_;
    QSize target_;
    Sampling sampling_;
    QImage result_;
    std::vector<QRgb> line_;  // a grey result's row before it is made grey
    int nextSourceRow_ = 0;
    int nextTargetRow_ = 0;

    std::vector<Span> columnSpans_;
    std::vector<Span> rowSpans_;
    std::vector<int> sampleColumns_;
    std::vector<int> sampleRows_;
    std::vector<float> rowSums_;  // red, green, blue per result column of the current source row
    std::vector<float> here_;  // the result row being filled
    std::vector<float> next_;  // the one after it, for a source row both share
};

}  // namespace image
