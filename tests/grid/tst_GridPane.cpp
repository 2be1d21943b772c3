/*
 * Checks the static decisions GridPane makes from an Inputs value: the pane state (loading,
 * password setup, unlock or content), the layout, whether the background is translucent, and the
 * identity key. No fixture is used. Each test builds its Inputs through inputs() and changes only
 * the fields it tests.
 */
#include "grid/GridPane.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

using Kind = SidebarSelection::Kind;
using State = GridPane::State;
using Layout = GridPane::Layout;

// Each call gets a fresh random id, so two folders with the same name still differ.
AppFolder folderNamed(const QString &name)
{
    AppFolder f;
    f.id = QUuid::createUuid();
    f.name = name;
    return f;
}

// Sets both catalog and filtered list non-empty; every other field keeps the Inputs default.
GridPane::Inputs inputs(std::optional<SidebarSelection> selection)
{
    GridPane::Inputs in;
    in.selection = std::move(selection);
    in.catalogEmpty = false;
    in.filteredAppsEmpty = false;
    return in;
}

TEST(GridPane, LoadsOnlyWhileTheFirstScanOfAnEmptyCatalogRuns)
{
    GridPane::Inputs in = inputs(SidebarSelection(Kind::allApps));
    // Loading needs both a running scan and an empty catalog. Either alone gives content, as the
    // next two steps show.
    in.isScanning = true;
    in.catalogEmpty = true;
    EXPECT_EQ(GridPane::state(in), State::loading);

    in.isScanning = false; // the scan found nothing
    EXPECT_EQ(GridPane::state(in), State::content);

    in.isScanning = true; // a rescan of a filled catalog
    in.catalogEmpty = false;
    EXPECT_EQ(GridPane::state(in), State::content);
}

TEST(GridPane, TheHiddenSectionAsksForAPasswordThenForTheUnlock)
{
    struct Case
    {
        bool passwordSet;
        bool shown;
        State expected;
    };
    // Without a password, setup is asked for whether or not content is shown. With a password, it
    // is unlock until the content is shown, then content.
    for (const Case c :
        { Case { false, false, State::setupHiddenLock }, Case { false, true, State::setupHiddenLock },
            Case { true, false, State::unlockHidden }, Case { true, true, State::content } }) {
        GridPane::Inputs in = inputs(SidebarSelection(Kind::hidden));
        in.isSecurityPasswordSet = c.passwordSet;
        in.hiddenContentShown = c.shown;
        EXPECT_EQ(GridPane::state(in), c.expected) << c.passwordSet << c.shown;
    }
    // Loading comes first, whatever is selected.
    GridPane::Inputs loading = inputs(SidebarSelection(Kind::hidden));
    // Loading outranks the hidden section's states.
    loading.isScanning = true;
    loading.catalogEmpty = true;
    EXPECT_EQ(GridPane::state(loading), State::loading);
    // Outside the hidden section a missing password changes nothing.
    EXPECT_EQ(GridPane::state(inputs(SidebarSelection(Kind::favorites))), State::content);
}

TEST(GridPane, ChoosesTheLayoutTheSelectionCallsFor)
{
    GridPane::Inputs byCategory = inputs(SidebarSelection(Kind::allApps));
    byCategory.sortOption = AppSortOption::category;
    // All Apps sorted by category uses the unified grid, and name sorting uses tiles.
    EXPECT_EQ(GridPane::layout(byCategory), Layout::unifiedGrid);

    // A search shows its results as tiles, and clearing it brings the cards back.
    byCategory.searchQuery = QStringLiteral("no");
    EXPECT_EQ(GridPane::layout(byCategory), Layout::appTiles);
    byCategory.searchQuery.clear();
    EXPECT_EQ(GridPane::layout(byCategory), Layout::unifiedGrid);

    GridPane::Inputs byName = inputs(SidebarSelection(Kind::allApps));
    EXPECT_EQ(GridPane::layout(byName), Layout::appTiles);

    // Sorted by category, no selection is not All Apps.
    GridPane::Inputs none = inputs(std::nullopt);
    none.sortOption = AppSortOption::category;
    EXPECT_EQ(GridPane::layout(none), Layout::appTiles);

    EXPECT_EQ(GridPane::layout(inputs(SidebarSelection(Kind::hidden))), Layout::hiddenSection);

    GridPane::Inputs emptyFolder = inputs(SidebarSelection::ofFolder(folderNamed(QStringLiteral("Work"))));
    // The empty-folder layout is used only while the folder's filtered list is empty.
    emptyFolder.filteredAppsEmpty = true;
    EXPECT_EQ(GridPane::layout(emptyFolder), Layout::emptyFolder);
    emptyFolder.filteredAppsEmpty = false;
    EXPECT_EQ(GridPane::layout(emptyFolder), Layout::appTiles);

    // An empty list elsewhere is an empty tile grid.
    for (const Kind kind : { Kind::favorites, Kind::recents, Kind::newlyAdded }) {
        GridPane::Inputs in = inputs(SidebarSelection(kind));
        in.filteredAppsEmpty = true;
        EXPECT_EQ(GridPane::layout(in), Layout::appTiles);
    }
}

