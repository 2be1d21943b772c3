/*
 * Drives an AppGridController through a GridFixture and checks what it reports: pane state,
 * layout, titles, columns, overlay, sheets, and the rows and signals of its tile model. Each test
 * builds a catalog through the fixture and then changes the view model's selection, search, sort
 * option, hidden lock or sheets. Most changes are asserted right after they are made. The password
 * check is the exception and is polled with waitUntil. The last test scans a real bundle on disk
 * twice, through an icon store and image provider, to see a late category and icon reach the tile.
 */
#include "BundleFixtures.h"
#include "GridFixture.h"
#include "IconFixtures.h"

#include "grid/AppGridController.h"
#include "model/AppScanner.h"
#include "platform/core/Bundle.h"
#include "platform/core/UuidText.h"
#include "platform/gui/AppIconImageProvider.h"
#include "platform/gui/AppIconStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

// Owns the fixture and the controller under test. `f` is declared before `grid`, so the fixture is
// built first and destroyed last, outliving the controller that points into it.
class AppGridControllerTest : public ::testing::Test
{
protected:
    // Connects the controller to the fixture's view model, catalog and hidden-items lock before
    // any test body runs, so every later publish and selection change made by a test reaches it.
    AppGridControllerTest()
    {
        grid.setViewModel(&f.vm());
        grid.setCatalog(&f.finder);
        grid.setHiddenItemsLock(f.vm().hiddenItemsLock());
    }

    // Publishes three apps in two categories: Alpha and Charlie in Games, Bravo in Utilities.
    // Tests rely on these names, for example a search for "r" keeping Bravo and Charlie, and the
    // Games panel holding two apps.
    void standardCatalog()
    {
        f.publish(QList<AppItem> { f.app(QStringLiteral("Alpha"), QStringLiteral("Games")),
            f.app(QStringLiteral("Bravo"), QStringLiteral("Utilities")),
            f.app(QStringLiteral("Charlie"), QStringLiteral("Games")) });
    }
    // Names of the tile model's apps in row order, the form most assertions compare against.
    QStringList tileNames()
    {
        QStringList out;
        for (const auto &a : grid.apps()->apps()) {
            out << a.name();
        }
        return out;
    }

    test::GridFixture f;
    AppGridController grid;
};

// A controller with no view model or catalog still answers every query with defaults and takes the
// picker and uninstaller actions.
TEST_F(AppGridControllerTest, WithoutAViewModelItShowsAnEmptyTileGrid)
{
    AppGridController bare;
    EXPECT_EQ(bare.paneState(), GridPane::State::content);
    EXPECT_EQ(bare.contentLayout(), GridPane::Layout::appTiles);
    EXPECT_EQ(bare.navigationTitle(), u"Apps");
    EXPECT_EQ(bare.apps()->count(), 0);
    EXPECT_EQ(bare.overlayKind(), AppGridController::OverlayKind::none);
    EXPECT_FALSE(bare.appPickerShown());
    // Called with an empty folder id and nothing connected; the test only requires that these
    // return.
    bare.openAppPicker(QString());
    bare.dismissUninstaller();
}

// Only the first scan shows the loading pane: once the catalog has content, another beginScan
// leaves the pane on content.
TEST_F(AppGridControllerTest, TheFirstScanShowsTheLoadingScreenAndARescanDoesNot)
{
    f.beginScan();
    EXPECT_EQ(grid.paneState(), GridPane::State::loading);
    standardCatalog();
    EXPECT_EQ(grid.paneState(), GridPane::State::content);
    f.beginScan();
    EXPECT_EQ(grid.paneState(), GridPane::State::content);
}

// Walks the hidden section's states. With no password the pane is setupHiddenLock; setting one
// gives content; locking gives unlockHidden; the right password gives content again.
TEST_F(AppGridControllerTest, TheHiddenSectionGoesFromSetUpToUnlockToContent)
{
    standardCatalog();
    f.selectSection(QStringLiteral("hidden"));
    EXPECT_EQ(grid.paneState(), GridPane::State::setupHiddenLock);
    ASSERT_TRUE(f.setPassword(QStringLiteral("secret")));
    EXPECT_EQ(grid.paneState(), GridPane::State::content);
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::hiddenSection);
    f.vm().hiddenItemsLock()->lock();
    EXPECT_EQ(grid.paneState(), GridPane::State::unlockHidden);
    f.vm().hiddenItemsLock()->checkPassword(QStringLiteral("secret"), {});
    // The pane does not switch to content within checkPassword itself here, so the test polls
    // instead of asserting directly.
    ASSERT_TRUE(test::waitUntil([&] { return grid.paneState() == GridPane::State::content; }));
}

