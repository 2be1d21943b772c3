#include "views/InputOrigin.h"

#include <QCoreApplication>
#include <QEvent>

namespace brimlark {

namespace {

bool s_keyboard = false;

// Watches every event the application hands out for the kind of the last
// press; it only looks, never takes one.
class PressWatcher : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        // A key taken by a shortcut (F10 for the menu bar) is never
        // delivered as a key press: these are what is seen of it.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            s_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            s_keyboard = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

InputOrigin::InputOrigin(QObject *parent)
    : QObject(parent)
{
}

void InputOrigin::watchPresses()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new PressWatcher(app));
}

bool InputOrigin::lastWasKeyboard()
{
    return s_keyboard;
}

} // namespace brimlark
