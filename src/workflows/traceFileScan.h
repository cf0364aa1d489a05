#pragma once

// One pass over a trace file's text, a piece at a time, that hands on the
// element rows as it meets them and keeps the rest of the text: the rows,
// most of the file, are never held as text or as a JSON tree, so that
// opening a trace costs little more memory than the trace itself.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <functional>

namespace workflows {

struct ScannedTraceText {
    enum class Outcome {
        Scanned,  // rest holds the text with an empty element list
        TooManyValues,  // more values than `maxValues`: stopped there
        Unusual,  // a shape this pass does not take (no element list of plain
                  // ASCII texts, a list twice, a text over a row's length):
                  // the file must be read whole
    };
    Outcome outcome = Outcome::Scanned;
    QByteArray rest;
    bool rowsFound = false;  // the list was met: rest holds it empty
    qint64 bytesRead = 0;
};

// Reads the device to its end (at most maxBytes + 1 bytes). Each text of the
// top-level "elements" list goes to onRow, without its quotes; the values
// (commas and opening brackets outside texts) of the whole text are
// counted against maxValues.
ScannedTraceText scanTraceText(QIODevice& device, qsizetype maxBytes, qsizetype maxValues,
                               const std::function<void(QByteArrayView row)>& onRow);

}  // namespace workflows
