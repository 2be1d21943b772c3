import QtQuick
import QtQuick.Controls
import Brimlark.Views

// A menu of the window's commands whose entries are made the first time it
// opens: the window's start makes none of them. The commands stay on the
// window, so their shortcuts work before then.
PlainMenu {
    id: menu

    // The commands in their order; null stands for a separator.
    property var commands: []

    delegate: ShortcutMenuItem {}

    // As every menu, it takes a press outside it (see PlainMenu), except on
    // the menu bar: moving over or clicking another of its titles goes on to
    // that menu.
    Overlay.modal: Item {
        id: guard
        containmentMask: QtObject {
            function contains(point: point): bool {
                const bar = guard.Window.window ? guard.Window.window.menuBar : null
                return !bar || !bar.contains(guard.mapToItem(bar, point))
            }
        }
    }

    onAboutToShow: {
        if (count > 0)
            return
        for (const command of commands) {
            if (command)
                addAction(command)
            else
                addItem(separator.createObject(contentItem))
        }
        // Entries added while the menu was closed are laid out only on request.
        contentItem.forceLayout()
    }

    Component {
        id: separator
        MenuSeparator {}
    }
}
