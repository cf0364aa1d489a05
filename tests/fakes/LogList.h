#pragma once

#include <QStringList>

#include "fakes/SessionFakes.h"

// The log as a string list: a failed comparison then prints the entries.
inline QStringList toList(const Log& log)
{
    QStringList list;
    for (const std::string& entry : log)
        list << QString::fromStdString(entry);
    return list;
}
