/*
 * Checks how GridDropController reorders a folder's apps, by a drop on a tile and by a drag held
 * still over one. The fixture publishes five apps, puts A to D in "Work", selects it and wires the
 * controller with its folder flag set. dropOnTile takes the dropped URLs and the target tile's id
 * and returns whether anything was placed. tileTargeted reports each tile entry and exit, and a
 * held hover moves the dragged app after a delay counted on the fixture's clock, advanced with
 * advance(). dropOnEmptyFolder adds an app to a folder named by id, from dropped text or URLs.
 */
#include "GridFixture.h"

#include "grid/GridDropController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

// The app's own URL, which is what a tile drag carries.
QUrl urlOf(const AppItem &app)
{
    return app.url();
}

class GridDropControllerTest : public ::testing::Test
{
protected:
    GridDropControllerTest()
    {
        f.publish(QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D"), QStringLiteral("Outsider") });
        f.makeFolder(QStringLiteral("Work"),
            { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") });
        f.selectFolder(QStringLiteral("Work"));
        drops.setViewModel(&f.vm());
        drops.setCatalog(&f.finder);
        drops.setFolderFlag(true);
    }
    // Looks up a published app by name through the fixture.
    AppItem app(const QString &name) { return f.appNamed(name).value<AppItem>(); }
    // Work's member names in their current order.
    QStringList order() { return f.folderMembers(QStringLiteral("Work")); }
    // A drag of the tile of `name` over the tile of `onto`.
    void hover(const QString &name, const QString &onto)
    {
        // Reports an entry onto the tile of `onto`, carrying the URL of `name`.
        drops.tileTargeted(true, app(onto).id(), { urlOf(app(name)) });
    }

    test::GridFixture f;
    GridDropController drops;
};

TEST_F(GridDropControllerTest, ADropPutsTheApplicationInTheTargetsPlace)
{
    // A at index 0 dropped on C at index 2 ends at index 2, giving B C A D. D at index 3 dropped
    // on B at index 0 then ends at index 0, giving D B C A. In both cases the app takes the
    // target's index and the others shift.
    EXPECT_TRUE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("C")).id()));
    EXPECT_EQ(order(), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs, u"D"_qs }));
    EXPECT_TRUE(drops.dropOnTile({ urlOf(app(QStringLiteral("D"))) }, app(QStringLiteral("B")).id()));
    EXPECT_EQ(order(), (QStringList { u"D"_qs, u"B"_qs, u"C"_qs, u"A"_qs }));
}

TEST_F(GridDropControllerTest, ADroppedUrlWithoutItsClosingSlashStillNamesTheApplication)
{
    const QUrl bare(QStringLiteral("file://") + app(QStringLiteral("A")).id());
    EXPECT_TRUE(drops.dropOnTile({ bare }, app(QStringLiteral("B")).id()));
    EXPECT_EQ(order(), (QStringList { u"B"_qs, u"A"_qs, u"C"_qs, u"D"_qs }));
}

TEST_F(GridDropControllerTest, OnlyTheFirstDroppedUrlCounts)
{
    // D goes to A's index 0 and the second URL is ignored, giving D A B C.
    EXPECT_TRUE(drops.dropOnTile(
        { urlOf(app(QStringLiteral("D"))), urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("A")).id()));
    EXPECT_EQ(order(), (QStringList { u"D"_qs, u"A"_qs, u"B"_qs, u"C"_qs }));
}

TEST_F(GridDropControllerTest, DropsThatCannotBePlacedAreRefusedAndChangeNothing)
{
    const QStringList before = order();
    const QString target = app(QStringLiteral("B")).id();
    // No URL, a URL of no installed application, an application not in the folder.
    EXPECT_FALSE(drops.dropOnTile({}, target));
    // A file URL that names no installed application.
    EXPECT_FALSE(drops.dropOnTile({ QUrl(QStringLiteral("file:///Elsewhere/X.app")) }, target));
    // A web URL is refused even though its path ends in an application's bundle name.
    EXPECT_FALSE(
        drops.dropOnTile({ QUrl(QStringLiteral("https://example.com/Applications/A.app")) }, target));
    EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("Outsider"))) }, target));
    // A target that is not in the folder.
    EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("Outsider")).id()));
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(f.folderMembers(QStringLiteral("Work")).contains(u"Outsider"_qs));
}

