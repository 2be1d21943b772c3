#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brimlark {

// The views' rules on text. Views reach them through Style (Style.oneLine);
// C++ callers call them directly.
class Texts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // A text as a one-line place shows it (a row's name, a title, the search
    // field's query): each run of line breaks reads as one space, so the line
    // elides where it runs out of room instead of starting a second line the
    // place has no room for. Line breaks are those of Unicode: LF, VT, FF,
    // CR, NEL, and the line and paragraph separators.
    Q_INVOKABLE static QString oneLine(const QString &text);
};

} // namespace brimlark
