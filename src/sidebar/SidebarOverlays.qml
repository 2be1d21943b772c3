import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlark.Views
import Brimlark.Sidebar

// What the sidebar shows over the window on demand: a folder row's menu, the
// folder pickers, the folder and workspace sheets and the delete
// confirmation. SidebarView makes it the first time one of them is wanted.
Item {
    id: overlays

    required property Item sidebar
    required property SidebarController controller
    readonly property alias folderMenu: folderMenu

    // Opens whatever the controller already asked for before this was made.
    Component.onCompleted: {
        sidebar.rememberFocus()
        if (controller.showingIconPopover)
            placePopover(iconPopover, true, controller.folderForIconPopover)
        if (controller.showingColorPopover)
            placePopover(colorPopover, true, controller.folderForColorPopover)
        if (controller.showingAddFolder)
            createSheet.open()
        if (controller.showingRenameFolder)
            editSheet.open()
        if (controller.showingAddWorkspace)
            createWorkspaceSheet.open()
        if (controller.showingEditWorkspace)
            editWorkspaceSheet.open()
        if (controller.showingDeleteConfirmation)
            deleteAlert.open()
    }

    // A folder row's context menu, made from the controller's entries each
    // time it opens. Its rows are made with a parent: a row without one is
    // the garbage collector's, and the open menu would lose it.
    PlainMenu {
        id: folderMenu
        objectName: "folderMenu"
        // The id of the folder the menu is for.
        property string folderID

        function openFor(f, row, x, y) {
            overlays.sidebar.rememberFocus()
            folderID = f.idText
            // Assistive technology meets the menu by the folder's name.
            title = f.name
            MadeItems.clearMenu(folderMenu)
            // The rows have an owner: made without one, the JavaScript
            // collector may take them while the menu shows.
            for (const entry of controller.menuEntries(folderID)) {
                if (entry.kind === MenuEntry.Kind.divider) {
                    addItem(menuDivider.createObject(overlays))
                } else {
                    addItem(actionItem.createObject(overlays, {
                        text: entry.title, destructive: entry.destructive, folderAction: entry.action }))
                }
            }
            popup(row, x, y)
            // Rows added while the menu was closed are laid out only on request.
            contentItem.forceLayout()
        }
    }
    Component {
        id: actionItem
        PlainMenuItem {
            // A SidebarController.FolderAction.
            property int folderAction
            onTriggered: controller.triggerMenu(folderAction, folderMenu.folderID)
        }
    }
    Component {
        id: menuDivider
        MenuSeparator { objectName: "folderMenuDivider" }
    }

    // The pickers open beside the row of their folder, moved as far as
    // needed to lie whole inside the window.
    Popover {
        id: iconPopover
        objectName: "iconPopover"
        title: qsTr("Folder Icon")
        padding: 12
        margins: 8
        width: 360
        x: overlays.sidebar.width - 8
        // Takes the keyboard: Tab walks its controls, Escape closes it.
        onClosed: controller.closeIconPopover()
        contentItem: Loader {
            active: iconPopover.visible
            sourceComponent: FolderIconPickerPopoverView {
                folder: controller.folderForIconPopover
                catalog: overlays.sidebar.catalog
            }
        }
    }
    Popover {
        id: colorPopover
        objectName: "colorPopover"
        title: qsTr("Folder Color")
        padding: 12
        margins: 8
        contentWidth: 200
        x: overlays.sidebar.width - 8
        onClosed: controller.closeColorPopover()
        contentItem: Loader {
            id: colorLoader
            active: colorPopover.visible
            sourceComponent: FolderColorPickerPopoverView {
                folder: controller.folderForColorPopover
                catalog: overlays.sidebar.catalog
                Component.onCompleted: appear()
            }
        }
    }

    function placePopover(popover, showing, folder) {
        const row = showing ? sidebar.rowFor(folder) : null
        if (!row) {
            popover.close()
            return
        }
        // The popover gives the keyboard back where it was before the
        // row's menu that opened it.
        sidebar.rememberFocus()
        if (sidebar.focusBeforeOverlay) {
            popover.returnFocusTo = sidebar.focusBeforeOverlay
            popover.returnFocusShown = sidebar.focusBeforeOverlayShown
            sidebar.focusBeforeOverlay = null
        }
        popover.y = Math.max(0, row.mapToItem(sidebar, 0, 0).y - 12)
        if (popover.visible && popover === colorPopover && colorLoader.item)
            colorLoader.item.appear()
        popover.open()
    }

    Connections {
        target: controller
        function onFolderForIconPopoverChanged() {
            overlays.placePopover(iconPopover, controller.showingIconPopover, controller.folderForIconPopover)
        }
        function onFolderForColorPopoverChanged() {
            overlays.placePopover(colorPopover, controller.showingColorPopover, controller.folderForColorPopover)
        }
        function onShowingAddFolderChanged() { overlays.show(createSheet, controller.showingAddFolder) }
        function onShowingRenameFolderChanged() { overlays.show(editSheet, controller.showingRenameFolder) }
        function onShowingAddWorkspaceChanged() { overlays.show(createWorkspaceSheet, controller.showingAddWorkspace) }
        function onShowingEditWorkspaceChanged() { overlays.show(editWorkspaceSheet, controller.showingEditWorkspace) }
        function onShowingDeleteConfirmationChanged() { overlays.show(deleteAlert, controller.showingDeleteConfirmation) }
    }

    // A sheet or the alert takes the keyboard while it shows and gives it
    // back to where it was as it starts to go: once closed, the window would
    // first hand it to what had it before, and a row the sheet's work made
    // anew (a folder or workspace made) would leave it on the list, a panel
    // without a name, until the row in its place took it.
    function show(surface, showing) {
        if (showing) {
            sidebar.rememberFocus()
            surface.open()
        } else {
            surface.close()
        }
    }

    EditingSheet {
        id: createSheet
        onAboutToHide: overlays.sidebar.restoreFocus(true)
        objectName: "createFolderSheet"
        parent: Overlay.overlay
        title: qsTr("Create Folder")
        confirmText: qsTr("Create")
        onConfirmed: controller.createFolder()
        onCancelled: controller.cancelCreateFolder()
        FolderCustomizerView {
            Layout.fillWidth: true
            name: controller.newFolderName
            selectedIcon: controller.selectedFolderIcon
            selectedColor: controller.selectedFolderColor
            onNameEdited: name => controller.newFolderName = name
            onIconChosen: icon => controller.selectedFolderIcon = icon
            onColorChosen: color => controller.selectedFolderColor = color
        }
    }
    EditingSheet {
        id: editSheet
        onAboutToHide: overlays.sidebar.restoreFocus(true)
        objectName: "editFolderSheet"
        parent: Overlay.overlay
        title: qsTr("Edit Folder")
        confirmText: qsTr("Save")
        onAboutToShow: controller.renameSheetAppeared()
        onConfirmed: controller.saveRenameFolder()
        onCancelled: controller.cancelRenameFolder()
        FolderCustomizerView {
            Layout.fillWidth: true
            name: controller.renameFolderName
            selectedIcon: controller.selectedFolderIcon
            selectedColor: controller.selectedFolderColor
            onNameEdited: name => controller.renameFolderName = name
            onIconChosen: icon => controller.selectedFolderIcon = icon
            onColorChosen: color => controller.selectedFolderColor = color
        }
    }

    EditingSheet {
        id: createWorkspaceSheet
        onAboutToHide: overlays.sidebar.restoreFocus(true)
        objectName: "createWorkspaceSheet"
        parent: Overlay.overlay
        title: qsTr("Create Workspace")
        confirmText: qsTr("Create")
        onConfirmed: controller.createWorkspace()
        onCancelled: controller.cancelCreateWorkspace()
        WorkspaceCustomizerView {
            Layout.fillWidth: true
            name: controller.newWorkspaceName
            selectedIcon: controller.selectedWorkspaceIcon
            selectedColor: controller.selectedWorkspaceColor
            onNameEdited: name => controller.newWorkspaceName = name
            onIconChosen: icon => controller.selectedWorkspaceIcon = icon
            onColorChosen: color => controller.selectedWorkspaceColor = color
        }
    }
    EditingSheet {
        id: editWorkspaceSheet
        onAboutToHide: overlays.sidebar.restoreFocus(true)
        objectName: "editWorkspaceSheet"
        parent: Overlay.overlay
        title: qsTr("Edit Workspace")
        confirmText: qsTr("Save")
        onConfirmed: controller.saveEditWorkspace()
        onCancelled: controller.cancelEditWorkspace()
        WorkspaceCustomizerView {
            Layout.fillWidth: true
            name: controller.editWorkspaceName
            selectedIcon: controller.editWorkspaceIcon
            selectedColor: controller.editWorkspaceColor
            onNameEdited: name => controller.editWorkspaceName = name
            onIconChosen: icon => controller.editWorkspaceIcon = icon
            onColorChosen: color => controller.editWorkspaceColor = color
        }
    }

    Dialog {
        id: deleteAlert
        objectName: "deleteFolderAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Takes the keyboard: Tab walks the two buttons, Escape cancels.
        focus: true
        width: 300
        padding: 16
        title: qsTr("Delete Folder")
        closePolicy: Popup.CloseOnEscape
        // The keyboard goes back as the alert starts to close: its Delete
        // took the row it was opened from, and the alert, once closed, would
        // hand it to the list that row left before the row in its place.
        onAboutToHide: overlays.sidebar.restoreFocus(true)
        onClosed: controller.showingDeleteConfirmation = false
        // Assistive technology meets the alert by its title, its sentence
        // as a text inside it. Texts, not Labels: a Label takes the
        // plain-text role back when assistive technology starts.
        header: null
        contentItem: ColumnLayout {
            objectName: "deleteAlertBody"
            spacing: 8
            Accessible.role: Accessible.AlertMessage
            Accessible.name: deleteAlert.title
            Text {
                text: deleteAlert.title
                textFormat: Text.PlainText
                font.bold: true
                color: deleteAlert.palette.windowText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "deleteAlertMessage"
                Layout.fillWidth: true
                text: controller.deleteMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: deleteAlert.palette.windowText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // "Cancel", then "Delete", at the alert's right edge, in a plain
        // panel: a DialogButtonBox tells assistive technology it is a list
        // of page tabs on this Qt.
        footer: Item {
            objectName: "deleteAlertButtons"
            implicitWidth: buttonRow.implicitWidth + 12
            implicitHeight: buttonRow.implicitHeight + 12
            Accessible.role: Accessible.Pane
            RowLayout {
                id: buttonRow
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Button {
                    objectName: "deleteCancelButton"
                    text: qsTr("Cancel")
                    // The keyboard starts here: a reader hears the alert's
                    // first button, not nothing at all.
                    focus: true
                    Accessible.name: text
                    Accessible.onPressAction: deleteAlert.reject()
                    onClicked: deleteAlert.reject()
                    Keys.onReturnPressed: deleteAlert.reject()
                    Keys.onEnterPressed: deleteAlert.reject()
                }
                Button {
                    objectName: "deleteConfirmButton"
                    text: qsTr("Delete")
                    palette.buttonText: "#FF3B30"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: controller.confirmDelete()
                }
            }
        }
        onRejected: controller.showingDeleteConfirmation = false
    }
}
