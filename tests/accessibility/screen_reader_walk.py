#!/usr/bin/python3
"""The real program as a screen reader meets it: started over a small sample
tree, its accessible tree read over AT-SPI (Python's gi bindings to Atspi),
keys typed on the X server. Run under with-bridge.sh:

    with-bridge.sh /usr/bin/python3 screen_reader_walk.py BRIMLARK SAMPLE_GENERATOR

It reads the tiles a search leaves, the lock screens' fields (named, masked)
and their errors (told again when the same error comes again), the
uninstaller's review rows (check boxes named by the file, with its path and
size, checked), its alert and its result, the popovers, sheets and menus.
Wherever the keyboard goes on the way, a reader hears a name."""

import os
import re
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The bindings call the action's name by its older name.
warnings.filterwarnings("ignore", category=DeprecationWarning)
PASSWORD = "hunter2"
TIMEOUT = 60


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, check):
    """check()'s first true value; fails the walk after TIMEOUT seconds."""
    end = time.monotonic() + TIMEOUT
    while True:
        pump()
        try:
            value = check()
        except GLib.Error:
            value = None  # a node went away while it was read
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("never came: " + what)
        time.sleep(0.05)


def has(node, state):
    return node.get_state_set().contains(state)


def shown(node, depth=0):
    """Every node below node that is showing, depth first."""
    out = []
    for i in range(node.get_child_count() if depth < 60 else 0):
        child = node.get_child_at_index(i)
        if child is None or not has(child, Atspi.StateType.SHOWING):
            continue
        out.append(child)
        out.extend(shown(child, depth + 1))
    return out


def find(app, role, name=None):
    app.clear_cache()
    return [n for n in shown(app) if n.get_role_name() == role and (name is None or n.get_name() == name)]


def one(app, role, name):
    return wait_for("%s %r" % (role, name), lambda: (find(app, role, name) or [None])[0])


def press(node):
    names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    assert "Press" in names, "%s has no Press: %s" % (node.get_name(), names)
    Atspi.Action.do_action(node, names.index("Press"))


def keys(*args):
    subprocess.run(["xdotool", *args], check=True)


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


class Program:
    def __init__(self, binary, root, home):
        env = dict(os.environ, BRIMLARK_SYSTEM_ROOT=root, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                   XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache")
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL)
        self.app = wait_for("the program in the accessible tree", self._find)

    def _find(self):
        if self.process.poll() is not None:
            raise SystemExit("the program ended before its window came: status %d" % self.process.returncode)
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def end(self):
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)


class Heard:
    """What a reader was told of an event (a node showing, or taking the
    keyboard): each node the event came true for, as role and name, in order.
    A name change alone tells nothing."""

    def __init__(self, event):
        self.event = event
        self.trail = []
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register(event)

    def _heard(self, event):
        try:
            if event.detail1 == 1:
                self.trail.append((event.source.get_role_name(), event.source.get_name()))
        except GLib.Error:
            pass  # a node went away while it was read

    def end(self):
        self.listener.deregister(self.event)
        return self.trail


def search_leaves_its_tiles(app):
    field = one(app, "text", "Search Apps...")
    wait_for("the search field focused", lambda: has(field, Atspi.StateType.FOCUSED))
    keys("type", "--delay", "30", "Atlas")
    wait_for("only the tile the search leaves", lambda: [n.get_name() for n in find(app, "push button")
                                                          if n.get_description() == "Application"] == ["Atlas Maps"])


def clear_search(app):
    """Ctrl+K once every sheet has gone (a surface still closing keeps the
    keyboard, as it should), then the field emptied: every tile shows."""
    wait_for("no sheet left", lambda: not find(app, "push button", "Cancel"))
    field = one(app, "text", "Search Apps...")
    keys("key", "ctrl+k")
    wait_for("the search field focused", lambda: has(field, Atspi.StateType.FOCUSED))
    keys("key", "ctrl+a", "BackSpace")
    wait_for("the search emptied", lambda: not text_of(field))


def password_fields(app, names):
    return wait_for("the password fields " + str(names),
                    lambda: (f := find(app, "password text")) and [n.get_name() for n in f] == names and f)


def told_twice(app, button_name, alert):
    """Presses the button twice; the same error is read out each time. Returns the button."""
    heard = Heard("object:state-changed:showing")
    button = one(app, "push button", button_name)
    for times in (1, 2):
        press(button)
        wait_for("%d announcements of %r" % (times, alert), lambda: heard.trail.count(("alert", alert)) >= times)
    heard.end()
    return button


