/*
 * Checks GridToolbarController: when the search field may take the focus, what ends the search
 * bar, which back button and trailing control a selection gets, the sort menu, and the desk tool
 * popovers. The fixture supplies the notification center, view model, catalog and hidden-items
 * lock, and its clock runs the controller's deferred focus writes. One check builds a small QML
 * window to test windowBusy against real focus and popups.
 */
#include "GridFixture.h"

#include "grid/GridToolbarController.h"
#include "shell/BrimlarkApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brimlark;
using Accessory = GridToolbarController::SearchAccessory;
using Trailing = GridToolbarController::TrailingControl;
using Kind = SidebarSelection::Kind;

namespace {

class GridToolbarControllerTest : public ::testing::Test
{
protected:
    // The apps are published after the controller is wired, so it sees them arrive.
    GridToolbarControllerTest()
    {
        toolbar.setNotificationCenter(f.center);
        toolbar.setViewModel(&f.vm());
        toolbar.setCatalog(&f.finder);
        toolbar.setHiddenItemsLock(f.vm().hiddenItemsLock());
        f.publish(QStringList { QStringLiteral("Alpha"), QStringLiteral("Bravo") });
    }

    enum class Hidden { notSelected, noPassword, locked, unlocked };
    // Selects the hidden section in the given state, setting a password first for the locked and
    // unlocked states; notSelected leaves the selection as it is.
    void enter(Hidden state)
    {
        if (state == Hidden::notSelected) {
            return;
        }
        if (state != Hidden::noPassword) {
            ASSERT_TRUE(f.setPassword(QStringLiteral("secret")));
        }
        f.vm().setSelection(SidebarSelection(Kind::hidden));
        if (state == Hidden::locked) {
            f.vm().hiddenItemsLock()->lock();
        } else if (state == Hidden::unlocked) {
            f.vm().hiddenItemsLock()->setUnlocked(true);
        }
    }

