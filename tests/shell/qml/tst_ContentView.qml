import QtQuick
import QtQuick.Controls
import QtTest
import Brimlark.Shell

// The window's content, sidebar and grid together, with the Library menu's
// Ctrl+1 as the window declares it: what becomes of a panel opened over the
// grid when the user moves between sections.
TestCase {
    id: test
    name: "ContentView"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    property var fixture

    Component {
        id: windowComponent
        Item {
            anchors.fill: parent
            property var fixture
            ContentView {
                anchors.fill: parent
                viewModel: parent.fixture.viewModel
                workspaceManager: parent.fixture.workspaceManager
                deskTools: parent.fixture.deskTools
                uninstallerServices: parent.fixture.uninstallerServices
            }
            LibraryAction { section: SidebarSelection.Kind.allApps }
        }
    }

    function init() {
        failOnWarning(/.?/)
        fixture = ShellTest.fixture()
    }
    function cleanup() {
        fixture = null
    }

    // Every item below item (itself included) with the object name.
    function itemsNamed(item, name, out) {
        if (item.objectName === name)
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            itemsNamed(item.children[i], name, out)
        return out
    }
    // A click on the visible row of the sidebar's list with the title.
    function clickRow(window, title) {
        const stack = [findChild(window, "sidebarView")]
        while (stack.length) {
            const item = stack.pop()
            if (item.visible && item.title === title)
                return mouseClick(item, item.width / 2, item.height / 2)
            for (let i = 0; item.visible && i < item.children.length; ++i)
                stack.push(item.children[i])
        }
        fail("no sidebar row " + title)
    }
    // Another workspace chosen from the switcher's menu, and back.
    function workspaceRoundTrip(window) {
        const switcher = findChild(window, "workspaceSwitcher")
        for (const name of ["Play", "Home"]) {
            tryVerify(() => switcher.menu === null)
            mouseClick(findChild(switcher, "workspaceMenuButton"))
            tryVerify(() => switcher.menu && switcher.menu.opened)
            const row = findChild(switcher.menu.contentItem, "workspaceRow:" + name)
            waitForItemPolished(switcher.menu.contentItem)
            // Not a double click with the click that opened the menu.
            mouseClick(row, row.width / 2, row.height / 2, Qt.LeftButton, Qt.NoModifier,
                       Qt.styleHints.mouseDoubleClickInterval + 50)
            tryVerify(() => switcher.workspace.name === name)
        }
    }

    // A panel open when the hidden section is chosen: its lock screen comes
    // up alone. A hidden folder's panel open when the section is left: it
    // goes with the section's content. Either way, a click where the panel's
    // tile stood launches nothing.
    function test_noPanelStandsOverALockScreen_data() {
        const locking = (tag, password, screen) => ({ tag, password, start: "All Apps", card: "Games", screen,
                                                       move: w => clickRow(w, "Hidden Apps") })
        const leaving = (tag, move) => ({ tag, password: true, start: "Hidden Apps", card: "Secret",
                                          screen: "gridContent", move })
        return [
            locking("locked", true, "unlockHiddenView"),
            locking("no password", false, "setupHiddenLockView"),
            leaving("left by the sidebar's All Apps", w => clickRow(w, "All Apps")),
            leaving("left by Ctrl+1", w => keyClick(Qt.Key_1, Qt.ControlModifier)),
            leaving("left by a workspace round trip", w => workspaceRoundTrip(w)),
        ]
    }

    function test_noPanelStandsOverALockScreen(data) {
        const grid = fixture.grid
        fixture.workspaceManager.createWorkspace("Play", "star", "#FF3B30")
        fixture.workspaceManager.createWorkspace("Home", "house", "#007AFF")
        grid.publishIn(["Alpha", "Bravo"], ["Games", "Games"])
        // Category cards in All Apps for a category's panel.
        if (data.card === "Games")
            grid.setSortOption("Category")
        grid.makeFolder("Secret", ["Bravo"])
        grid.hideFolder("Secret")
        grid.hideApps(["Alpha"])
        const lock = fixture.viewModel.hiddenItemsLock
        if (data.password)
            verify(grid.setPassword("pw"))
        const window = createTemporaryObject(windowComponent, test, { "fixture": fixture })
        const view = findChild(window, "appGridView")
        // Laid out and taking input once the search field has the keyboard.
        tryVerify(() => view.toolbar.searchField.activeFocus)
        clickRow(window, data.start)
        compare(fixture.viewModel.selectionTitle, data.start)
        if (data.start === "All Apps")
            lock.lock()
        else
            verify(lock.contentShown)

        let card = null
        tryVerify(() => (card = itemsNamed(view, "categoryCard", []).find(c => c.controller.title === data.card))
                        && card.visible, 5000, "the card " + data.card)
        mouseClick(card, card.width / 2, card.height - 24)
        const overlay = findChild(view, "gridOverlay")
        verify(overlay.active)
        compare(overlay.item.categoryName, data.card)
        const apps = findChild(overlay.item, "panelApps")
        waitForItemPolished(apps)
        const tile = itemsNamed(apps, "appTile", [])[0]
        compare(tile.name, "Bravo")
        const at = tile.mapToItem(view, tile.width / 2, tile.height / 2)

        data.move(window)
        compare(view.pane.item.objectName, data.screen)
        verify(!lock.contentShown)
        verify(!overlay.active)
        mouseClick(view, at.x, at.y)
        compare(grid.launched, [])
    }
}