def lock_screens(program):
    app = program.app
    press(one(app, "list item", "Hidden Apps"))
    first, confirm = password_fields(app, ["Enter Password", "Confirm Password"])
    wait_for("the first field focused", lambda: has(first, Atspi.StateType.FOCUSED))
    keys("type", "--delay", "30", PASSWORD)
    masked = wait_for("the typed password's mask", lambda: text_of(first) if len(text_of(first)) == len(PASSWORD)
                      else None)
    assert not any(c in masked for c in PASSWORD), "the password reads in clear: %r" % masked
    keys("key", "Tab")
    wait_for("the confirm field focused", lambda: has(confirm, Atspi.StateType.FOCUSED))
    keys("type", "--delay", "30", "hunter3")
    button = told_twice(app, "Set Password & Enable Lock", "Passwords do not match")
    keys("key", "ctrl+a", "BackSpace")
    keys("type", "--delay", "30", PASSWORD)
    press(button)
    press(one(app, "push button", "Lock"))
    (field,) = password_fields(app, ["Enter Password"])
    wait_for("the unlock field focused", lambda: has(field, Atspi.StateType.FOCUSED))
    keys("type", "--delay", "30", "wrong")
    told_twice(app, "Unlock", "Incorrect Password")
    press(one(app, "list item", "All Apps"))


def review_rows(app):
    tile = one(app, "push button", "Atlas Maps")
    x, y = tile.get_position(Atspi.CoordType.SCREEN).x, tile.get_position(Atspi.CoordType.SCREEN).y
    keys("mousemove", str(x + 20), str(y + 20), "click", "3")
    focus = Heard("object:state-changed:focused")
    press(one(app, "menu item", "Uninstall App\u2026"))
    rows = wait_for("the review rows", lambda: find(app, "check box") if find(app, "push button", "Move to Trash")
                    else None)
    # The stage says what it is as it takes the keyboard.
    wait_for("the review stage focused", lambda: focus.trail and focus.trail[-1][1].startswith("Items found: "))
    focus.end()
    by_name = {row.get_name(): row for row in rows}
    assert any(n.endswith(".plist") for n in by_name), list(by_name)
    for name, row in by_name.items():
        description = row.get_description()
        assert name and description, "a row without its name or path: %r %r" % (name, description)
        assert re.fullmatch(r"(.*\. )?~?/.*/.*, [\d.,]+ \S+", description), "no path and size: %r" % description
        if has(row, Atspi.StateType.CHECKABLE):
            assert has(row, Atspi.StateType.CHECKED), "a preselected row says it is unchecked: %r" % name
    press(one(app, "push button", "Cancel"))


class Keyboard:
    """Follows the keyboard as a reader does: the node that has it, and every
    node that took it since `trail` was last emptied."""

    def __init__(self):
        self.node, self.trail = None, []
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register("object:state-changed:focused")

    def _heard(self, event):
        if event.detail1 == 1:
            self.node = event.source
            self.trail.append(event.source)

    def walk(self, key, role, name):
        """Presses key(the node with the keyboard) until the keyboard is on the node."""
        for _ in range(30):
            now = self.node
            if now and (now.get_role_name(), now.get_name()) == (role, name):
                return now
            keys("key", key(now))
            wait_for("the keyboard moving on", lambda: self.node != now)
        raise AssertionError("the keyboard never reached %r" % name)

    def onto(self, app, role, name):
        """A sidebar row by Shift+Tab and the arrows (only the list's current
        row takes Tab), anything else at once."""
        if role == "list item":
            return self.walk(lambda now: "Down" if now and now.get_role_name() == role else "shift+Tab", role, name)
        node = one(app, role, name)
        Atspi.Component.grab_focus(node)
        return wait_for("the keyboard on %r" % name, lambda: self.node == node and node)

    def choose(self, entry):
        self.walk(lambda now: "Down", "menu item", entry)
        keys("key", "Return")


def ancestors(node):
    for _ in range(60):
        try:
            node = node.get_parent()
        except GLib.Error:
            return  # the node went away while it was read
        if node is None:
            return
        yield node


def dialog_of(node, title):
    """The dialog called title around node, if there is one."""
    return next((a for a in ancestors(node) if (a.get_role_name(), a.get_name()) == ("dialog", title)), None)


def unnamed_dialogs(nodes):
    """The roles of the nodes still there that are, or stand in, an unnamed dialog."""
    out = []
    for n in nodes:
        try:
            out += [n.get_role_name() for a in [n, *ancestors(n)] if a.get_role_name() == "dialog" and not a.get_name()]
        except GLib.Error:
            pass  # gone, as a closed menu's entries are
    return out


