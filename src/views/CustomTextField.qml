import QtQuick
import QtQuick.Controls

// A plain single-line text field without border or background whose
// keyboard focus follows the interface state. Bind `text` to the value and
// write it back from `textEdited` (every keystroke); set `isFocused` to ask
// for the focus, and clear it on `focusEnded` (editing ended, reported on the
// next turn of the event loop). Clearing `isFocused` never takes the focus away.
TextField {
    id: field

    property bool isFocused: false
    property alias placeholder: field.placeholderText
    signal focusEnded()

    // A field is named after its placeholder for assistive technology.
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
    Accessible.onPressAction: field.forceActiveFocus()

    font.pixelSize: 16
    color: palette.windowText
    background: null
    padding: 0
    selectByMouse: true
    wrapMode: TextInput.NoWrap
    clip: true

    // The field's own gain of the keyboard (a click, Tab, or the keyboard a
    // closing menu hands back) comes back here as isFocused: no new request.
    function requestFocusIfAsked() {
        if (isFocused && !activeFocus)
            Qt.callLater(field.takeFocus)
    }
    // The popup (an item in the window's overlay) that `item` is in, or null.
    function popupOf(item) {
        const overlay = field.Overlay.overlay
        for (let p = item; p && overlay; p = p.parent) {
            if (p.parent === overlay)
                return p
        }
        return null
    }
    // A request never takes the keyboard from an open popup: on the turn
    // it runs, a menu may have opened and taken it.
    function takeFocus() {
        const window = field.Window.window
        if (window === null || field.activeFocus)
            return
        const holder = popupOf(window.activeFocusItem)
        if (holder && holder !== popupOf(field))
            return
        field.forceActiveFocus()
    }

    onIsFocusedChanged: requestFocusIfAsked()
    onTextChanged: requestFocusIfAsked()
    Component.onCompleted: requestFocusIfAsked()
    Window.onWindowChanged: requestFocusIfAsked()
    onEditingFinished: Qt.callLater(field.focusEnded)
}
