#pragma once

#include <QByteArray>
#include <QString>

namespace trace {

// Writes the whole file beside the old one and only then puts it in place,
// so that a failure leaves the previous file whole. False with the reason.
bool saveWholeFile(const QString& path, QByteArrayView bytes, QString& error);

}  // namespace trace
