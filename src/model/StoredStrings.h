/*
 * Converts between QStringList and the std::string arrays that Defaults stores under a key, going
 * through toStdString and fromStdString.
 */
#pragma once

#include "platform/base/Defaults.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace brimlark::StoredStrings {

// A string array of the defaults as text; nothing stored gives an empty list.
inline QStringList read(const Defaults &defaults, const QString &key)
{
    QStringList out;
    // A missing key, or a value that stringArray does not return as strings, leaves the list
    // empty.
    if (auto strings = defaults.stringArray(key.toStdString())) {
        out.reserve(qsizetype(strings->size()));
        for (const auto &s : *strings) {
            out << QString::fromStdString(s);
        }
    }
    return out;
}

// The origin defaults to user. NewlyAddedTracker passes Origin::program for lists it makes itself.
inline void write(Defaults &defaults, const QString &key, const QStringList &strings,
    Defaults::Origin origin = Defaults::Origin::user)
{
    std::vector<std::string> out;
    out.reserve(size_t(strings.size()));
    for (const auto &s : strings) {
        out.push_back(s.toStdString());
    }
    defaults.setStrings(key.toStdString(), out, origin);
}

} // namespace brimlark::StoredStrings