// The identity key joins the section and the sort option with a hyphen, as in
// allApps-nameAscending, so it changes whenever either one does.
TEST_F(AppGridControllerTest, FollowsSelectionSearchAndSortOption)
{
    standardCatalog();
    QSignalSpy pane(&grid, &AppGridController::paneChanged);
    EXPECT_EQ(grid.navigationTitle(), u"All Apps");
    EXPECT_EQ(grid.identityKey(), u"allApps-nameAscending");

    f.finder.setAllAppsSortOption(AppSortOption::category);
    // Category sort in All Apps selects the unified grid. A non-empty search falls back to plain
    // app tiles, and clearing the search restores the unified grid.
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::unifiedGrid);
    EXPECT_EQ(grid.identityKey(), u"allApps-category");
    f.vm().setSearchQuery(QStringLiteral("a"));
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::appTiles);
    f.vm().setSearchQuery(QString());
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::unifiedGrid);
    // Those three layout changes emitted paneChanged; the count is checked only as a lower bound.
    EXPECT_GE(pane.count(), 3);

    f.makeFolder(QStringLiteral("Empty"));
    f.selectFolder(QStringLiteral("Empty"));
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::emptyFolder);
    EXPECT_TRUE(grid.folderSelected());
    EXPECT_EQ(grid.selectedFolder().name, u"Empty");
    // Renamed elsewhere: the title and the folder are the catalog's.
    f.finder.renameFolder(f.folder(QStringLiteral("Empty")), QStringLiteral("Bare"));
    EXPECT_EQ(grid.navigationTitle(), u"Bare");
    EXPECT_EQ(grid.selectedFolder().name, u"Bare");
    // The background is translucent under the default appearance and opaque once the light
    // appearance is turned off.
    EXPECT_TRUE(grid.translucentBackground());
    grid.setLightAppearance(false);
    EXPECT_FALSE(grid.translucentBackground());

    // Clearing the selection falls back to the generic Apps title and a null selected folder.
    f.vm().setSelection(std::nullopt);
    EXPECT_EQ(grid.navigationTitle(), u"Apps");
    EXPECT_FALSE(grid.folderSelected());
    EXPECT_TRUE(grid.selectedFolder().isNull());
}

// Columns come only from the measured width. Before any measurement there are 5 app columns; 1200
// gives 7 app and 4 category columns; 580 gives 3 app columns.
TEST_F(AppGridControllerTest, ColumnsChangeOnlyWithTheWidth)
{
    standardCatalog();
    QSignalSpy columns(&grid, &AppGridController::columnsChanged);
    EXPECT_EQ(grid.appColumns().count, 5); // before the first measurement
    grid.updateColumns(1200);
    EXPECT_EQ(grid.appColumns().count, 7);
    EXPECT_EQ(grid.categoryColumns().count, 4);
    grid.updateColumns(1200);
    f.selectSection(QStringLiteral("favorites"));
    // Still one emission: repeating the width 1200 and changing the section added none.
    EXPECT_EQ(columns.count(), 1);
    grid.updateColumns(580);
    EXPECT_EQ(grid.appColumns().count, 3);
    EXPECT_EQ(columns.count(), 2);
}

