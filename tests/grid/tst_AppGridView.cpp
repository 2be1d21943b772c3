// The grid's views in a window: drags and drops as the window system
// delivers them, and a screenshot of the sample bundles' tiles.

#include "GridFixture.h"
#include "TestSupport.h"

#include "model/AppScanner.h"
#include "platform/gui/AppIconImageProvider.h"
#include "platform/gui/AppIconStore.h"
#include "shell/BrimlarkApp.h"
#include "support/SceneItems.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

// Every message the views print while a test runs.
QStringList s_messages;
// Handler that was in place before collect. It is restored in TearDown, and every message is still
// passed on to it.
QtMessageHandler s_previous = nullptr;

// Records warnings and worse (debug and info messages are ignored), then forwards each message to
// the previous handler.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        s_messages << message;
    }
    s_previous(type, context, message);
}

// Loads AppGridView.qml into a window with the fixture's view model and tears it down in order.
// Tests find items by object name and send drag events straight to the window.
class GridWindow
{
public:
    GridWindow(test::GridFixture &fixture, QSize size = QSize(1000, 700))
    {
        // The engine is prepared as the app prepares it and given the shared icon store's image
        // provider before the component is created.
        BrimlarkApp::prepareEngine(engine);
        AppIconImageProvider::install(engine, test::sharedIconStore());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Brimlark/Grid/AppGridView.qml")));
        grid.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue(fixture.viewModel()) } })));
        // A component error becomes a test failure and leaves grid null, which callers check with
        // ASSERT_TRUE(w.grid).
        if (!grid) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        window.resize(size);
        grid->setParentItem(window.contentItem());
        grid->setSize(size);
        window.show();
        // Waits until the window is exposed, so drag positions, clicks and grabs meet rendered
        // items.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Items by object name in the visual tree (delegates have no object parent).
    ~GridWindow()
    {
        // Icons still being loaded arrive before the engine goes (a request
        // cut off by the engine's end is never freed), then the items go,
        // then whatever they left for later deletion.
        if (grid) {
            // Polls for up to 10 s until no image under the grid is in the Loading status.
            test::waitUntil([this] { return !anyImageLoading(grid.get()); }, 10000);
        }
        // Waits up to 10 s for the global thread pool's tasks, then handles the events they
        // posted.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
        grid.reset();
        // Deletes the objects the items scheduled with deleteLater, before the window and engine
        // go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Dropping the window's resources empties the image cache, and with
        // it the tiles' texture factories. The scene graph only queues their
        // textures then, to be freed at the end of its next synchronisation,
        // and the software render context does not free what is still
        // queued when the window goes (they leak at exit). One synchronous
        // frame (a grab renders on this thread) frees them now, instead of
        // whenever an update request happens to be due before the window is
        // destroyed.
        window.releaseResources();
        QCoreApplication::processEvents();
        (void)window.grabWindow();
    }

    // Depth-first search of the child items for an image-based item whose status property is 2. It
    // stops at the first one found.
    static bool anyImageLoading(QQuickItem *item)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->inherits("QQuickImageBase") && child->property("status").toInt() == 2 /* Loading */) {
                return true;
            }
            if (anyImageLoading(child)) {
                return true;
            }
        }
        return false;
    }

    QQuickItem *find(const QString &objectName) const { return test::sceneItem(grid.get(), objectName); }
    // Keeps only tiles that are visible and have a visible parent, so hidden delegates are
    // skipped.
    QList<QQuickItem *> tiles() const
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : test::sceneItems(grid.get(), QStringLiteral("appTile"))) {
            if (item->isVisible() && item->parentItem() && item->parentItem()->isVisible()) {
                out << item;
            }
        }
        return out;
    }
    // Returns the first visible tile whose app property has this name, or null if there is none.
    QQuickItem *tile(const QString &name) const
    {
        for (QQuickItem *t : tiles()) {
            if (t->property("app").value<AppItem>().name() == name) {
                return t;
            }
        }
        return nullptr;
    }
    QPoint centreOf(QQuickItem *item) const
    {
        // Centre in scene coordinates, which is what drag events and clicks sent to the window
        // use.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // A drag of `mime` that enters at `to`, moves there, and is dropped
    // when `drop` (else it leaves the window).
    bool drag(QMimeData *mime, QPoint to, bool drop)
    {
        // Each event is sent synchronously to the window, which routes it to the item under `to`;
        // both copy and move actions are offered.
        QDragEnterEvent enter(to, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(to, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        if (!drop) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(&window, &leave);
            return false;
        }
        QDropEvent dropEvent(to, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropEvent);
        // Returns whether some item accepted the drop.
        return dropEvent.isAccepted();
    }

    // Declared first, so it is destroyed last: members are destroyed in reverse order, grid before
    // window before engine.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> grid;
};

// Fails any test that logs a warning or worse. The handler is swapped in during SetUp, and the
// collected messages are checked in TearDown.
class AppGridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_messages.clear();
        s_previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(s_previous);
        EXPECT_TRUE(s_messages.isEmpty()) << s_messages.join(u'\n').toStdString();
    }

    // Builds a text/uri-list payload holding one URL ended by CRLF, as that format requires; the
    // caller owns the returned object.
    static QMimeData *uriList(const QString &urlText)
    {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/uri-list"), urlText.toUtf8() + "\r\n");
        return mime;
    }
};

