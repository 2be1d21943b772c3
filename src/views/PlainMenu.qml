import QtQuick
import Brimlark.Views
import QtQuick.Controls

// A menu whose rows, submenu rows included, show their titles as plain text.
// The style's own rows draw a submenu's title as rich text with mnemonics,
// and an image tag in such a title ends the program on this Qt.
Menu {
    id: menu

    delegate: PlainMenuItem {}

    // Assistive technology meets the menu by its title (a context menu's
    // is what it was opened for).
    PopupNode {
        popup: menu
        name: menu.title
    }

    // The style's list, whose scroll indicator is drawn only: in the tree it
    // would be a nameless node of unknown role along the menu's edge.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: menu.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {
            Accessible.ignored: true
        }
    }

    // A press outside closes the menu and goes no further (a tile under it
    // launches nothing): a modal popup's dimmer takes that press, and this
    // one draws nothing. A modal popup without a dimmer passes the press on.
    // A cascading submenu stands on the row it opens from and leaves the
    // menu under it to the pointer.
    modal: !(parent instanceof MenuItem)
    Overlay.modal: Item {}

    // A menu opened again (with rows made anew) keeps its list as the place
    // of the keyboard, which would take it before anything else.
    onAboutToShow: contentItem.focus = false

    // Opened by a key, the menu starts on its first entry that can be chosen:
    // the keyboard, and a screen reader with it, is on an entry at once.
    // A submenu opened by a key (Right, Return) comes with its first entry
    // current, chosen before it opened: the keyboard is given to it here,
    // as the list gave it up on the way (see onAboutToShow).
    onOpened: {
        if (!InputOrigin.lastWasKeyboard())
            return
        let index = currentIndex
        for (let i = 0; index < 0 && i < count; ++i) {
            const item = itemAt(i)
            if (item instanceof MenuItem && item.enabled)
                index = i
        }
        if (index < 0)
            return
        // The list moves its rows into itself as it lays them out; a row
        // moved while it has the keyboard loses it and takes it back, and a
        // screen reader names the menu's opener between.
        contentItem.forceLayout()
        if (currentIndex === index)
            itemAt(index).forceActiveFocus()
        else
            currentIndex = index
    }
}
