#pragma once

#include <QSize>
#include <QString>
#include <cstdio>
#include <vector>

#include "image/rowReducer.h"

struct png_struct_def;
struct png_info_def;

namespace image {

// Reads a PNG file one row at a time, so that a large scan never has to be
// held whole. Palette, low bit depths and 16-bit samples arrive as 8-bit
// gray or RGB, with alpha where the file has transparency.
class PngRows {
public:
    explicit PngRows(const QString& path);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    static bool isPngFile(const QString& path);

    // False when the file could not be opened or its header is damaged.
    bool isOpen() const { return open_; }
    QSize size() const { return size_; }
    // Interlaced rows arrive in several passes over the whole picture.
    bool isInterlaced() const { return interlaced_; }
    RowLayout layout() const { return layout_; }

    // The next row, top row first; null after a read error.
    const uchar* readRow();

private:
    bool readHeader();
    bool readInto(uchar* row);

    std::FILE* file_ = nullptr;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    bool open_ = false;
    QSize size_;
    bool interlaced_ = false;
    RowLayout layout_ = RowLayout::Rgb;
    std::vector<uchar> row_;
};

}  // namespace image