// In a folder of A, B, C, D, dropping A's URL on C puts A into C's slot and gives B, C, A, D.
TEST_F(AppGridViewTest, AFolderTileTakesTheDroppedApplicationsPlace)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs });
    f.makeFolder(QStringLiteral("Work"), { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs });
    f.selectFolder(QStringLiteral("Work"));
    GridWindow w(f);
    ASSERT_TRUE(w.grid);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 4; }));

    std::unique_ptr<QMimeData> mime(uriList(f.urlTextOf(u"A"_qs)));
    EXPECT_TRUE(w.drag(mime.get(), w.centreOf(w.tile(u"C"_qs)), true));
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs, u"D"_qs }));
}

// With a drag started on tile A, entering tile C enlarges C at once. A moves only after 150 ms of
// the fixture's clock: at 149 nothing has moved, and one more millisecond moves it.
TEST_F(AppGridViewTest, HoveringADraggedTileMovesItAfterTheDelay)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs, u"B"_qs, u"C"_qs });
    f.makeFolder(QStringLiteral("Work"), { u"A"_qs, u"B"_qs, u"C"_qs });
    f.selectFolder(QStringLiteral("Work"));
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 3; }));

    QQuickItem *a = w.tile(u"A"_qs);
    // Starts the drag on A's tile controller through the meta-object system, since no real mouse
    // drag is made.
    QMetaObject::invokeMethod(a->property("controller").value<QObject *>(), "beginDrag");
    std::unique_ptr<QMimeData> mime(uriList(f.urlTextOf(u"A"_qs)));
    QQuickItem *c = w.tile(u"C"_qs);
    QDragEnterEvent enter(w.centreOf(c), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.window, &enter);
    // The tile under the drag is enlarged at once; nothing moves yet.
    EXPECT_TRUE(test::waitUntil([&] { return c->scale() > 1.07; }));
    f.advance(149);
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"A"_qs, u"B"_qs, u"C"_qs }));
    f.advance(1);
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs }));
    QDragLeaveEvent leave;
    // Sends a leave so the window's drag ends before teardown.
    QCoreApplication::sendEvent(&w.window, &leave);
}

// The hover move scheduled when the drag entered C must not fire after the drop and reorder the
// folder again.
TEST_F(AppGridViewTest, ADropIsNotUndoneByTheMovePlannedOnEnteringTheTile)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs });
    f.makeFolder(QStringLiteral("Work"), { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs });
    f.selectFolder(QStringLiteral("Work"));
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 4; }));

    QObject *dragged = w.tile(u"A"_qs)->property("controller").value<QObject *>();
    QMetaObject::invokeMethod(dragged, "beginDrag");
    std::unique_ptr<QMimeData> mime(uriList(f.urlTextOf(u"A"_qs)));
    QQuickItem *c = w.tile(u"C"_qs);
    EXPECT_TRUE(w.drag(mime.get(), w.centreOf(c), true));
    // endDrag follows the drop, as it does at the end of a real drag.
    QMetaObject::invokeMethod(dragged, "endDrag");
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs, u"D"_qs }));
    // Time passes beyond the hover delay: the drop stands, and the tile
    // that was under the drag is back to its size.
    f.advance(1000);
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"B"_qs, u"C"_qs, u"A"_qs, u"D"_qs }));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem *tile = w.tile(u"C"_qs);
        return tile && tile->scale() == 1.0;
    }));
}

