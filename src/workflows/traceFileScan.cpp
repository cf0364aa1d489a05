/*
 * Scans a trace file's JSON text in one streaming pass. `scanTraceText` reads the device in 64 KiB
 * pieces and feeds each piece to `Scanner::take`, byte by byte. Outside the element list, every
 * byte is copied into `result.rest`, and just enough JSON is followed (texts, escapes, depth,
 * top-level keys) to spot the array after the top-level "elements" key. Inside that array, each
 * text goes to `onRow` and is not kept. The first false from the scanner ends reading, with the
 * outcome it set.
 */
#include "workflows/traceFileScan.h"

namespace workflows {

namespace {

// Far beyond the longest row the program writes (22 fields).
constexpr qsizetype longestRow = 4096;
// Size of the reusable read buffer; each read fills at most this much of it.
constexpr qint64 pieceBytes = 64 * 1024;

// The four whitespace characters JSON allows between tokens.
bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

class Scanner {
public:
    Scanner(qsizetype maxValues, const std::function<void(QByteArrayView)>& onRow)
        : maxValues_(maxValues), onRow_(onRow)
    { }

    // False once the text is too full or unusual.
    bool take(QByteArrayView piece)
    {
        for (const char c : piece) {
            if (!(inRows_ ? takeInRows(c) : takeOutside(c)))
                return false;
        }
        return true;
    }

    ScannedTraceText result;

private:
    bool count()
    {
        // Commas and opening brackets are the counted values; with `maxValues` 2, the third one
        // fails.
        if (++values_ <= maxValues_)
            return true;
        result.outcome = ScannedTraceText::Outcome::TooManyValues;
        return false;
    }

    bool unusual()
    {
        result.outcome = ScannedTraceText::Outcome::Unusual;
        return false;
    }

    // Outside the element list: the text is kept; the keys of the top-level
    // object are followed to find the list.
    bool takeOutside(char c)
    {
        // Every byte outside the rows is kept, the list's own '[' included; `endRows` later
        // appends its ']', so `rest` holds the list empty.
        result.rest += c;
        if (inText_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inText_ = false;
            // The closing quote has already cleared `inText_`, so it is not added to the key. Keys
            // are cut at 16 bytes, which still leaves "elements" (8 bytes) whole.
            if (inKey_ && inText_ && key_.size() < 16)
                key_ += c;
            if (!inText_ && inKey_) {
                inKey_ = false;
                lastKey_ = key_;
            }
            return true;
        }
        // Taken before `elementsNext_` is cleared, so blanks between ':' and '[' keep it alive,
        // and any other byte cancels it.
        const bool listFollows = elementsNext_ && c == '[';
        if (!isBlank(c))
            elementsNext_ = false;
        switch (c) {
        case '"':
            inText_ = true;
            inKey_ = keyNext_;
            keyNext_ = false;
            key_.clear();
            return true;
        case ':':
            // Only a key of the top-level object counts, so a nested "elements" is copied as plain
            // text. Clearing `lastKey_` ties the key to this one colon.
            elementsNext_ = depth_ == 1 && lastKey_ == "elements";
            lastKey_.clear();
            return true;
        case ',':
            // A comma directly inside a top-level object means the next text is a key.
            keyNext_ = depth_ == 1 && topIsObject_;
            return count();
        case '{':
        case '[':
            if (++depth_ == 1) {
                topIsObject_ = c == '{';
                keyNext_ = topIsObject_;
            }
            if (listFollows) {
                // A second "elements" list at the top level stops the pass as unusual.
                if (listSeen_)
                    return unusual();
                listSeen_ = inRows_ = result.rowsFound = true;
                itemNext_ = true;
                firstItem_ = true;
            }
            return count();
        case ']':
        case '}':
            --depth_;
            return true;
        default:
            return true;
        }
    }

    // Inside the element list: texts only, separated by commas.
    bool takeInRows(char c)
    {
        if (inRow_) {
            if (c == '"') {
                inRow_ = false;
                onRow_(row_);
                row_.clear();
                return true;
            }
            const auto byte = static_cast<unsigned char>(c);
            // Rows are taken without escapes. A backslash, a control byte, a byte over 0x7F or a
            // row reaching 4096 bytes stops the pass as unusual, so the file is then read whole.
            if (c == '\\' || byte < 0x20 || byte >= 0x80 || row_.size() >= longestRow)
                return unusual();
            row_ += c;
            return true;
        }
        if (isBlank(c))
            return true;
        if (itemNext_) {
            if (c == '"') {
                inRow_ = true;
                itemNext_ = false;
                firstItem_ = false;
                return true;
            }
            // A ']' right after the '[' is taken only as an empty list; a ']' after a comma, or a
            // non-text item, is unusual.
            return c == ']' && firstItem_ ? endRows() : unusual();
        }
        if (c == ',') {
            itemNext_ = true;
            return count();
        }
        return c == ']' ? endRows() : unusual();
    }

    bool endRows()
    {
        inRows_ = false;
        // Balances the depth raised by the list's '[', which `takeOutside` counted when the list
        // opened.
        --depth_;
        result.rest += ']';
        return true;
    }

    qsizetype maxValues_;
    // Holds a reference, so the function handed to `scanTraceText` must outlive the scanner; it
    // does, since the scanner lives only inside that call.
    const std::function<void(QByteArrayView)>& onRow_;
    qsizetype values_ = 0;
    int depth_ = 0;
    bool inText_ = false;
    bool escaped_ = false;
    bool topIsObject_ = false;
    bool keyNext_ = false;
    bool inKey_ = false;
    QByteArray key_;
    QByteArray lastKey_;
    bool elementsNext_ = false;
    bool listSeen_ = false;
    bool inRows_ = false;
    bool inRow_ = false;
    bool itemNext_ = false;
    bool firstItem_ = false;
    QByteArray row_;
};

}  // namespace

ScannedTraceText scanTraceText(QIODevice& device, qsizetype maxBytes, qsizetype maxValues,
                               const std::function<void(QByteArrayView row)>& onRow)
{
    Scanner scanner(maxValues, onRow);
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    // Each read is capped at `maxBytes + 1 - total`, so at most `maxBytes + 1` bytes are read;
    // with `maxBytes` 100 the loop stops after 101, and `bytesRead` over `maxBytes` tells an
    // over-long file.
    while (total <= maxBytes) {
        const qint64 read = device.read(piece.data(), std::min<qint64>(pieceBytes, maxBytes + 1 - total));
        if (read <= 0)
            break;
        total += read;
        // Set before scanning the piece, so `bytesRead` includes the piece even when the scan
        // stops inside it.
        scanner.result.bytesRead = total;
        if (!scanner.take(QByteArrayView(piece.constData(), read)))
            break;
    }
    return std::move(scanner.result);
}

}  // namespace workflows