def sound(what, node):
    """What shows inside node, none of it of a role a reader would hear
    wrong: tabs where there are buttons, or a node it cannot tell anything of."""
    inside = shown(node)
    unsound = [(n.get_role_name(), n.get_name()) for n in inside
               if n.get_role_name() in ("page tab list", "page tab", "unknown")]
    assert not unsound, "%s: nodes of unsound roles: %s" % (what, unsound)
    return inside


def fill_sheet(app, keyboard, title, name):
    """The name typed into the sheet's field, which has the keyboard, and
    Return: the sheet goes."""
    wait_for("the name field of " + title, lambda: (n := keyboard.node) and n.get_role_name() == "text"
             and dialog_of(n, title))
    keys("key", "ctrl+a", "BackSpace")
    keys("type", "--delay", "30", name)
    keys("key", "Return")
    wait_for(title + " closed", lambda: not find(app, "dialog", title))


# Each popover and sheet opened by keys from the control that opens it (a
# folder picker through its row's menu): the keyboard lands inside, the
# popover is named after its tool, no dialog around it, nor around anything
# that took the keyboard on the way, is unnamed, and its choices are said in
# words.
SURFACES = [
    ("Color Picker", ("push button", "Color Picker"), "space", None),
    ("Measure", ("push button", "Measure"), "space", None),
    ("QR Generator", ("push button", "QR Generator"), "space", None),
    ("Sticky Notes", ("push button", "Sticky Notes"), "space", None),
    ("Code Snippets", ("push button", "Code Snippets"), "space", None),
    ("Folder Color", ("list item", "Work"), "Menu", "Change Color..."),
    ("Folder Icon", ("list item", "Work"), "Menu", "Change Icon..."),
    ("Create Folder", ("push button", "New Folder"), "space", None),
    ("Add Apps", ("push button", "Add Apps"), "space", None),
    ("Create Workspace", ("push button", "Default"), "space", "Create Workspace..."),
    ("Delete Folder", ("list item", "Work"), "Menu", "Delete"),
]

# Each sheet confirmed by Return while the keyboard is on the selected
# folder's row: its opener pressed as a reader presses it (the keyboard stays
# on the row), else the row's menu, and the menu's entry chosen by keys.
# Where the sheet's work makes the rows anew (a folder made, a workspace made
# and shown), the keyboard goes back to a row, not by the list.
SHEETS = [
    ("Create Folder", ("push button", "New Folder"), None, "Spare"),
    ("Create Folder", ("push button", "New Folder"), None, "Box"),
    ("Edit Folder", None, "Rename", "Work"),
    ("Create Workspace", ("push button", "Default"), "Create Workspace...", "Studio"),
]


# Each menu opened by keys, and a submenu opened by Right from its row: an
# entry has the keyboard at once, and the menu is named (a context menu after
# what it was opened for). A row with a path then chooses its entries (through
# submenus; by keys, or by the pointer where the keys do not reach), presses
# the confirming button `then` by keys, and the entry removes `gone`, often
# what the menu stands on, while the reader listens: the program lives on,
# and the keyboard is outside any menu and unnamed dialog. Sort's row sorts
# the grid by category for the cards' rows after it.
def case(menu, opener, key, name, submenu=None, path=(), then=None, gone=None, by="keys"):
    return menu, opener, key, name, submenu, list(path), then, gone, by


MENUS = [
    case("a tile's", ("push button", "Atlas Maps"), "shift+F10", "Atlas Maps"),
    case("a tile's Add to Folder", ("push button", "Atlas Maps"), "shift+F10", "Add to Folder", "Add to Folder"),
    case("a tile's, into a folder", ("push button", "Calculator Plus"), "shift+F10", "Calculator Plus",
         path=["Add to Folder", "Box"]),
    case("a tile's, hiding it", ("push button", "Bare Word"), "shift+F10", "Bare Word", path=["Hide App Globally"],
         gone=("push button", "Bare Word")),
    case("a folder row's", ("list item", "Work"), "Menu", "Work"),
    case("a folder row's, deleting it", ("list item", "Spare"), "Menu", "Spare", path=["Delete"],
         then=("push button", "Delete"), gone=("list item", "Spare")),
    case("the switcher's", ("push button", "Default"), "space", "Workspaces"),
    case("the menu bar's", None, "F10", "File"),
    case("Sort", ("push button", "Sort"), "space", "Sort", path=["Category"]),
    case("a card's", ("push button", "Work"), "Menu", "Work"),
    case("a card's, deleting it", ("push button", "Work"), "Menu", "Work", path=["Delete Folder"],
         gone=("push button", "Work")),
    case("a card's, hiding it", ("push button", "Play"), "Menu", "Play", path=["Hide Folder Globally"],
         gone=("push button", "Play")),
    # Return on the card opens its panel, the keyboard on its tile.
    case("a folder panel tile's, hiding it", ("push button", "Box"), "Return", "Calculator Plus",
         path=["Hide App Globally"], gone=("push button", "Calculator Plus")),
    # The workspace a sheet made, deleted from the first one's menu.
    case("the switcher's, deleting a workspace", ("push button", "Default"), "space", "Workspaces",
         path=["Manage", "Studio", "Delete"], by="pointer"),
]


def surfaces_and_menus_open_on_a_named_control(program):
    app = program.app
    clear_search(app)
    keyboard = Keyboard()
    for name in ("Work", "Play"):
        press(one(app, "push button", "New Folder"))
        fill_sheet(app, keyboard, "Create Folder", name)
    # In the folder, whose toolbar offers "Add Apps".
    press(one(app, "list item", "Work"))
    for title, opener, key, entry in SURFACES:
        keyboard.onto(app, *opener)
        keyboard.trail = []
        keys("key", key)
        if entry:
            keyboard.choose(entry)
        dialog = wait_for("the keyboard inside " + title, lambda: keyboard.node and dialog_of(keyboard.node, title))
        unnamed = unnamed_dialogs(keyboard.trail)
        assert not unnamed, "%s: in an unnamed dialog: %s" % (title, unnamed)
        # A choice read as a symbol's identifier ("folder.fill", "laptopcomputer"), not in words.
        symbols = [n.get_name() for n in sound(title, dialog) if n.get_role_name() == "radio button"
                   and re.fullmatch(r"[a-z0-9]+(\.[a-z0-9]+)*", n.get_name())]
        assert not symbols, "%s: choices read as symbol names: %s" % (title, symbols)
        keys("key", "Escape")
        wait_for("the keyboard back from " + title, lambda: not any(
            a.get_role_name() == "dialog" for a in ancestors(keyboard.node)))
    for title, opener, entry, name in SHEETS:
        keyboard.onto(app, "list item", "Work")
        if opener:
            press(one(app, *opener))
        else:
            keys("key", "Menu")
        if entry:
            keyboard.choose(entry)
        fill_sheet(app, keyboard, title, name)
        wait_for(title + ": the keyboard on a row", lambda: keyboard.node.get_role_name() == "list item")
        if title == "Create Workspace":
            # The new one is shown; back to the first.
            keyboard.onto(app, "push button", name)
            keys("key", "space")
            wait_for("the switcher's menu", lambda: keyboard.node.get_role_name() == "menu item")
            keyboard.choose("Default")
            one(app, "push button", "Default")
    press(one(app, "list item", "All Apps"))

    def lives(menu):
        code = program.process.poll()
        assert code is None, "%s menu: the program ended: status %d" % (menu, code)
        return True

    for menu, opener, key, name, submenu, path, then, gone, by in MENUS:
        if opener:
            keyboard.onto(app, *opener)
        if menu.startswith("a folder panel"):
            keys("key", key)
            wait_for("the panel's tile", lambda: (keyboard.node.get_role_name(), keyboard.node.get_name()) == gone)
            key = "shift+F10"
        keyboard.trail = []
        keys("key", key)
        row = None
        if submenu:
            row = keyboard.walk(lambda now: "Down", "menu item", submenu)
            keys("key", "Right")
        wait_for(menu + " menu with an entry current", lambda: (n := keyboard.node) != row
                 and n.get_role_name() == "menu item" and n.get_name()
                 and n.get_parent().get_role_name() == "popup menu")
        # Straight there: the opener is not named again on the way.
        assert {n.get_role_name() for n in keyboard.trail} == {"menu item"}, menu
        popup = keyboard.node.get_parent()
        assert popup.get_name() == name, "%s menu is called %r" % (menu, popup.get_name())
        sound(menu + " menu", popup)
        if not path:
            keys("key", *["Escape"] * (2 if submenu else 1))
            wait_for("the keyboard back from " + menu + " menu",
                     lambda: keyboard.node.get_role_name() != "menu item")
            continue
        for entry in path:
            menus = len(find(app, "popup menu"))
            if by == "keys":
                keyboard.choose(entry)
            else:
                # The newest menu's entry: the switcher's own rows name workspaces too.
                node = wait_for("menu item %r" % entry, lambda: find(app, "menu item", entry))[-1]
                at = node.get_position(Atspi.CoordType.SCREEN)
                keys("mousemove", str(at.x + 10), str(at.y + 5), "click", "1")
            if entry != path[-1]:
                # A submenu's row: the submenu is open before the next entry.
                wait_for("the submenu of " + entry, lambda: len(find(app, "popup menu")) > menus)
        if then:
            wait_for("the confirming " + then[1], lambda: find(app, *then))
            keyboard.walk(lambda now: "Tab", *then)
            keys("key", "Return")
        if gone:
            wait_for(menu + ": %s %r gone" % gone, lambda: lives(menu) and not find(app, *gone))
        # Somewhere else than what went or confirmed it, and in no menu.
        node = wait_for("the keyboard on after " + menu + " menu", lambda: lives(menu) and (n := keyboard.node)
                        and (n.get_role_name(), n.get_name()) not in (gone, then)
                        and n.get_role_name() not in ("menu item", "popup menu", "invalid")
                        and not any(a.get_role_name() == "popup menu" for a in ancestors(n)) and n)
        assert not unnamed_dialogs([node]), "%s: the keyboard is on %s %r in an unnamed dialog" % (
            menu, node.get_role_name(), node.get_name())
    keyboard.listener.deregister("object:state-changed:focused")
    lives("the last")
    # The bar and the scroll bars say what they are too.
    one(app, "menu bar", "Menu Bar")
    assert all(n.get_name() for n in find(app, "scroll bar")), "a scroll bar without a name"