    test::GridFixture f;
    GridToolbarController toolbar;
    // Only the measure tool opens again with the ruler.
    DeskToolEntry notesTool { { u"note.text"_qs, u"Sticky Notes"_qs, {}, false, {} } };
    DeskToolEntry measureTool { { u"ruler"_qs, u"Measure"_qs, {}, true, {} } };
};

TEST_F(GridToolbarControllerTest, GuardedTriggersFocusUnlessTheHiddenSectionIsLockedOrWithoutPassword)
{
    // Four ways focus is asked for: two notifications, setting the selection to itself, and the
    // search bar appearing.
    const std::vector<std::pair<const char *, std::function<void()>>> triggers {
        { "hot key", [this] { f.center.post(Notifications::HotkeyTriggered); } },
        { "search command", [this] { f.center.post(Notifications::SearchFocusRequested); } },
        { "selection", [this] { f.vm().setSelection(f.vm().selection()); } },
        { "appearing", [this] { toolbar.searchBarAppeared(); } },
    };
    // Each state maps to whether focus may be taken: everywhere except a hidden section with no
    // password or a locked one.
    const std::vector<std::pair<Hidden, bool>> states { { Hidden::notSelected, true },
        { Hidden::noPassword, false }, { Hidden::locked, false }, { Hidden::unlocked, true } };
    for (const auto &[state, allowed] : states) {
        for (const auto &[name, fire] : triggers) {
            // Each pass starts from All Apps with security disabled, so no state leaks from the
            // previous pass.
            f.vm().setSelection(SidebarSelection(Kind::allApps));
            f.vm().hiddenItemsLock()->disableSecurity();
            enter(state);
            // Focus is cleared first, so only the trigger can set it.
            toolbar.setSearchFocused(false);
            fire();
            EXPECT_EQ(toolbar.isSearchFocused(), allowed) << name << " in state " << int(state);
        }
    }
}

TEST_F(GridToolbarControllerTest, AppearingWritesTrueAgainLaterWithoutAskingTheGuardAgain)
{
    // Appearing focuses at once and schedules a second true write for 300 ms later. That write
    // lands even after the section is locked and the focus cleared, at 300 ms and not 299.
    toolbar.searchBarAppeared();
    EXPECT_TRUE(toolbar.isSearchFocused());
    enter(Hidden::locked);
    toolbar.setSearchFocused(false);
    f.advance(299);
    EXPECT_FALSE(toolbar.isSearchFocused());
    f.advance(1);
    EXPECT_TRUE(toolbar.isSearchFocused());
}

TEST_F(GridToolbarControllerTest, ActivationWritesFalseAtOnceThenTrueOnTheNextTurn)
{
    for (auto trigger :
        { &GridToolbarController::applicationBecameActive, &GridToolbarController::windowBecameKey }) {
        toolbar.setSearchFocused(true);
        QSignalSpy writes(&toolbar, &GridToolbarController::isSearchFocusedChanged);
        (toolbar.*trigger)();
        EXPECT_FALSE(toolbar.isSearchFocused());
        f.advance(0);
        EXPECT_TRUE(toolbar.isSearchFocused());
        EXPECT_EQ(writes.count(), 2);
    }
}

TEST_F(GridToolbarControllerTest, UnlockingFocusesWithoutTheGuardAndLockingWritesNothing)
{
    enter(Hidden::locked);
    toolbar.setSearchFocused(false);
    // Unlocking focuses the field directly, and locking leaves the focus as it is.
    f.vm().hiddenItemsLock()->setUnlocked(true);
    EXPECT_TRUE(toolbar.isSearchFocused());
    toolbar.setSearchFocused(false);
    f.vm().hiddenItemsLock()->lock();
    EXPECT_FALSE(toolbar.isSearchFocused());
}

// Popovers, sheets and menus share the window with the field here, so a
// request would pull the typing out of them.
TEST_F(GridToolbarControllerTest, NothingTakesTheFocusFromAnOpenPopoverSheetOrMenu)
{
    // Three blockers: an open desk tool popover, the sort menu, and the app picker sheet.
    const std::vector<std::pair<const char *, std::function<void(bool)>>> blockers {
        { "popover",
            [this](bool on) {
                toolbar.setDeskTools({ &measureTool, &notesTool });
                on ? toolbar.openDeskTool(1) : toolbar.deskToolClosed(1);
            } },
        { "sort menu", [this](bool on) { toolbar.setProperty("sortMenuOpen", on); } },
        { "app picker", [this](bool on) { f.vm().setShowingAppPicker(on); } },
    };
    for (const auto &[name, block] : blockers) {
        toolbar.setSearchFocused(false);
        block(true);
        // Neither a request nor the bar appearing may focus the field while a blocker is open.
        f.center.post(Notifications::SearchFocusRequested);
        toolbar.searchBarAppeared();
        EXPECT_FALSE(toolbar.isSearchFocused()) << name;
        // A deferred write finds the blocker opened meanwhile.
        block(false);
        // Activation schedules its writes while nothing blocks, and a blocker opens before they
        // run. The deferred true must check again when it runs.
        toolbar.windowBecameKey();
        block(true);
        f.advance(300);
        EXPECT_FALSE(toolbar.isSearchFocused()) << name;
        block(false);
        // With the blocker closed, a hot key focuses the field again.
        f.center.post(Notifications::HotkeyTriggered);
        EXPECT_TRUE(toolbar.isSearchFocused()) << name;
    }
}

TEST_F(GridToolbarControllerTest, AnOpenPopupOrAnotherEditorInTheWindowBlocksTheField)
{
    QQmlEngine engine;
    // Prepares the engine the way the app does before the component is built.
    BrimlarkApp::prepareEngine(engine);
    QQmlComponent component(&engine);
    // A window with two text fields, a popup and a tooltip to open in turn.
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 300; height: 200
            property alias field: field
            property alias other: other
            property alias popup: popup
            property alias tip: tip
            Column { TextField { id: field } TextField { id: other } }
            Popup { id: popup; width: 50; height: 50 }
            ToolTip { id: tip; text: "hint" }
        })",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto item = [&](const char *name) { return window->property(name).value<QObject *>(); };
    auto *field = qobject_cast<QQuickItem *>(item("field"));
    auto *other = qobject_cast<QQuickItem *>(item("other"));

    field->forceActiveFocus();
    // The field's own focus does not make the window busy, and an open tooltip does not either.
    // Another focused editor or an open popup does.
    EXPECT_FALSE(GridToolbarController::windowBusy(field));
    QMetaObject::invokeMethod(item("tip"), "open");
    EXPECT_FALSE(GridToolbarController::windowBusy(field));
    other->forceActiveFocus();
    EXPECT_TRUE(GridToolbarController::windowBusy(field));
    field->forceActiveFocus();
    QMetaObject::invokeMethod(item("popup"), "open");
    EXPECT_TRUE(GridToolbarController::windowBusy(field));
}