// Opening and closing a tile's menu ten times must leave no child objects behind: each closed menu
// is destroyed, and the tile's descendant count ends where it started.
TEST_F(AppGridViewTest, ClosedMenusLeaveNothingUnderTheTile)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs });
    f.makeFolder(QStringLiteral("R&D"));
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 1; }));
    QQuickItem *tile = w.tile(u"A"_qs);
    const auto children = [tile] { return tile->findChildren<QObject *>().size(); };
    const qsizetype before = children();
    for (int i = 0; i < 10; ++i) {
        QVariant opened;
        // openMenu returns the menu as a QVariant, which Q_RETURN_ARG receives.
        ASSERT_TRUE(QMetaObject::invokeMethod(tile, "openMenu", Q_RETURN_ARG(QVariant, opened)));
        QPointer<QObject> menu = opened.value<QObject *>();
        ASSERT_TRUE(menu);
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(test::waitUntil([&] {
            // Deferred deletions are flushed on every poll, so the closed menu can be destroyed
            // and its QPointer cleared.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return menu.isNull();
        }));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(children(), before);
}

// Names containing & and markup reach accessibility unchanged. The grid is a named list, a tile is
// a button named exactly after its app, and the tile's press action launches the bundle.
TEST_F(AppGridViewTest, TilesAreButtonsNamedAfterTheirApplications)
{
    test::GridFixture f;
    f.publish(QStringList { u"R&D <i>Tools</i>"_qs, u"B"_qs });
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 2; }));
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(w.find(u"appTileGrid"_qs));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_FALSE(grid->text(QAccessible::Name).isEmpty());

    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(w.tile(u"R&D <i>Tools</i>"_qs));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), u"R&D <i>Tools</i>"_qs);
    ASSERT_TRUE(tile->actionInterface());
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(f.launched().size(), 1);
    // The launch is recorded as the bundle path, which ends with the unaltered name plus .app.
    EXPECT_TRUE(f.launched().first().endsWith(u"/R&D <i>Tools</i>.app"_qs));
}

// When no folder is selected, a URL dropped on a tile is refused and the folder's order stays as
// it was.
TEST_F(AppGridViewTest, OutsideAFolderTilesTakeNoDrop)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs, u"B"_qs });
    f.makeFolder(QStringLiteral("Work"), { u"A"_qs, u"B"_qs });
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 2; }));
    std::unique_ptr<QMimeData> mime(uriList(f.urlTextOf(u"A"_qs)));
    EXPECT_FALSE(w.drag(mime.get(), w.centreOf(w.tile(u"B"_qs)), true));
    EXPECT_EQ(f.folderMembers(u"Work"_qs), (QStringList { u"A"_qs, u"B"_qs }));
}

// The empty-folder view takes plain text only when it is the URL of a published app. Free words
// and an unknown .app URL are refused, while B's URL without the trailing slash is accepted.
TEST_F(AppGridViewTest, TheEmptyFolderTakesOnlyTextThatNamesAnInstalledApplication)
{
    test::GridFixture f;
    f.publish(QStringList { u"A"_qs, u"B"_qs });
    f.makeFolder(QStringLiteral("Empty"));
    f.selectFolder(QStringLiteral("Empty"));
    GridWindow w(f);
    QQuickItem *empty = w.find(QStringLiteral("emptyFolderView"));
    ASSERT_TRUE(empty);
    const QPoint centre = w.centreOf(empty);

    QMimeData words;
    words.setText(QStringLiteral("just some words"));
    EXPECT_FALSE(w.drag(&words, centre, true));
    QMimeData unknown;
    unknown.setText(QStringLiteral("file:///Applications/Unknown.app/"));
    EXPECT_FALSE(w.drag(&unknown, centre, true));
    EXPECT_TRUE(f.folderMembers(u"Empty"_qs).isEmpty());

    QMimeData named;
    named.setText(f.urlTextOf(u"B"_qs).chopped(1)); // without the closing slash
    EXPECT_TRUE(w.drag(&named, centre, true));
    EXPECT_EQ(f.folderMembers(u"Empty"_qs), QStringList { u"B"_qs });
    // The folder has an application now: the tile grid shows it.
    EXPECT_TRUE(test::waitUntil([&] { return w.tiles().size() == 1; }));
}

