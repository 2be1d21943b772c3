#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brimlark {

// Whether the user's last press was a key or a pointer's: a menu opened by a
// key starts on its first entry, and a popover opened by one shows where the
// keyboard went (see PlainMenu and Popover). Read at the moment something
// opens, so it needs no notification.
class InputOrigin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit InputOrigin(QObject *parent = nullptr);

    // Starts watching every event the application hands out; once per
    // process, before the first window (installViewHooks() does it).
    static void watchPresses();

    Q_INVOKABLE static bool lastWasKeyboard();
};

} // namespace brimlark
