import QtQuick
import Brimlark.Views
import QtQuick.Controls

// A popover beside the control or row that opened it: a desk tool's, a
// folder picker's. A press outside closes it and goes no further (a tile
// under it launches nothing): a modal popup's dimmer takes that press, and
// this one draws nothing; a modal popup without a dimmer passes it on.
// Opened, it hands the keyboard to its first control, and assistive
// technology meets it by its title.
Popup {
    id: popover

    // What assistive technology calls the popover: the name of its tool.
    property string title

    modal: true
    Overlay.modal: Item {}
    focus: true

    PopupNode {
        popup: popover
        name: popover.title
    }

    function holds(item) {
        for (let p = item; p; p = p.parent) {
            if (p === contentItem)
                return true
        }
        return false
    }
    // The first control takes the keyboard, unless one took it as it
    // appeared (a field to type in).
    onOpened: {
        const window = contentItem.Window.window
        if (!window || holds(window.activeFocusItem))
            return
        const first = contentItem.nextItemInFocusChain(true)
        if (first && first !== contentItem && holds(first))
            first.forceActiveFocus(InputOrigin.lastWasKeyboard() ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }
}
