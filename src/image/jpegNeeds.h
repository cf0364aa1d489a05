#pragma once

// What libjpeg allocates to decode a stream, known from its header: the
// JPEG reader and the JPEG pages of a TIFF count it before decoding.

#include <QByteArray>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <optional>

namespace image::readers {

// libjpeg's buffers for a header already read and its output dimensions
// calculated: every DCT coefficient of a progressive or multi-scan stream,
// and the sample rows of the decoding.
std::size_t decoderBytes(const jpeg_decompress_struct& info);

// The same for a stream given by its tables (empty when it carries its own)
// and its first bytes up to the first scan; nothing when that is not a JPEG
// header.
std::optional<std::size_t> streamDecoderBytes(const QByteArray& tables, const QByteArray& head);

}  // namespace image::readers
