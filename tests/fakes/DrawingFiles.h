#pragma once

// Drawings on white paper, written to files for the image tests.

#include <QtTest>

#include <QDir>
#include <QImageWriter>
#include <string>

// White paper with black one-pixel lines at the given columns and rows.
inline QImage drawing(QSize size, const QList<int>& columns = {}, const QList<int>& rows = {})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const int x : columns)
        for (int y = 0; y < size.height(); ++y)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    for (const int y : rows)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

inline QString save(const QImage& picture, const QString& path, const char* format)
{
    QDir().mkpath(QFileInfo(path).path());
    QImageWriter writer(path, format);
    if (!writer.write(picture))
        qWarning() << "cannot write" << path << writer.errorString();
    return path;
}

inline void saveBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline std::string native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }
