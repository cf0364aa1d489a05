#pragma once

#include <QIcon>
#include <QString>

class QStyle;

// The toolbar icon under its key: the style's own icon where one fits,
// otherwise one drawn here.
QIcon toolbarIcon(const QString& iconKey, const QStyle& style);