TEST_F(GridToolbarControllerTest, TheSearchBarEndsInTheBadgeTheClearButtonOrNothing)
{
    const struct
    {
        const char *query;
        bool focused;
        Accessory expected;
    } rows[] { { "", false, Accessory::ShortcutBadge }, { "", true, Accessory::Nothing },
        { "a", false, Accessory::ClearButton }, { "a", true, Accessory::ClearButton } };
    for (const auto &row : rows) {
        f.vm().setSearchQuery(QString::fromLatin1(row.query));
        toolbar.setSearchFocused(row.focused);
        EXPECT_EQ(toolbar.searchAccessory(), row.expected) << row.query << row.focused;
    }
    // Focus is still on from the last row, so an emptied query gives nothing, not the badge.
    toolbar.clearSearch();
    EXPECT_TRUE(f.vm().searchQuery().isEmpty());
    EXPECT_EQ(toolbar.searchAccessory(), Accessory::Nothing);
}

TEST_F(GridToolbarControllerTest, TheSelectionDecidesTheBackButtonAndTheTrailingControl)
{
    const AppFolder folder = f.makeFolder(QStringLiteral("Work")).value<AppFolder>();
    const struct
    {
        std::optional<SidebarSelection> selection;
        bool back;
        Trailing trailing;
    } rows[] { { SidebarSelection(Kind::allApps), false, Trailing::SortMenu },
        { SidebarSelection::ofFolder(folder), false, Trailing::AddApps },
        { SidebarSelection::ofCategory(QStringLiteral("Games")), true, Trailing::None },
        { SidebarSelection(Kind::recents), false, Trailing::None },
        { SidebarSelection(Kind::hidden), false, Trailing::None }, { std::nullopt, false, Trailing::None } };
    for (const auto &row : rows) {
        f.vm().setSelection(row.selection);
        EXPECT_EQ(toolbar.showsBackButton(), row.back);
        EXPECT_EQ(toolbar.trailingControl(), row.trailing);
    }

    f.vm().setSelection(SidebarSelection::ofCategory(QStringLiteral("Games")));
    // The back action returns to All Apps.
    toolbar.showAllApps();
    EXPECT_EQ(f.vm().selection(), SidebarSelection(Kind::allApps));

    f.vm().setSelection(SidebarSelection::ofFolder(folder));
    // Add Apps hands the selected folder to the picker and shows the picker.
    toolbar.addApps();
    ASSERT_TRUE(f.vm().folderForPicker());
    EXPECT_EQ(f.vm().folderForPicker()->id, folder.id);
    EXPECT_TRUE(f.vm().showingAppPicker());
}

TEST_F(GridToolbarControllerTest, TheSortMenuChecksTheCurrentOptionAndStoresTheChoice)
{
    // An entry counts as checked when its symbol is non-empty.
    auto checked = [this] {
        QStringList out;
        for (const auto &entry : toolbar.sortOptions()) {
            if (!entry.toMap().value(QStringLiteral("symbol")).toString().isEmpty()) {
                out << entry.toMap().value(QStringLiteral("title")).toString();
            }
        }
        return out;
    };
    EXPECT_EQ(checked(), QStringList { QStringLiteral("A to Z") });
    // Choosing index 1 checks "Z to A", stores that title in the defaults under the All Apps sort
    // key, and reverses the list so Bravo comes first.
    toolbar.chooseSortOption(1);
    EXPECT_EQ(checked(), QStringList { QStringLiteral("Z to A") });
    EXPECT_EQ(f.defaults.string(AppFinder::allAppsSortKey.toStdString()), "Z to A");
    EXPECT_EQ(f.vm().filteredApps().first().name(), u"Bravo");
    // An index past the options changes nothing.
    toolbar.chooseSortOption(7);
    EXPECT_EQ(checked(), QStringList { QStringLiteral("Z to A") });
}

TEST_F(GridToolbarControllerTest, ButtonsOnlyOpenAndAReopenBringsTheMeasurePopoverWhileTheRulerShows)
{
    toolbar.setDeskTools({ &notesTool, &measureTool });
    // A second open keeps the tool open rather than toggling it; only deskToolClosed closes it.
    toolbar.openDeskTool(0);
    toolbar.openDeskTool(0);
    EXPECT_TRUE(toolbar.isShowing(0));
    toolbar.deskToolClosed(0);
    EXPECT_EQ(toolbar.openDeskTools(), QList<bool>(2, false));

    // A reopen shows the measure tool only while the ruler is showing. Two reopens leave it open,
    // and the notes tool stays closed.
    toolbar.setProperty("isRulerShowing", false);
    f.center.post(Notifications::AppReopened);
    EXPECT_FALSE(toolbar.isShowing(1));
    toolbar.setProperty("isRulerShowing", true);
    f.center.post(Notifications::AppReopened);
    f.center.post(Notifications::AppReopened);
    EXPECT_EQ(toolbar.openDeskTools(), QList<bool>({ false, true }));
}

} // namespace
