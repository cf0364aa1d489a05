/*
 * Reads an exported DXF file back as the list of entities in its ENTITIES section, each with its
 * type name and its numeric group values, so that tests can check coordinates against expected
 * ones.
 */
#pragma once

// The entities of an exported DXF file as group codes and values, for the
// window tests that compare an export with the truth.

#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>
#include <map>
#include <vector>

struct DxfEntity {
    QString kind;
    std::map<int, double> values;
};

inline std::vector<DxfEntity> entitiesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines must end in CRLF; group codes and values then alternate, so the loop steps over lines
    // in pairs.
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    std::vector<DxfEntity> entities;
    bool inEntities = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QString value = lines[i + 1].trimmed();
        if (code == 2 && value == "ENTITIES")
            inEntities = true;
        else if (code == 0 && value == "ENDSEC")
            inEntities = false;
        else if (inEntities && code == 0)
            entities.push_back({value, {}});
        else if (inEntities && !entities.empty())
            entities.back().values[code] = value.toDouble();
    }
    return entities;
}

inline double length(const DxfEntity& line)
{
    // Uses start codes 10/20 and end codes 11/21; if any of them is missing, at() throws.
    return std::hypot(line.values.at(11) - line.values.at(10), line.values.at(21) - line.values.at(20));
}
