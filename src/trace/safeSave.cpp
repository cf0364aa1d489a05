#include "trace/safeSave.h"

#include <QSaveFile>

namespace trace {

bool saveWholeFile(const QString& path, QByteArrayView bytes, QString& error)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) shows in the count
    // instead of passing unnoticed into the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        error = QStringLiteral("ファイルを最後まで書き込めませんでした。ディスクの空き容量を確認してください。");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace trace
