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
    // The command chosen from the menu, run once the menu has closed: it
    // runs as if the menu were gone, so the menu that carried it does not
    // count as an open surface (or as the keyboard's holder) against it.
    property Action chosen: null

    onClosed: {
        const command = chosen
        chosen = null
        if (command)
            command.trigger()
    }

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

    // Closed while the pointer rests on its title (by Escape, or an entry
    // chosen by key), the menu would leave the bar taking itself for open:
    // the next click on a title would only close what is closed already.
    // The bar lets a menu go for good when its title is not hovered, so the
    // title drops its hover here (hidden and shown at once, as the pointer
    // leaving it would); the next move of the pointer brings it back.
    onAboutToHide: {
        const window = contentItem.Window.window
        const bar = window ? window.menuBar : null
        for (let i = 0; bar && i < bar.count; ++i) {
            const title = bar.itemAt(i)
            if (title.menu === menu && title.hovered) {
                title.visible = false
                title.visible = true
            }
        }
    }

    onAboutToShow: {
        if (count > 0)
            return
        for (const command of commands) {
            if (command)
                addItem(entry.createObject(contentItem, { command: command }))
            else
                addItem(separator.createObject(contentItem))
        }
        // Entries added while the menu was closed are laid out only on request.
        contentItem.forceLayout()
    }

    Component {
        id: entry
        ShortcutMenuItem {
            onTriggered: menu.chosen = command
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
}
