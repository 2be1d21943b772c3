import QtQuick
import QtQuick.Templates as T

// What assistive technology meets around a popup's content: a dialog node
// (a menu's popup menu node), named here (Popup { id: p; PopupNode { popup: p; name: qsTr("...") } }),
// or left out where the content names itself (`ignored`). That node is the
// popup's own item, which only a script reaches: a Popup is no Item to
// carry Accessible itself. Typed as the popup every style's Popup, Menu and
// Dialog derive from.
QtObject {
    id: node

    required property T.Popup popup
    property string name
    property bool ignored: false

    function apply() {
        const item = popup && popup.contentItem ? popup.contentItem.parent : null
        if (!item)
            return
        item.Accessible.name = name
        item.Accessible.ignored = ignored
    }
    onNameChanged: apply()
    onIgnoredChanged: apply()
    Component.onCompleted: apply()

    property Connections contentWatch: Connections {
        target: node.popup
        function onContentItemChanged() { node.apply() }
    }
}