TEST_F(GridDropControllerTest, OutsideAFolderEveryTileDropIsRefused)
{
    const QStringList before = order();
    // With the flag off, the controller refuses even though the selection is still Work.
    drops.setFolderFlag(false);
    EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("C")).id()));
    // A grid built for a folder whose selection has since moved on.
    drops.setFolderFlag(true);
    // The flag is back on, but the selection now names a section, so each drop must still be
    // refused.
    for (const char *kind : { "allApps", "favorites", "recents", "newlyAdded" }) {
        f.selectSection(QString::fromLatin1(kind));
        EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("C")).id()))
            << kind;
    }
    // A category selection is refused too.
    f.vm().setSelection(SidebarSelection::ofCategory(QStringLiteral("Utilities")));
    EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("C")).id()));
    EXPECT_EQ(order(), before);
}

TEST_F(GridDropControllerTest, ADeletedFolderRefusesDrops)
{
    // Deletes the folder, then selects an empty folder record.
    f.vm().deleteFolder(f.folder(QStringLiteral("Work")));
    // The selection still names it when the grid was not rebuilt yet.
    f.vm().selectFolder(AppFolder {});
    EXPECT_FALSE(drops.dropOnTile({ urlOf(app(QStringLiteral("A"))) }, app(QStringLiteral("C")).id()));
}

TEST_F(GridDropControllerTest, Resting150MillisecondsOnATileMovesTheDraggedApplicationThere)
{
    // The hover move acts only on the app set here as being dragged.
    f.vm().setDraggedApp(app(QStringLiteral("A")));
    hover(QStringLiteral("A"), QStringLiteral("C"));
    // The hovered tile becomes the target at once; only the move waits.
    EXPECT_EQ(drops.draggedAppTarget(), app(QStringLiteral("C")).id());
    // At 149 ms nothing has moved; at 150 ms A takes C's place, as a drop would.
    f.advance(149);
    EXPECT_EQ(order(), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs }));
    f.advance(1);
    EXPECT_EQ(order(), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs, u"D"_qs }));
    EXPECT_FALSE(drops.hasPendingHoverMove());
}

TEST_F(GridDropControllerTest, LeavingOrEnteringAnotherTileBeforeTheDelayRestartsIt)
{
    f.vm().setDraggedApp(app(QStringLiteral("A")));
    hover(QStringLiteral("A"), QStringLiteral("C"));
    f.advance(100);
    // An exit from the current target clears it and cancels the pending move, so 500 ms later the
    // order is unchanged.
    drops.tileTargeted(false, app(QStringLiteral("C")).id(), {});
    EXPECT_TRUE(drops.draggedAppTarget().isEmpty());
    f.advance(500);
    EXPECT_EQ(order(), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs }));

    hover(QStringLiteral("A"), QStringLiteral("C"));
    f.advance(100);
    // Entering D restarts the delay. At 200 ms nothing has moved; at 250 ms, which is 150 ms after
    // D was entered, A takes D's place, giving B C D A.
    hover(QStringLiteral("A"), QStringLiteral("D"));
    f.advance(100); // 0.2 s since C was entered, 0.1 s since D
    EXPECT_EQ(order(), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs }));
    f.advance(50);
    EXPECT_EQ(order(), (QStringList { u"B"_qs, u"C"_qs, u"D"_qs, u"A"_qs }));
}

TEST_F(GridDropControllerTest, LeavingAnotherTileKeepsTheCurrentTarget)
{
    hover(QStringLiteral("A"), QStringLiteral("C"));
    hover(QStringLiteral("A"), QStringLiteral("D"));
    // The exit of C arrives after D's entry.
    drops.tileTargeted(false, app(QStringLiteral("C")).id(), {});
    EXPECT_EQ(drops.draggedAppTarget(), app(QStringLiteral("D")).id());
}

TEST_F(GridDropControllerTest, HoveringTheDraggedApplicationsOwnTileEnlargesItButMovesNothing)
{
    f.vm().setDraggedApp(app(QStringLiteral("B")));
    // The own tile becomes the target, for its enlargement, but no move is scheduled.
    hover(QStringLiteral("B"), QStringLiteral("B"));
    EXPECT_EQ(drops.draggedAppTarget(), app(QStringLiteral("B")).id());
    EXPECT_FALSE(drops.hasPendingHoverMove());
}

