import QtQuick
import Brimlark.Views
import QtQuick.Controls

// A popover beside the control or row that opened it: a desk tool's, a
// folder picker's. A press outside closes it and goes no further (a tile
// under it launches nothing): a modal popup's dimmer takes that press, and
// this one draws nothing; a modal popup without a dimmer passes it on.
// Opened, it hands the keyboard to its first control, and assistive
// technology meets it by its title; closing, it gives the keyboard back.
Popup {
    id: popover

    // What assistive technology calls the popover: the name of its tool.
    property string title
    // What gets the keyboard back when the popover closes, and whether with
    // its focus ring (Tab had brought it there): what had it as the popover
    // opened, unless its owner names it first (an item of another popup,
    // such as the menu that opened this one, would be gone by then).
    property Item returnFocusTo: null
    property bool returnFocusShown: false

    modal: true
    Overlay.modal: Item {}
    focus: true

    PopupNode {
        popup: popover
        name: popover.title
    }

    onAboutToShow: {
        if (returnFocusTo)
            return
        const item = popover.parent ? popover.parent.Window.activeFocusItem : null
        if (item && !ItemTree.within(item, popover.parent ? popover.parent.Overlay.overlay : null)) {
            returnFocusTo = item
            returnFocusShown = item.visualFocus === true
        }
    }
    // Given back as the popover starts to close: once it has closed, the
    // window would first hand the keyboard to whatever it remembers, and a
    // screen reader would name that on the way.
    onAboutToHide: {
        const item = returnFocusTo
        returnFocusTo = null
        if (item && item.visible)
            item.forceActiveFocus(returnFocusShown ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // The first control takes the keyboard, unless one took it as it
    // appeared (a field to type in).
    onOpened: {
        const window = contentItem.Window.window
        if (!window || ItemTree.within(window.activeFocusItem, contentItem))
            return
        const first = contentItem.nextItemInFocusChain(true)
        if (first && first !== contentItem && ItemTree.within(first, contentItem))
            first.forceActiveFocus(InputOrigin.lastWasKeyboard() ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }
}
