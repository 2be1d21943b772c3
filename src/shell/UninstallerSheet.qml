import QtQuick
import Brimlark.Tools
import Brimlark.Uninstaller

// The uninstall sheet's view, as the grid's sheet makes it. ContentView loads
// this apart from the window, in the background: it never shows in the first frame.
Item {
    id: sheet

    // What each uninstall sheet works with, or null.
    property UninstallerServices uninstallerServices: null

    readonly property Component uninstaller: Component {
        AppUninstallerView {
            services: sheet.uninstallerServices
        }
    }
}
