#include "image/jpegNeeds.h"

#include <csetjmp>

namespace image::readers {

namespace {

// Progressive and multi-scan streams are decoded through a buffer of every
// DCT coefficient of the picture: two bytes per sample of each component.
std::size_t coefficientBytes(const jpeg_decompress_struct& info)
{
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        return 0;
    std::size_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c)
        bytes += static_cast<std::size_t>(info.comp_info[c].width_in_blocks + 1) *
                 (info.comp_info[c].height_in_blocks + 1) * DCTSIZE2 * sizeof(JCOEF);
    return bytes;
}

// The decoder's sample rows: up to four iMCU rows of every component (the
// context its upsampling needs) and one upsampled iMCU row of the output.
std::size_t sampleRowBytes(const jpeg_decompress_struct& info)
{
    std::size_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto side = static_cast<std::size_t>(component.DCT_scaled_size);
        bytes += 4 * static_cast<std::size_t>(component.width_in_blocks + 1) * side *
                 static_cast<std::size_t>(component.v_samp_factor) * side;
    }
    return bytes + static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.out_color_components) *
                       static_cast<std::size_t>(info.max_v_samp_factor) * DCTSIZE;
}

struct HeaderErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leaveHeader(j_common_ptr info) { std::longjmp(reinterpret_cast<HeaderErrors*>(info->err)->jump, 1); }

void ignoreMessage(j_common_ptr, int) { }

// Between setjmp and the last libjpeg call only plain data lives, so the
// jump back skips no destructor.
bool readStreamHeader(jpeg_decompress_struct& info, HeaderErrors& errors, const QByteArray& tables,
                      const QByteArray& head)
{
    if (setjmp(errors.jump))
        return false;
    if (!tables.isEmpty()) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(tables.constData()),
                     static_cast<unsigned long>(tables.size()));
        jpeg_read_header(&info, FALSE);
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(head.constData()), static_cast<unsigned long>(head.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_calc_output_dimensions(&info);
    return true;
}

}  // namespace

std::size_t decoderBytes(const jpeg_decompress_struct& info) { return coefficientBytes(info) + sampleRowBytes(info); }

std::optional<std::size_t> streamDecoderBytes(const QByteArray& tables, const QByteArray& head)
{
    jpeg_decompress_struct info{};
    HeaderErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveHeader;
    errors.base.emit_message = ignoreMessage;
    jpeg_create_decompress(&info);
    std::optional<std::size_t> bytes;
    if (readStreamHeader(info, errors, tables, head))
        bytes = decoderBytes(info);
    jpeg_destroy_decompress(&info);
    return bytes;
}

}  // namespace image::readers
