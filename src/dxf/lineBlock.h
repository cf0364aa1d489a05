#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "dxf/dxfWriter.h"
#include "dxf/numberText.h"

namespace dxf {

// Collects the lines of one entity or table entry, each ended by CR LF, and
// hands them to the stream in one write. The largest block has five numbers
// and two names of at most 20 characters, so the buffer always suffices.
class LineBlock {
public:
    static constexpr std::size_t fieldWidth = 20;

    LineBlock() = default;
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;

    LineBlock& line(std::string_view text)
    {
        const std::string_view kept = text.substr(0, textLimit);
        end_ = std::copy(kept.begin(), kept.end(), end_);
        return endLine();
    }
    // A group code and its real value: the pair every entity is made of.
    LineBlock& group(std::string_view code, double value) { return line(code).number(value); }
    LineBlock& number(double value)
    {
        end_ = formatDxfNumber(value, end_);
        return endLine();
    }
    // A layer or line type name, cut to the 20-character field and, in the
    // exact form, padded to it with blanks.
    LineBlock& name(std::string_view text, NameField form)
    {
        const std::string_view kept = text.substr(0, fieldWidth);
        end_ = std::copy(kept.begin(), kept.end(), end_);
        if (form == NameField::Padded)
            end_ = std::fill_n(end_, fieldWidth - kept.size(), ' ');
        return endLine();
    }
    // An integer right-aligned in six characters ("     3"), as group 62 has
    // always been written.
    LineBlock& integer(std::int32_t value)
    {
        char digits[12];
        const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const std::size_t length = static_cast<std::size_t>(digitsEnd - digits);
        end_ = std::fill_n(end_, length < 6 ? 6 - length : 0, ' ');
        end_ = std::copy(static_cast<const char*>(digits), digitsEnd, end_);
        return endLine();
    }
    void writeTo(std::ostream& out) { out.write(bytes_, end_ - bytes_); }

private:
    static constexpr std::size_t textLimit = 64;

    LineBlock& endLine()
    {
        *end_++ = '\r';
        *end_++ = '\n';
        return *this;
    }

    char bytes_[6 * maxDxfNumberLength + 24 * (textLimit + 2)];
    char* end_ = bytes_;
};

}  // namespace dxf