def uninstall_by_keys(app):
    """An application removed by keys alone: its menu, the review, the
    alert before a permanent removal (a dialog named by its title), the
    result, and Done closing the sheet."""
    clear_search(app)
    keyboard = Keyboard()
    keyboard.onto(app, "push button", "Brim Notes")
    keys("key", "shift+F10")
    keyboard.choose("Uninstall App\u2026")
    wait_for("the review stage focused", lambda: (n := keyboard.node) and n.get_name().startswith("Items found: "))
    keyboard.walk(lambda now: "Tab", "push button", "Delete Permanently")
    keys("key", "space")
    cancel = wait_for("the alert's Cancel focused", lambda: (n := keyboard.node) and n.get_name() == "Cancel"
                      and any(a.get_role_name() == "alert" for a in ancestors(n)) and n)
    dialogs = [a.get_name() for a in ancestors(cancel) if a.get_role_name() == "dialog"]
    assert dialogs[0] == "Permanently Delete Files", "the alert is in a dialog called %r" % dialogs[0]
    keyboard.walk(lambda now: "Tab", "push button", "Permanently Delete")
    keys("key", "space")
    wait_for("the result's Done", lambda: (n := keyboard.node) and (n.get_role_name(), n.get_name())
             == ("push button", "Done"))
    keyboard.trail = []
    keys("key", "space")
    wait_for("the sheet closed", lambda: not find(app, "push button", "Done"))
    # Straight to the search field: the removed application's tile is not read first.
    field = one(app, "text", "Search Apps...")
    wait_for("the search field focused", lambda: has(field, Atspi.StateType.FOCUSED))
    heard = [(n.get_role_name(), n.get_name()) for n in keyboard.trail]
    assert heard == [("text", "Search Apps...")], "after Done the keyboard went by: %s" % heard
    keyboard.listener.deregister("object:state-changed:focused")


def main():
    binary, generator = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="brimlark-walk.") as work:
        root, home = os.path.join(work, "root"), os.path.join(work, "home")
        subprocess.run([sys.executable, generator, root, "--home", home], check=True, stdout=subprocess.DEVNULL)
        program = Program(binary, root, home)
        # Every node that takes the keyboard on the way, each screen's checked
        # as it ends: a reader hears a name at every step.
        focus = Heard("object:state-changed:focused")
        screens = [
            ("the search", lambda: search_leaves_its_tiles(program.app)),
            ("the review", lambda: (review_rows(program.app), keys("key", "Escape"))),
            ("an uninstall", lambda: uninstall_by_keys(program.app)),
            ("the lock screens", lambda: lock_screens(program)),
            ("the popovers, sheets and menus", lambda: surfaces_and_menus_open_on_a_named_control(program)),
        ]
        try:
            for screen, walk in screens:
                walk()
                pump()
                unnamed = [focus.trail[max(i - 2, 0):i + 1] for i, (_, name) in enumerate(focus.trail) if not name]
                assert not unnamed, "%s: the keyboard went to nodes without a name, after: %s" % (screen, unnamed)
                focus.trail.clear()
        finally:
            focus.end()
            program.end()
    print("the walk read every screen")


if __name__ == "__main__":
    main()