// Writes a bundle whose executable is a shell script that touches a marker file, clicks its tile,
// and waits up to 10 s for the file to appear.
TEST_F(AppGridViewTest, AClickOnATileStartsTheApplicationsExecutable)
{
    test::TemporaryRoots roots;
    const QString bundle = roots.root() + QStringLiteral("/Applications/Marker.app");
    const QString marker = roots.home() + QStringLiteral("/started");
    ASSERT_TRUE(test::TemporaryRoots::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>marker</string></dict></plist>\n"));
    const QString script = bundle + QStringLiteral("/Contents/MacOS/marker");
    ASSERT_TRUE(test::TemporaryRoots::writeFile(script, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
    // Owner read, write and execute permission, so the script can run.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    test::GridFixture f(roots.root() + QStringLiteral("/Applications"));
    // With startsPrograms set, the launch is both recorded and runs the script, as the marker
    // check below shows.
    f.workspace.startsPrograms = true;
    f.publish(QStringList { u"Marker"_qs });
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 1; }));
    QTest::mouseClick(&w.window, Qt::LeftButton, Qt::NoModifier, w.centreOf(w.tile(u"Marker"_qs)));
    EXPECT_EQ(f.launched(), QStringList { bundle });
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(marker); }, 10000));
}

// All Apps sorted by category, with A in Games, B in Tools and a Work folder holding both, so the
// unified grid shows three cards.
class UnifiedGridViewTest : public AppGridViewTest
{
protected:
    UnifiedGridViewTest()
    {
        f.publish(QList<AppItem> { f.app(u"A"_qs, u"Games"_qs), f.app(u"B"_qs, u"Tools"_qs) });
        f.makeFolder(u"Work"_qs, { u"A"_qs, u"B"_qs });
        f.finder.setAllAppsSortOption(AppSortOption::category);
    }
    QList<QQuickItem *> cards(GridWindow &w) { return test::sceneItems(w.grid.get(), u"categoryCard"_qs); }
    // Returns the card whose categoryName matches, or null when that card is not built.
    QQuickItem *card(GridWindow &w, const QString &title)
    {
        for (QQuickItem *c : cards(w)) {
            if (c->property("categoryName").toString() == title) {
                return c;
            }
        }
        return nullptr;
    }

    test::GridFixture f;
};

TEST_F(UnifiedGridViewTest, TextNamingACardDroppedOnAnotherMovesItThere)
{
    GridWindow w(f);
    ASSERT_TRUE(test::waitUntil([&] { return cards(w).size() == 3; }));
    const QStringList before = f.gridItemTexts();
    auto *mime = new QMimeData;
    // The last item's text is dropped on Work's card. The last item moves to the front and the
    // other two shift back by one.
    mime->setText(before.last());
    EXPECT_TRUE(w.drag(mime, w.centreOf(card(w, u"Work"_qs)), true));
    // The drop event does not take ownership of the mime data, so it is deleted here.
    delete mime;
    EXPECT_EQ(f.gridItemTexts(), (QStringList { before[2], before[0], before[1] }));
    // Cards and the tile are buttons for assistive technology.
    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(w.find(u"addFolderTile"_qs));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), u"Add Folder"_qs);
}

// In a 520 by 520 window, a click just below the Work card's centre opens its panel. Launching A
// from it records one launch, the overlay reads none after 200 ms of the fixture's clock, and no
// second launch happens.
TEST_F(UnifiedGridViewTest, ALaunchFromANarrowPanelLaunchesOnceAndClosesIt)
{
    GridWindow w(f, QSize(520, 520));
    // One column: the cards below the next row are not built.
    ASSERT_TRUE(test::waitUntil([&] { return card(w, u"Work"_qs) != nullptr; }));
    QTest::mouseClick(
        &w.window, Qt::LeftButton, Qt::NoModifier, w.centreOf(card(w, u"Work"_qs)) + QPoint(0, 40));
    auto *controller = w.grid->property("controller").value<QObject *>();
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() == 2; }));
    // The close button stays inside the window.
    QQuickItem *close = w.find(u"panelCloseButton"_qs);
    const QRectF closeRect = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
    // The close button's scene rectangle must lie inside the window; its right edge is printed on
    // failure.
    EXPECT_TRUE(QRectF(0, 0, 520, 520).contains(closeRect)) << closeRect.right();

    QTest::mouseClick(&w.window, Qt::LeftButton, Qt::NoModifier, w.centreOf(w.tile(u"A"_qs)));
    EXPECT_EQ(f.launched(), QStringList { f.app(u"A"_qs).id() });
    f.advance(200);
    // overlayKind is read as text through the controller's property.
    EXPECT_EQ(controller->property("overlayKind").toString(), u"none"_qs);
    EXPECT_EQ(f.launched().size(), 1);
}

