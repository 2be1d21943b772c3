import QtQuick
import Brimlark.Views

// What a desk tool's popover shows: the tool's view over a controller made
// for this one opening, which goes with it.
Loader {
    id: pane
    required property DeskToolEntry tool
    Component.onCompleted: setSource(tool.content, { "controller": tool.makeController(pane) })
}