TEST(GridPane, TheTranslucentBackgroundNeedsLightAppearanceAndAFolderOrCategory)
{
    const std::optional<SidebarSelection> folder
        = SidebarSelection::ofFolder(folderNamed(QStringLiteral("A")));
    const std::optional<SidebarSelection> category = SidebarSelection::ofCategory(QStringLiteral("Games"));
    // Only the light appearance with a folder or category selection turns the background on; no
    // selection and every fixed section keep it off.
    EXPECT_TRUE(GridPane::usesTranslucentBackground(true, folder));
    EXPECT_TRUE(GridPane::usesTranslucentBackground(true, category));
    EXPECT_FALSE(GridPane::usesTranslucentBackground(false, folder));
    EXPECT_FALSE(GridPane::usesTranslucentBackground(false, category));
    EXPECT_FALSE(GridPane::usesTranslucentBackground(true, std::nullopt));
    for (const Kind kind :
        { Kind::allApps, Kind::recents, Kind::favorites, Kind::newlyAdded, Kind::hidden }) {
        EXPECT_FALSE(GridPane::usesTranslucentBackground(true, SidebarSelection(kind)));
    }
}

TEST(GridPane, TheIdentityKeyChangesWithSectionPayloadAndSortOnly)
{
    // renamed and reordered are copies of work, so all three share one id and differ in name or
    // member order only.
    const AppFolder work = folderNamed(QStringLiteral("Work"));
    AppFolder renamed = work;
    renamed.name = QStringLiteral("Play");
    AppFolder reordered = work;
    reordered.appURLs = { QStringLiteral("file:///B.app/"), QStringLiteral("file:///A.app/") };

    const auto key = [](std::optional<SidebarSelection> s, AppSortOption o = AppSortOption::nameAscending) {
        return GridPane::identityKey(s, o);
    };
    // No selection counts as All Apps.
    EXPECT_EQ(key(std::nullopt), key(SidebarSelection(Kind::allApps)));
    // The key is the section name and the sort option joined by a dash.
    EXPECT_EQ(key(std::nullopt), u"allApps-nameAscending");
    EXPECT_EQ(key(SidebarSelection(Kind::allApps), AppSortOption::category), u"allApps-category");

    // Ten keys that must all differ. The sort option, a folder's name, its member order and its id
    // each change the key, and category names that differ by one character, or are empty, stay
    // apart.
    const QList<QString> distinct = {
        key(SidebarSelection(Kind::allApps)),
        key(SidebarSelection(Kind::allApps), AppSortOption::nameDescending),
        key(SidebarSelection(Kind::recents)),
        key(SidebarSelection::ofFolder(work)),
        key(SidebarSelection::ofFolder(renamed)),
        key(SidebarSelection::ofFolder(reordered)),
        key(SidebarSelection::ofFolder(folderNamed(QStringLiteral("Work")))),
        key(SidebarSelection::ofCategory(QStringLiteral("Games"))),
        key(SidebarSelection::ofCategory(QStringLiteral("Games)"))),
        key(SidebarSelection::ofCategory(QString())),
    };
    // The set is the size of the list only if no two keys are equal.
    EXPECT_EQ(QSet<QString>(distinct.begin(), distinct.end()).size(), distinct.size());
    // The same folder record gives the same key.
    EXPECT_EQ(key(SidebarSelection::ofFolder(work)), key(SidebarSelection::ofFolder(work)));
}

} // namespace
