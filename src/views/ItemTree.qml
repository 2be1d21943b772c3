pragma Singleton
import QtQuick

// Where an item stands in the scene, asked the same way by every view.
QtObject {
    // Whether `item` is `ancestor` or lies inside it (a popup's items lie
    // inside the window's overlay).
    function within(item, ancestor) {
        for (let p = item; p && ancestor; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
}