// Pixels of the image inside the rectangle that differ clearly from `background`.
int differing(const QImage &image, const QRect &rect, QRgb background)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                + std::abs(qBlue(p) - qBlue(background));
            if (d > 60) {
                ++count;
            }
        }
    }
    return count;
}

// Samples every second pixel in each direction and keeps only the top four bits of each channel,
// so nearby colours merge, then counts the coarse colours left. For example, 0x8A9BAC becomes
// 0x8090A0.
int distinctColours(const QImage &image, const QRect &rect)
{
    QSet<QRgb> colours;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            colours.insert(image.pixel(x, y) & 0xF0F0F0);
        }
    }
    return int(colours.size());
}

// Generates the sample bundles with a Python script from the source tree, skipping the test when
// either is missing, then scans them and grabs the grid. Each tile fully on screen must show a
// filled, many-coloured icon, a drawn name and a Ready icon.
TEST_F(AppGridViewTest, AScreenshotOfTheSampleBundlesShowsFilledTiles)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString generator
        = qEnvironmentVariable("BRIMLARK_SOURCE_DIR") + QStringLiteral("/samples/generate.py");
    if (python.isEmpty() || !QFile::exists(generator)) {
        GTEST_SKIP() << "python3 or the sample generator is missing";
    }
    test::TemporaryRoots roots;
    QProcess gen;
    gen.start(python,
        { generator, roots.root(), QStringLiteral("--home"), roots.home(), QStringLiteral("--force") });
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    // At least 12 apps must be found, the same number the screenshot checks below require.
    const QList<AppItem> apps = AppScanner::scan(AppScanner::applicationFolders());
    ASSERT_GE(apps.size(), 12);
    test::GridFixture f(roots.root());
    f.publish(apps);

    GridWindow w(f, QSize(1000, 700));
    ASSERT_TRUE(w.grid);
    ASSERT_TRUE(test::waitUntil([&] { return w.tiles().size() >= 12; }));
    // Every tile on screen has its icon loaded (or its placeholder drawn).
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (QQuickItem *t : w.tiles()) {
                auto *icon = test::sceneItem(t, QStringLiteral("appIcon"));
                const int status = icon->property("status").toInt();
                if (status == 2 /* Loading */) {
                    return false;
                }
            }
            return true;
        },
        10000));
    QTest::qWait(50);
    const QImage shot = w.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // The background colour is taken from the pixel 3 pixels in from the bottom-left corner.
    const QRgb background = shot.pixel(3, shot.height() - 3);

    int checked = 0;
    int withOwnIcon = 0;
    for (QQuickItem *t : w.tiles()) {
        auto *icon = test::sceneItem(t, QStringLiteral("appIcon"));
        auto *name = test::sceneItem(t, QStringLiteral("appName"));
        const QRect iconRect = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())).toRect();
        const QRect nameRect = name->mapRectToScene(QRectF(0, 0, name->width(), name->height())).toRect();
        if (!shot.rect().contains(iconRect) || !shot.rect().contains(nameRect)) {
            continue; // cut off at the bottom
        }
        ++checked;
        const std::string label = t->property("app").value<AppItem>().name().toStdString();
        // An icon covers a good part of its box with more than one colour.
        EXPECT_GT(differing(shot, iconRect, background), iconRect.width() * iconRect.height() / 5) << label;
        EXPECT_GT(distinctColours(shot, iconRect), 3) << label;
        // The name is drawn.
        EXPECT_GT(differing(shot, nameRect, background), 20) << label;
        if (icon->property("status").toInt() == 1 /* Ready */) {
            ++withOwnIcon;
        }
    }
    EXPECT_GE(checked, 12);
    // Every checked tile must show a Ready icon rather than a placeholder.
    EXPECT_EQ(withOwnIcon, checked);
    // When this environment variable names a directory, the screenshot is saved there.
    if (const QString dir = qEnvironmentVariable("BRIMLARK_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shot.save(dir + QStringLiteral("/grid-samples.png"));
    }
}

} // namespace
