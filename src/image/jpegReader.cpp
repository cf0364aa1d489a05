// JPEG through libjpeg directly: scaled decoding where smoothing allows it,
// rows streamed, and every warning counted, because libjpeg fills a file cut
// short with grey and only warns.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <vector>

#include "image/jpegNeeds.h"
#include "image/readers.h"

namespace image::readers {

namespace {

// Legitimate progressive files have a few dozen scans at most; every scan
// is a pass over the whole picture, so a file that repeats one is bounded.
constexpr int largestScanCount = 100;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int warnings = 0;
};

// Called by libjpeg between the rows of a scan: a way out for Escape and for
// a file of endless scans.
struct ScanWatch {
    jpeg_progress_mgr base;
    ReadControl* control = nullptr;
    bool cancelled = false;
    bool tooManyScans = false;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void countWarning(j_common_ptr info, int level)
{
    if (level < 0)
        ++reinterpret_cast<ErrorManager*>(info->err)->warnings;
}

void printNothing(j_common_ptr) { }

void watchScans(j_common_ptr common)
{
    auto* watch = reinterpret_cast<ScanWatch*>(common->progress);
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    watch->cancelled = watch->control && watch->control->cancelled();
    watch->tooManyScans = info->input_scan_number > largestScanCount;
    if (watch->cancelled || watch->tooManyScans)
        jumpBack(common);
}

// Adobe's CMYK is stored inverted: the ink left out, which is the light.
void cmykToRgb(const uchar* cmyk, uchar* rgb, int width)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = cmyk[3];
        rgb[0] = static_cast<uchar>(cmyk[0] * k / 255);
        rgb[1] = static_cast<uchar>(cmyk[1] * k / 255);
        rgb[2] = static_cast<uchar>(cmyk[2] * k / 255);
    }
}

class JpegReader {
public:
    explicit JpegReader(const QString& path) : file_(openFile(path))
    {
        info_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = jumpBack;
        errors_.base.emit_message = countWarning;
        errors_.base.output_message = printNothing;
        jpeg_create_decompress(&info_);
        scans_.base.progress_monitor = watchScans;
        info_.progress = &scans_.base;
    }
    ~JpegReader()
    {
        jpeg_destroy_decompress(&info_);
        if (file_)
            std::fclose(file_);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    ReadPicture read(const ReadRequest& request);

private:
    bool readHeader();
    bool configure(int denominator);
    bool start(std::size_t libraryBytes);
    ReadFailure startFailure() const;
    bool readRow(uchar* row);
    ReadPicture readRows(QSize original, QSize target, const ReadRequest& request);

    std::FILE* file_;
    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
    ScanWatch scans_{};
    bool cmyk_ = false;
};

// Everything between setjmp and the last libjpeg call is plain data, so the
// jump back skips no destructor.
bool JpegReader::readHeader()
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_stdio_src(&info_, file_);
    return jpeg_read_header(&info_, TRUE) == JPEG_HEADER_OK;
}

// The output's scale and colours, and the sizes that follow from them.
bool JpegReader::configure(int denominator)
{
    if (setjmp(errors_.jump))
        return false;
    info_.scale_num = 1;
    info_.scale_denom = static_cast<unsigned int>(denominator);
    cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    info_.out_color_space = info_.num_components == 1 ? JCS_GRAYSCALE : (cmyk_ ? JCS_CMYK : JCS_RGB);
    jpeg_calc_output_dimensions(&info_);
    return true;
}

// libjpeg may take `libraryBytes`: a larger need of its own ends the start.
bool JpegReader::start(std::size_t libraryBytes)
{
    if (setjmp(errors_.jump))
        return false;
    // 0 would be no limit at all.
    info_.mem->max_memory_to_use = static_cast<long>(std::max<std::size_t>(libraryBytes, 1));
    jpeg_start_decompress(&info_);
    return true;
}

ReadFailure JpegReader::startFailure() const
{
    if (scans_.cancelled)
        return ReadFailure::Cancelled;
    // Without backing store libjpeg refuses what does not fit in its limit.
    if (errors_.base.msg_code == JERR_NO_BACKING_STORE)
        return ReadFailure::TooMuchMemory;
    return errors_.warnings > 0 || scans_.tooManyScans ? ReadFailure::Damaged : ReadFailure::Unreadable;
}

bool JpegReader::readRow(uchar* row)
{
    if (setjmp(errors_.jump))
        return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&info_, rows, 1) == 1;
}

ReadPicture JpegReader::readRows(QSize original, QSize target, const ReadRequest& request)
{
    const QSize decoded(static_cast<int>(info_.output_width), static_cast<int>(info_.output_height));
    RowReducer reducer(decoded, target, request.sampling, request.format);
    if (reducer.result().isNull())
        return failed(ReadFailure::TooMuchMemory, original);
    const int width = decoded.width();
    std::vector<uchar> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(info_.output_components));
    std::vector<uchar> rgb(cmyk_ ? static_cast<std::size_t>(3 * width) : 0);
    const RowLayout layout = info_.output_components == 1 ? RowLayout::Gray : RowLayout::Rgb;
    RowCounter counter(request, decoded.height());
    while (!reducer.finished()) {
        if (!readRow(row.data()) || errors_.warnings > 0)
            return failed(scans_.cancelled ? ReadFailure::Cancelled : ReadFailure::Damaged, original);
        if (cmyk_)
            cmykToRgb(row.data(), rgb.data(), width);
        reducer.addRow(cmyk_ ? rgb.data() : row.data(), layout);
        if (!counter.next())
            return failed(ReadFailure::Cancelled, original);
    }
    return {reducer.result(), original, ReadFailure::None, 0};
}

ReadPicture JpegReader::read(const ReadRequest& request)
{
    if (!file_ || !readHeader())
        return failed(ReadFailure::Unreadable);
    const QSize original(static_cast<int>(info_.image_width), static_cast<int>(info_.image_height));
    if (original.isEmpty())
        return failed(ReadFailure::Unreadable);
    const QSize target = request.targetFor(original);
    if (auto refused = refusal(original, target, 0))
        return *refused;
    scans_.control = request.control;
    const int denominator = request.sampling == Sampling::Smooth ? jpegScaleDenominator(original, target) : 1;
    if (!configure(denominator))
        return failed(ReadFailure::Unreadable, original);
    const std::size_t ownBytes = 8 * static_cast<std::size_t>(info_.output_width);
    if (auto refused = refusal(original, target, ownBytes + decoderBytes(info_)))
        return *refused;
    if (!start(budgetLeft(target, ownBytes)))
        return failed(startFailure(), original, startFailure() == ReadFailure::TooMuchMemory ? overLimit : 0);
    return readRows(original, target, request);
}

}  // namespace

ReadPicture readJpeg(const QString& path, const ReadRequest& request) { return JpegReader(path).read(request); }

}  // namespace image::readers
