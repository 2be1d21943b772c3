pragma Singleton
import QtQuick
import QtQuick.Controls

// The one way a view destroys what it made by script (menu rows and
// separators, a menu built for one opening, a sheet's view). Each item is
// hidden first: an item that sits hidden in a hidden parent (a row of a
// closed menu) counts as shown again the moment its destruction takes it out
// of that parent, and a listening screen reader is then told of it and asks
// the half-destroyed item what it is.
QtObject {
    // Hides `object` and destroys it later; a menu's rows, and those of its
    // submenus, are hidden with it, as the menu takes them with it.
    function discard(object) {
        if (!object)
            return
        hide(object)
        object.destroy()
    }

    // Empties a menu that is built anew for each opening, its rows hidden
    // before they go.
    function clearMenu(menu) {
        while (menu.count > 0) {
            const item = menu.itemAt(0)
            hide(item)
            menu.removeItem(item)
        }
    }

    function hide(object) {
        if (object instanceof Menu) {
            for (let i = 0; i < object.count; ++i) {
                hide(object.itemAt(i))
                hide(object.menuAt(i))
            }
            if (object.contentItem)
                object.contentItem.visible = false
        }
        if (object instanceof Item)
            object.visible = false
    }
}