TEST_F(GridDropControllerTest, AStaleDraggedApplicationIsNotMovedByAnotherDrag)
{
    // A's drag ended long ago without being cleared; now a file from
    // elsewhere is dragged over the folder's tiles.
    f.vm().setDraggedApp(app(QStringLiteral("A")));
    // The dragged URL is not A's, so the tile is targeted but no move of A is scheduled.
    drops.tileTargeted(
        true, app(QStringLiteral("C")).id(), { QUrl(QStringLiteral("file:///home/me/notes.txt")) });
    EXPECT_EQ(drops.draggedAppTarget(), app(QStringLiteral("C")).id());
    EXPECT_FALSE(drops.hasPendingHoverMove());
    // A drag that carries no URL at all moves nothing either.
    drops.tileTargeted(true, app(QStringLiteral("D")).id(), {});
    EXPECT_FALSE(drops.hasPendingHoverMove());
    f.advance(1000);
    EXPECT_EQ(order(), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs }));
}

TEST_F(GridDropControllerTest, WithoutADraggedApplicationOrOutsideAFolderNothingIsScheduled)
{
    // No app has been set as dragged yet.
    hover(QStringLiteral("A"), QStringLiteral("C"));
    EXPECT_FALSE(drops.hasPendingHoverMove());

    f.vm().setDraggedApp(app(QStringLiteral("A")));
    drops.setFolderFlag(false);
    hover(QStringLiteral("A"), QStringLiteral("C"));
    // With the flag off, no target is set at all.
    EXPECT_TRUE(drops.draggedAppTarget().isEmpty()); // no tile enlarges outside a folder
    EXPECT_FALSE(drops.hasPendingHoverMove());
}

TEST_F(GridDropControllerTest, AControllerGoneBeforeTheDelayMovesNothing)
{
    // A second controller schedules a move and is destroyed before the delay ends; the move must
    // not run after that.
    auto other = std::make_unique<GridDropController>();
    other->setViewModel(&f.vm());
    other->setCatalog(&f.finder);
    other->setFolderFlag(true);
    f.vm().setDraggedApp(app(QStringLiteral("A")));
    other->tileTargeted(true, app(QStringLiteral("C")).id(), { urlOf(app(QStringLiteral("A"))) });
    other.reset();
    f.advance(1000);
    EXPECT_EQ(order(), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs }));
}

TEST_F(GridDropControllerTest, AnEmptyFolderAcceptsOnlyADropThatNamesAnInstalledApplication)
{
    const auto empty = f.makeFolder(QStringLiteral("Empty")).value<AppFolder>();
    // Refused in turn: empty text with no URLs, text that is not a URL, and the URL of an app that
    // is not installed.
    EXPECT_FALSE(drops.dropOnEmptyFolder(empty.idText(), QString(), {}));
    EXPECT_FALSE(drops.dropOnEmptyFolder(empty.idText(), QStringLiteral("hello"), {}));
    EXPECT_FALSE(
        drops.dropOnEmptyFolder(empty.idText(), QStringLiteral("file:///Applications/Nothing.app/"), {}));
    EXPECT_TRUE(f.folderMembers(QStringLiteral("Empty")).isEmpty());

    // URL text without the closing slash names the bundle too.
    const QString bare = QStringLiteral("file://") + app(QStringLiteral("C")).id();
    // The same bare form that dropOnTile accepts is accepted here as text.
    EXPECT_TRUE(drops.dropOnEmptyFolder(empty.idText(), bare, {}));
    EXPECT_EQ(f.folderMembers(QStringLiteral("Empty")), QStringList { u"C"_qs });

    // A URL drop without text; an application already there is not added twice.
    EXPECT_TRUE(drops.dropOnEmptyFolder(empty.idText(), QString(), { urlOf(app(QStringLiteral("C"))) }));
    EXPECT_TRUE(drops.dropOnEmptyFolder(empty.idText(), QString(), { urlOf(app(QStringLiteral("D"))) }));
    EXPECT_EQ(f.folderMembers(QStringLiteral("Empty")), (QStringList { u"C"_qs, u"D"_qs }));

    // Not a folder.
    EXPECT_FALSE(drops.dropOnEmptyFolder(QString(), bare, {}));
}

} // namespace