// The tile model follows filtering with row insertions and removals rather than resets, under a
// fatal model tester.
TEST_F(AppGridControllerTest, TheTilesFollowTheFilteredApplicationsStepByStep)
{
    standardCatalog();
    // For as long as it lives, the tester aborts the test on any inconsistent signal or data in
    // the tile model.
    QAbstractItemModelTester tester(grid.apps(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(tileNames(), (QStringList { u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs }));

    QSignalSpy resets(grid.apps(), &AppTileModel::modelReset);
    QSignalSpy removes(grid.apps(), &AppTileModel::rowsRemoved);
    f.vm().setSearchQuery(QStringLiteral("r")); // Bravo, Charlie
    EXPECT_EQ(tileNames(), (QStringList { u"Bravo"_qs, u"Charlie"_qs }));
    EXPECT_EQ(resets.count(), 0);
    // Dropping Alpha from the front is a single rowsRemoved, with no reset.
    EXPECT_EQ(removes.count(), 1);

    // Another section: the search still applies; without it, no favourites.
    f.selectSection(QStringLiteral("favorites"));
    EXPECT_EQ(tileNames(), (QStringList { u"Bravo"_qs, u"Charlie"_qs }));
    f.vm().setSearchQuery(QString());
    // With no search the favourites section is empty, since no app has been made a favourite.
    EXPECT_TRUE(tileNames().isEmpty());
    EXPECT_EQ(resets.count(), 0);

    // Sorting the other way round is too many moves: one rebuild.
    f.selectSection(QStringLiteral("allApps"));
    // Only the resulting order is checked here, not the signals that produced it.
    f.finder.setAllAppsSortOption(AppSortOption::nameDescending);
    EXPECT_EQ(tileNames(), (QStringList { u"Charlie"_qs, u"Bravo"_qs, u"Alpha"_qs }));
}

// Under a search, rows are rewritten in place as the text changes. While a tile is dragged, rows
// keep their identity instead.
TEST_F(AppGridControllerTest, TypingRewritesTheRowsAndOtherChangesGoByIdentity)
{
    standardCatalog();
    QAbstractItemModelTester tester(grid.apps(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.vm().setSearchQuery(QStringLiteral("a")); // all three
    QSignalSpy inserts(grid.apps(), &AppTileModel::rowsInserted);
    QSignalSpy removes(grid.apps(), &AppTileModel::rowsRemoved);
    QSignalSpy changes(grid.apps(), &AppTileModel::dataChanged);

    // A publish under the search: the new tile is inserted where it belongs.
    f.finder.publishScan(
        f.finder.apps() + QList<AppItem> { f.app(QStringLiteral("Bravissimo")) }, f.finder.beginScan());
    EXPECT_EQ(tileNames(), (QStringList { u"Alpha"_qs, u"Bravissimo"_qs, u"Bravo"_qs, u"Charlie"_qs }));
    ASSERT_EQ(inserts.count(), 1);
    // Argument 1 of rowsInserted is the first inserted row: Bravissimo sorts between Alpha and
    // Bravo, at row 1.
    EXPECT_EQ(inserts[0].value(1).toInt(), 1);
    EXPECT_EQ(changes.count(), 0);

    // A keystroke: row 0 takes Charlie, the rest go from the end.
    f.vm().setSearchQuery(QStringLiteral("ar"));
    EXPECT_EQ(tileNames(), QStringList { u"Charlie"_qs });
    // From Alpha, Bravissimo, Bravo, Charlie down to Charlie alone: row 0 is rewritten with one
    // dataChanged, and rows 1 to 3 go in one removal starting at row 1.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(removes.count(), 1);
    EXPECT_EQ(removes[0].value(1).toInt(), 1);

    // While a tile is dragged, a keystroke keeps the tiles by identity.
    f.vm().setDraggedApp(f.finder.apps().value(0));
    inserts.clear();
    changes.clear();
    f.vm().setSearchQuery(QString());
    EXPECT_EQ(tileNames().size(), 4);
    EXPECT_EQ(changes.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // Clearing the search brings back three tiles in one insertion starting at row 0, ahead of the
    // kept Charlie row, with no row rewritten.
    EXPECT_EQ(inserts[0].value(1).toInt(), 0); // before Charlie
}

// A publish with one new app gives exactly one refiltered signal from the view model and one
// insertion in the tile model, with no reset.
TEST_F(AppGridControllerTest, APublishIsOneRefilterAndOneInsertOfItsNewTile)
{
    standardCatalog();
    const QList<AppItem> apps = f.finder.apps() + QList<AppItem> { f.app(QStringLiteral("Bravissimo")) };
    // The spies are created between beginScan and publishScan, so only the publish itself is
    // counted.
    const quint64 generation = f.finder.beginScan();
    QSignalSpy refilters(&f.vm(), &BrimlarkViewModel::refiltered);
    QSignalSpy inserts(grid.apps(), &AppTileModel::rowsInserted);
    QSignalSpy resets(grid.apps(), &AppTileModel::modelReset);
    f.finder.publishScan(apps, generation);
    EXPECT_EQ(tileNames(), (QStringList { u"Alpha"_qs, u"Bravissimo"_qs, u"Bravo"_qs, u"Charlie"_qs }));
    EXPECT_EQ(refilters.count(), 1);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// Moving the first of three folder members to the end gives Bravo, Charlie, Alpha in a single
// rowsMoved, with no reset.
TEST_F(AppGridControllerTest, AFolderReorderMovesOneTile)
{
    standardCatalog();
    f.makeFolder(QStringLiteral("Work"),
        { QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie") });
    f.selectFolder(QStringLiteral("Work"));
    QSignalSpy moves(grid.apps(), &AppTileModel::rowsMoved);
    QSignalSpy resets(grid.apps(), &AppTileModel::modelReset);
    // Source indices {0} and destination 3, one past the last member.
    f.finder.reorderAppsInFolder(f.folder(QStringLiteral("Work")), { 0 }, 3);
    EXPECT_EQ(tileNames(), (QStringList { u"Bravo"_qs, u"Charlie"_qs, u"Alpha"_qs }));
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    // The selection's copy of the folder is unchanged, so the grid is not rebuilt.
    EXPECT_EQ(grid.contentLayout(), GridPane::Layout::appTiles);
}

// The overlay prefers the expanded folder over the expanded category, leaves out hidden members,
// and clears itself when the folder leaves view.
TEST_F(AppGridControllerTest, TheOverlayShowsTheOpenedFolderElseTheOpenedCategory)
{
    standardCatalog();
    f.makeFolder(QStringLiteral("Work"), { QStringLiteral("Charlie"), QStringLiteral("Alpha") });
    const AppFolder work = f.folder(QStringLiteral("Work"));

    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::none);
    // The folder is addressed by its uuid formatted as text. Members are listed in folder order,
    // so Charlie comes first.
    grid.setExpandedFolderID(UuidText::format(work.id));
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::folder);
    EXPECT_EQ(grid.overlayTitle(), u"Work");
    ASSERT_EQ(grid.overlayApps().size(), 2);
    EXPECT_EQ(grid.overlayApps()[0].name(), u"Charlie");
    EXPECT_EQ(grid.overlayFolder().id, work.id);
    // A hidden member stays in the hidden section only.
    f.finder.hideApp(f.app(QStringLiteral("Charlie")));
    ASSERT_EQ(grid.overlayApps().size(), 1);
    EXPECT_EQ(grid.overlayApps()[0].name(), u"Alpha");
    f.finder.unhideApp(f.app(QStringLiteral("Charlie")));

    // A hidden folder's panel shows only while the lock shows the hidden
    // content: leaving the section (which locks it) ends it for good.
    f.finder.hideFolder(work);
    f.selectSection(QStringLiteral("hidden"));
    ASSERT_TRUE(f.setPassword(QStringLiteral("pw")));
    grid.setExpandedFolderID(UuidText::format(work.id));
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::folder);
    QSignalSpy overlayChanges(&grid, &AppGridController::overlayChanged);
    // Leaving the hidden section clears the expanded folder id and emits overlayChanged at least
    // once.
    f.selectSection(QStringLiteral("allApps"));
    EXPECT_GE(overlayChanges.count(), 1);
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::none);
    EXPECT_TRUE(grid.overlayApps().isEmpty());
    EXPECT_TRUE(grid.expandedFolderID().isEmpty());
    f.selectSection(QStringLiteral("hidden"));
    // Unlocking again does not bring the panel back, because the expanded id is already empty.
    f.vm().hiddenItemsLock()->setUnlocked(true);
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::none);
    f.finder.unhideFolder(work);
    f.selectSection(QStringLiteral("allApps"));
    grid.setExpandedFolderID(UuidText::format(work.id));

    // A deleted folder gives way to the opened category.
    grid.setExpandedCategoryName(QStringLiteral("Games"));
    // Deleting the folder through the view model lets the Games category, expanded beforehand,
    // take over with its two apps, Alpha and Charlie.
    f.vm().deleteFolder(work);
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::category);
    EXPECT_EQ(grid.overlayTitle(), u"Games");
    EXPECT_EQ(grid.overlayApps().size(), 2);
    EXPECT_TRUE(grid.overlayFolder().isNull());

    // A category the grouping does not have, and no folder: nothing.
    grid.setExpandedCategoryName(QStringLiteral("Nothing"));
    EXPECT_EQ(grid.overlayKind(), AppGridController::OverlayKind::none);

    // The dismiss actions may run twice.
    QSignalSpy expansion(&grid, &AppGridController::expansionChanged);
    // Only real state changes emit expansionChanged: the two effective dismissals give two
    // signals, and the repeated one gives none.
    grid.dismissCategoryPanel();
    grid.dismissCategoryPanel();
    grid.dismissFolderPanel();
    EXPECT_EQ(expansion.count(), 2);
    // An invalid value means no category is expanded.
    EXPECT_FALSE(grid.expandedCategoryName().isValid());
    EXPECT_TRUE(grid.expandedFolderID().isEmpty());
    // An empty category name is a category, not none.
    grid.setExpandedCategoryName(QString());
    EXPECT_TRUE(grid.expandedCategoryName().isValid());
    // A text that is not a formatted uuid leaves the folder id empty.
    grid.setExpandedFolderID(QStringLiteral("bogus"));
    EXPECT_TRUE(grid.expandedFolderID().isEmpty());
}

// The picker and uninstaller state is read from the view model. Dismissing the picker hides it but
// keeps folderForPicker set, while dismissing the uninstaller clears the view model's app.
TEST_F(AppGridControllerTest, TheSheetsFollowTheViewModel)
{
    standardCatalog();
    const auto work = f.makeFolder(QStringLiteral("Work")).value<AppFolder>();
    QSignalSpy sheets(&grid, &AppGridController::sheetsChanged);
    grid.openAppPicker(work.idText());
    EXPECT_TRUE(grid.appPickerShown());
    EXPECT_EQ(grid.appPickerFolder().name, u"Work");
    grid.dismissAppPicker();
    EXPECT_FALSE(grid.appPickerShown());
    // Closing the picker leaves its folder.
    EXPECT_TRUE(f.vm().folderForPicker());
    // Checked as a lower bound on sheetsChanged emissions, not an exact count.
    EXPECT_GE(sheets.count(), 3);

    f.vm().setAppToUninstall(f.appNamed(QStringLiteral("Bravo")).value<AppItem>());
    EXPECT_EQ(grid.appToUninstall().name(), u"Bravo");
    grid.dismissUninstaller();
    EXPECT_TRUE(grid.appToUninstall().id().isEmpty());
    EXPECT_FALSE(f.vm().appToUninstall());
}

} // namespace

// An application copied in slowly: the first scan meets the bundle before
// its information list and icon are there; the rescan after the copy ends
// brings the category and the real icon to the tile, past both icon caches.
TEST_F(AppGridControllerTest, RescanOfABundleCompletedLaterRefreshesItsCategoryAndIcon)
{
    // The bundle is written with empty Info contents, so the first scan finds neither a category
    // nor an icon file.
    QTemporaryDir dir;
    const QString path = test::makeBundle(dir.path(), QStringLiteral("Slow.app"), QByteArray());
    AppWorkspace workspace;
    // Icons are loaded through the workspace's iconForFile, with Bundle::iconStampOf passed as the
    // store's stamp function. The provider below answers image requests from this same store.
    AppIconStore store([&workspace](const QString &p, int size) { return workspace.iconForFile(p, size); },
        AppIconCache::DefaultMaxBytes, 128, &Bundle::iconStampOf);
    AppIconImageProvider provider(store);
    // Each scan publishes a fresh AppScanner result, prefetches the bundle's icon, waits up to 5 s
    // for it, and expects exactly one tile.
    auto scan = [&] {
        f.publish(AppScanner::scan({ dir.path() }));
        store.prefetchIcons({ path });
        EXPECT_TRUE(store.waitForDone(5000));
        EXPECT_EQ(grid.apps()->count(), 1);
    };
    // Requests the tile's icon through the provider. The id is the IconSourceRole URL with scheme
    // and authority removed, minus its leading slash. The helper waits up to 5 s for the response
    // and returns both the URL and the image.
    auto tileIcon = [&] {
        const QUrl url = grid.apps()->index(0).data(AppTileModel::IconSourceRole).toUrl();
        const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(128, 128)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        EXPECT_TRUE(finished.wait(5000));
        return std::pair { url, static_cast<AppIconImageResponse *>(response.get())->image() };
    };
    auto category = [&] { return grid.apps()->index(0).data(AppTileModel::CategoryRole).toString(); };

    scan();
    // Without an Info list the category falls back to Other, and the tile shows a non-null image
    // whose centre is not red.
    EXPECT_EQ(category(), u"Other");
    const auto [placeholderUrl, placeholder] = tileIcon();
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_NE(placeholder.pixelColor(64, 64), QColor(Qt::red));

    // Completes the bundle: a red 128-pixel PNG named by CFBundleIconFile, and the category key
    // set to the utilities category.
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    test::TemporaryRoots::writeFile(
        path + QStringLiteral("/Contents/Resources/Slow.png"), test::pngBytes(Qt::red, 128));
    test::TemporaryRoots::writeFile(path + QStringLiteral("/Contents/Info.plist"),
        test::infoPlist({ { QStringLiteral("CFBundleIconFile"), QStringLiteral("Slow") },
                            { AppScanner::categoryKey, QStringLiteral("public.app-category.utilities") } },
            false));
    scan();
    EXPECT_EQ(category(), u"Utilities");
    // The store's 128-pixel entry for the path now holds the red image.
    EXPECT_EQ(store.cached(path, 128).value_or(QImage()).pixelColor(64, 64), QColor(Qt::red));
    const auto [iconUrl, icon] = tileIcon();
    // The tile's icon URL changes, so the new image is requested under a new URL rather than under
    // the placeholder's.
    EXPECT_NE(iconUrl, placeholderUrl);
    EXPECT_EQ(icon.pixelColor(64, 64), QColor(Qt::red));
}
