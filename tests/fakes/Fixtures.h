#pragma once

#include <QtTest>

// Compares bytes with a fixture file. With QUORLINE_WRITE_FIXTURES set, the
// bytes are written as the new fixture instead (to be checked by hand).
inline void compareWithFixture(const QByteArray& actual, const QString& fixturePath)
{
    QFile fixture(fixturePath);
    if (qEnvironmentVariableIsSet("QUORLINE_WRITE_FIXTURES")) {
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(actual);
        QSKIP("fixture written");
    }
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixturePath));
    QCOMPARE(actual, fixture.readAll());
}
