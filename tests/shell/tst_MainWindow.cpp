#include "analytics/AnalyticsManager.h"
#include "model/AppDiscovery.h"
#include "platform/base/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "shell/AnalyticsBridge.h"
#include "shell/AppDelegate.h"
#include "shell/BrimlarkApp.h"
#include "shell/GlobalHotkeyManager.h"
#include "shell/MenuCommands.h"
#include "shell/TerminationSignals.h"
#include "support/ViewModelFixture.h"

#include "TestSupport.h"
#include "ToolsFixture.h"
#include "support/FakeRulerPresence.h"
#include "support/QmlTest.h"
#include "support/SceneItems.h"
#include "support/SharedIconStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace brimlark;

namespace {

// The analytics facade's calls, in order.
struct RecordingAnalytics : AnalyticsBridge
{
    RecordingAnalytics()
        : AnalyticsBridge(m_off)
    {
    }
    void start() override { steps << u"start"_qs; }
    void openURL(const QUrl &url) override { steps << url.toString(); }
    void drain() override { steps << u"drain"_qs; }

    AnalyticsManager m_off { { {}, {}, [](const std::string &) {} } };
    QStringList steps;
};

class MainWindowTest : public test::QmlTest
{
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        m_hotkeys.setOutput([this](const QString &) { ++m_hotKeyRegistrations; });
        m_app = makeApp();
        m_observer = m_viewModel.center.addObserver(Notifications::SearchFocusRequested, &m_context,
            [this](const QVariant &) { ++m_searchRequests; });
    }
    void TearDown() override
    {
        m_viewModel.center.removeObserver(m_observer);
        m_engine.reset();
        m_app.reset();
        QmlTest::TearDown();
    }

    // Scans no folder and reads no recent file.
    static AppDiscovery::Services nothingFound()
    {
        AppDiscovery::Services found;
        found.folders = [] { return QStringList(); };
        found.recentDocuments = [] { return QList<RecentDocuments::Document>(); };
        return found;
    }
    std::unique_ptr<BrimlarkApp> makeApp()
    {
        return std::make_unique<BrimlarkApp>(BrimlarkApp::Parts {
            m_viewModel.graph, m_discovery, m_analytics, m_hotkeys, test::sharedIconStore(), m_ruler });
    }

    QQuickWindow *launch(const QVariantMap &windowProperties = {})
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        int setUps = 0;
        QObject::connect(
            &m_app->delegate(), &AppDelegate::windowSetUpFinished, &m_context, [&] { ++setUps; });
        if (!m_app->launch(*m_engine, windowProperties)) {
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        if (!window || !QTest::qWaitForWindowExposed(window)
            || !test::waitUntil([&] { return setUps == 1; })) {
            return nullptr;
        }
        window->requestActivate();
        // Window shortcuts need the window to be the focus window.
        if (!QTest::qWaitForWindowActive(window)) {
            return nullptr;
        }
        return window;
    }

    // Runs the event loop; only a quit that never comes ends it with 2.
    static int runUntilQuit()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(20000);
        return QCoreApplication::exec();
    }

    // What `label` reads on each entry of a menu that has one.
    static QStringList menuTexts(QObject *menu, const std::function<QObject *(QQuickItem *)> &label)
    {
        QStringList texts;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            QObject *from = item ? label(item) : nullptr;
            if (from && from->metaObject()->indexOfProperty("text") >= 0
                && !(from != item && from->property("text").toString().isEmpty())) {
                texts << from->property("text").toString();
            }
        }
        return texts;
    }

    static QPoint centre(QObject *item)
    {
        auto *i = qobject_cast<QQuickItem *>(item);
        return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
    }
    static void click(QQuickWindow *window, QObject *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(item));
    }
    static void type(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    // The entry of a menu or the title of a bar at `index`.
    static QQuickItem *itemAt(QObject *view, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(view, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    static bool opened(QObject *menu)
    {
        return test::waitUntil([menu] { return menu->property("opened").toBool(); });
    }
    static bool closed(QObject *menu)
    {
        return test::waitUntil([menu] { return !menu->property("visible").toBool(); });
    }

    test::ViewModelFixture m_viewModel;
    Defaults &m_defaults = m_viewModel.defaults;
    AppDiscovery m_discovery { m_viewModel.finder, m_viewModel.scheduler, nothingFound() };
    RecordingAnalytics m_analytics;
    GlobalHotkeyManager m_hotkeys { m_viewModel.center };
    test::FakeRulerPresence m_ruler;
    test::ToolsFixture m_tools;
    std::unique_ptr<BrimlarkApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QObject m_context;
    quint64 m_observer = 0;
    int m_hotKeyRegistrations = 0;
    int m_searchRequests = 0;
};

TEST_F(MainWindowTest, StartsAnalyticsBeforeTheWindowAndTheScanWithItAndPassesItOpenedUrls)
{
    QSignalSpy scanning(&m_viewModel.finder, &AppFinder::isScanningChanged);
    EXPECT_EQ(m_analytics.steps, QStringList { u"start"_qs });
    EXPECT_EQ(scanning.count(), 0);
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(scanning.count(), 1);
    EXPECT_EQ(m_analytics.steps, QStringList { u"start"_qs });
    EXPECT_EQ(m_hotKeyRegistrations, 1);
    EXPECT_EQ(m_app->menuCommands().viewModel(), &m_viewModel.vm);

    // An opened address goes to analytics only.
    const QSize size = window->size();
    m_app->openURL(QUrl(u"brimlark://open?uid=abc"_qs));
    EXPECT_EQ(m_analytics.steps, (QStringList { u"start"_qs, u"brimlark://open?uid=abc"_qs }));
    EXPECT_EQ(window->size(), size);
}

TEST_F(MainWindowTest, ShowsTheSplitViewWithItsColumnsAndLimits)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), u"brimlarkWindow"_qs);
    EXPECT_EQ(window->minimumSize(), QSize(900, 600));
    EXPECT_EQ(m_defaults.boolean(AppDelegate::HasLaunchedBeforeKey), true);

    auto *content = qobject_cast<QQuickItem *>(child(window, "contentView"));
    auto *sidebar = qobject_cast<QQuickItem *>(child(window, "sidebarColumn"));
    auto *detail = qobject_cast<QQuickItem *>(child(window, "detailColumn"));
    ASSERT_TRUE(content && sidebar && detail);
    EXPECT_TRUE(test::waitUntil([&] { return sidebar->width() == 240; }));
    EXPECT_LT(sidebar->x(), detail->x());
    EXPECT_GT(detail->width(), sidebar->width());
    EXPECT_EQ(content->height(), content->parentItem()->height());
    EXPECT_EQ(content->width(), window->width());
    QObject *attached = nullptr;
    for (QObject *c : sidebar->children()) {
        if (c->metaObject()->indexOfProperty("minimumWidth") >= 0
            && c->metaObject()->indexOfProperty("fillWidth") >= 0) {
            attached = c;
        }
    }
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->property("minimumWidth").toDouble(), 220);
    EXPECT_EQ(attached->property("preferredWidth").toDouble(), 240);
    EXPECT_EQ(attached->property("maximumWidth").toDouble(), 320);
}

TEST_F(MainWindowTest, OffersTheFileAndLibraryMenus)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    QObject *menuBar = child(window, "menuBar");
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->property("count").toInt(), 2);

    QObject *fileMenu = child(window, "fileMenu");
    QObject *libraryMenu = child(window, "libraryMenu");
    ASSERT_TRUE(fileMenu && libraryMenu);
    EXPECT_EQ(fileMenu->property("title").toString(), u"File"_qs);
    EXPECT_EQ(libraryMenu->property("title").toString(), u"Library"_qs);
    // A menu's entries are made when it first opens.
    EXPECT_EQ(fileMenu->property("count").toInt(), 0);

    // F10 opens the bar at its first menu, and Right goes on to the next
    // with the keyboard, however the search field had it: Down and Return
    // choose there. Opened again, Escape closes it and the field has the
    // keyboard back.
    auto *field = qobject_cast<QQuickItem *>(child(window, "searchField"));
    const std::vector<std::pair<const char *, std::function<void()>>> ways {
        { "at start", [] {} },
        { "after Ctrl+K", [&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); } },
        { "after the hot key", [&] { m_hotkeys.hotKeyPressed(); } },
        { "after a section", [&] { QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier); } },
    };
    for (const auto &[way, give] : ways) {
        give();
        m_viewModel.selections.clear();
        for (const bool choose : { true, false }) {
            ASSERT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); })) << way;
            QTest::keyClick(window, Qt::Key_F10);
            ASSERT_TRUE(opened(fileMenu)) << way;
            QTest::keyClick(window, Qt::Key_Right);
            ASSERT_TRUE(opened(libraryMenu)) << way;
            if (choose) {
                QTest::keyClick(window, Qt::Key_Down);
            }
            QTest::keyClick(window, choose ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_TRUE(closed(libraryMenu)) << way;
            EXPECT_EQ(m_viewModel.selections, QStringList { u"newlyAdded"_qs }) << way;
        }
        EXPECT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); })) << way;
    }
    // Opened again, a menu keeps the entries it made.
    QTest::keyClick(window, Qt::Key_F10);
    EXPECT_TRUE(opened(fileMenu));

    EXPECT_EQ(fileMenu->property("count").toInt(), 3); // with the separator
    const auto entry = [](QQuickItem *item) -> QObject * { return item; };
    EXPECT_EQ(menuTexts(fileMenu, entry), (QStringList { u"Search Apps"_qs, u"Quit"_qs }));
    EXPECT_EQ(menuTexts(libraryMenu, entry),
        (QStringList { u"All Apps"_qs, u"Newly Added"_qs, u"Recents"_qs, u"Favorites"_qs }));

    // Each command shows its shortcut.
    const auto shortcut = [](QQuickItem *item) { return item->findChild<QObject *>(u"shortcutText"_qs); };
    EXPECT_EQ(menuTexts(fileMenu, shortcut), (QStringList { u"Ctrl+K"_qs, u"Ctrl+Q"_qs }));
    EXPECT_EQ(menuTexts(libraryMenu, shortcut),
        (QStringList { u"Ctrl+1"_qs, u"Ctrl+2"_qs, u"Ctrl+3"_qs, u"Ctrl+4"_qs }));

    // A click on another title of the bar opens that menu; a click outside
    // only closes it ("New Folder" under it opens no sheet).
    QQuickItem *fileTitle = itemAt(menuBar, 0);
    QQuickItem *libraryTitle = itemAt(menuBar, 1);
    ASSERT_TRUE(fileTitle && libraryTitle);
    click(window, libraryTitle);
    EXPECT_TRUE(opened(libraryMenu));
    click(window, child(window, "newFolderButton"));
    EXPECT_TRUE(closed(libraryMenu));
    QObject *sidebar = child(window, "sidebarView");
    EXPECT_FALSE(sidebar->property("controller").value<QObject *>()->property("showingAddFolder").toBool());

    // Closed by Escape, whether a click or F10 opened it, a menu leaves the
    // bar as it was: a click on a title opens that title's menu.
    // Titles follow the pointer as on a desktop; the offscreen platform
    // turns hovering off.
    for (QQuickItem *title : { fileTitle, libraryTitle }) {
        title->setProperty("hoverEnabled", true);
    }
    for (const bool byKey : { false, true }) {
        for (auto [title, menu] :
            { std::pair { fileTitle, fileMenu }, std::pair { libraryTitle, libraryMenu } }) {
            if (byKey) {
                // The pointer rests off the bar: passing over a title while
                // a menu is open would open that title's menu instead.
                QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
                QTest::keyClick(window, Qt::Key_F10);
            } else {
                // As a pointer does, it comes over the title before it clicks.
                QTest::mouseMove(window, centre(title));
                click(window, title);
            }
            QObject *first = byKey ? fileMenu : menu;
            ASSERT_TRUE(opened(first)) << byKey;
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(closed(first)) << byKey;
            click(window, title);
            EXPECT_TRUE(opened(menu)) << byKey << " " << title->property("text").toString().toStdString();
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(closed(menu)) << byKey;
        }
    }

    // Search Apps chosen in the File menu (by key or by the pointer) with the
    // keyboard on a tile takes it to the search field, as Ctrl+K does: the
    // menu that carried the command does not count as an open surface.
    const AppItem app(u"Atlas"_qs, QUrl::fromLocalFile(u"/Applications/Atlas.app/"_qs), u"Utilities"_qs);
    m_viewModel.finder.publishScan({ app }, m_viewModel.finder.beginScan());
    const auto onTile = [&] {
        const QQuickItem *focused = window->activeFocusItem();
        return focused && focused->objectName() == u"appTile"_qs;
    };
    for (const bool byKey : { true, false }) {
        for (int i = 0; i < 16 && !onTile(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
        }
        ASSERT_TRUE(onTile()) << byKey;
        if (byKey) {
            QTest::keyClick(window, Qt::Key_F10);
            ASSERT_TRUE(opened(fileMenu));
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            click(window, fileTitle);
            ASSERT_TRUE(opened(fileMenu));
            click(window, itemAt(fileMenu, 0));
        }
        EXPECT_TRUE(closed(fileMenu)) << byKey;
        EXPECT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); })) << byKey;
        type(window, u"at"_qs);
        EXPECT_EQ(field->property("text").toString(), u"at"_qs) << byKey;
        field->setProperty("text", QString());
    }
}

TEST_F(MainWindowTest, TheWindowIsTitledAfterTheSelectedSection)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), u"All Apps"_qs);
    m_viewModel.vm.setSelection(SidebarSelection::ofCategory(u"R&D <i>Tools</i>"_qs));
    EXPECT_EQ(window->title(), u"R&D <i>Tools</i>"_qs);
    // A selected folder renamed elsewhere: the title follows it.
    const QUuid id = m_viewModel.finder.createFolder(u"Work"_qs, u"folder"_qs, u"#007AFF"_qs);
    m_viewModel.vm.selectFolder(*m_viewModel.finder.folder(id));
    m_viewModel.finder.renameFolder(*m_viewModel.finder.folder(id), u"Play"_qs);
    EXPECT_EQ(window->title(), u"Play"_qs);
    // No selection has the grid's one text for it.
    m_viewModel.vm.setSelection(std::nullopt);
    EXPECT_EQ(window->title(), u"Apps"_qs);
}

// Logging out sends SIGTERM; it once ended the process without the quit path.
// Quit (signal 0: the menu's Ctrl+Q) drains analytics, then ends the event loop.
TEST_F(MainWindowTest, QuitAndTerminationSignalsDrainAnalyticsThenEndTheEventLoop)
{
    for (const int number : { 0, SIGTERM, SIGINT, SIGHUP, SIGQUIT }) {
        m_defaults.remove(AppDelegate::WindowFrameKey);
        m_app.reset();
        m_analytics.steps.clear();
        m_app = makeApp();
        QQuickWindow *window = launch();
        ASSERT_NE(window, nullptr);
        TerminationSignals termination;
        ASSERT_TRUE(termination.isInstalled());
        m_app->attach(termination);
        window->setGeometry(QRect(QPoint(40, 30), QSize(1000 + number, 700)));
        QTimer::singleShot(0, window, [number, window] {
            if (number == 0) {
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            } else {
                ::kill(::getpid(), number);
            }
        });
        EXPECT_EQ(runUntilQuit(), 0) << number;
        EXPECT_EQ(m_analytics.steps, (QStringList { u"start"_qs, u"drain"_qs })) << number;
        EXPECT_TRUE(m_defaults.contains(AppDelegate::WindowFrameKey)) << number;
        EXPECT_FALSE(window->isVisible()) << number;
        m_engine.reset();
    }
}

TEST_F(MainWindowTest, ShortcutsRunTheMenuCommands)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(m_searchRequests, 1);
    for (const Qt::Key key : { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_1 }) {
        QTest::keyClick(window, key, Qt::ControlModifier);
    }
    // Without Ctrl the digits are plain keys.
    QTest::keyClick(window, Qt::Key_2);
    EXPECT_EQ(m_searchRequests, 1);
    EXPECT_EQ(m_viewModel.selections,
        (QStringList { u"allApps"_qs, u"newlyAdded"_qs, u"recents"_qs, u"favorites"_qs, u"allApps"_qs }));
}

// The view model asks for an activation after every Touch ID reply; nothing answered it.
TEST_F(MainWindowTest, ReopeningOrAnActivationRequestBringsTheSameWindowBack)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_engine->rootObjects().value(0), window);
    m_app->delegate().applicationShouldHandleReopen();
    EXPECT_TRUE(window->isVisible());

    window->showMinimized();
    ASSERT_TRUE(window->windowStates() & Qt::WindowMinimized);
    emit m_viewModel.vm.windowActivationRequested();
    EXPECT_FALSE(window->windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
}

// The hot key, a second start while the ruler shows and Search Apps (Ctrl+K)
// ask one guard: while another surface is open it keeps the keyboard (what
// is typed goes on into it) and the window only comes forward; the measure
// popover does not open over it.
TEST_F(MainWindowTest, WhileASurfaceIsOpenTheHotKeyAReopenAndSearchAppsLeaveItTheKeyboard)
{
    QQuickWindow *window = launch({ { u"deskTools"_qs, QVariant::fromValue(m_tools.deskTools()) } });
    ASSERT_NE(window, nullptr);
    m_tools.deskTools()->rulerManager()->showRuler();
    m_ruler.showing = true;
    const AppItem app(u"Atlas"_qs, QUrl::fromLocalFile(u"/Applications/Atlas.app/"_qs), u"Utilities"_qs);
    m_viewModel.finder.publishScan({ app }, m_viewModel.finder.beginScan());
    auto *field = qobject_cast<QQuickItem *>(child(window, "searchField"));
    const auto item
        = [&](const char *name) { return test::sceneItem(window->contentItem(), QString::fromLatin1(name)); };
    const auto toolButton = [&](const QString &name) {
        return test::sceneItem(window->contentItem(), [&](QQuickItem *button) {
            const auto *tool = button->property("modelData").value<DeskToolEntry *>();
            return button->objectName().startsWith(u"deskToolButton"_qs) && tool && tool->name() == name;
        });
    };
    QObject *toolbar = child(window, "gridToolbar")->property("controller").value<QObject *>();
    const auto openTools
        = [&] { return toolbar->property("openDeskTools").value<QList<bool>>().count(true); };
    // The popup around what has the keyboard, and its own root item.
    const auto popupRoot = [&] {
        QQuickItem *focused = window->activeFocusItem();
        while (focused && focused->parentItem() && !focused->parentItem()->inherits("QQuickOverlay")) {
            focused = focused->parentItem();
        }
        return focused && focused->parentItem() ? focused : nullptr;
    };

    struct Surface
    {
        const char *name;
        std::function<void()> open;
        // The field that has the keyboard once it opens: "Work" typed before
        // and after the request must land there.
        const char *field = nullptr;
        qsizetype tools = 0; // desk-tool popovers open while it shows
        // What holds the keyboard: the popup around it unless told.
        std::function<QQuickItem *()> holder = {};
    };
    const std::vector<Surface> surfaces {
        { "Create Folder", [&] { click(window, item("newFolderButton")); }, "customizerNameField" },
        { "QR Generator", [&] { click(window, toolButton(u"QR Generator"_qs)); }, "qrTextField", 1 },
        { "Sticky Notes", [&] { click(window, toolButton(u"Sticky Notes"_qs)); }, nullptr, 1 },
        { "Sort", [&] { click(window, item("sortButton")); } },
        { "a category's panel",
            [&] {
                // Opened while the search field had the keyboard.
                click(window, field);
                ASSERT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); }));
                child(window, "appGridView")
                    ->property("controller")
                    .value<QObject *>()
                    ->setProperty("expandedCategoryName", u"Utilities"_qs);
            },
            nullptr, 0, [&] { return item("categoryModalView"); } },
    };
    const std::vector<std::pair<const char *, std::function<void()>>> requests {
        { "hot key", [&] { m_hotkeys.hotKeyPressed(); } },
        // Pressed while another program's window has the keyboard.
        { "hot key from elsewhere",
            [&] {
                QWindow elsewhere;
                elsewhere.resize(100, 100);
                elsewhere.show();
                elsewhere.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
                m_hotkeys.hotKeyPressed();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            } },
        { "reopen", [&] { m_app->delegate().applicationShouldHandleReopen(); } },
        { "Ctrl+K", [&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); } },
    };
    for (const Surface &surface : surfaces) {
        for (const auto &[request, send] : requests) {
            const std::string row = std::string(surface.name) + ", " + request;
            surface.open();
            QQuickItem *typedInto = nullptr;
            if (surface.field) {
                ASSERT_TRUE(test::waitUntil([&] {
                    return (typedInto = item(surface.field)) && typedInto->hasActiveFocus();
                })) << row;
            }
            const QString typed = surface.field ? u"Work"_qs : QString();
            QPointer<QQuickItem> root;
            ASSERT_TRUE(test::waitUntil([&] {
                root = surface.holder ? surface.holder() : popupRoot();
                QQuickItem *focused = window->activeFocusItem();
                return root && (root == focused || root->isAncestorOf(focused));
            })) << row;
            QQuickItem *before = window->activeFocusItem();
            type(window, typed.left(2));
            send();
            // What the request posts (the field's own request comes a turn later).
            for (int turn = 0; turn < 3; ++turn) {
                QCoreApplication::processEvents();
            }
            type(window, typed.mid(2));
            EXPECT_TRUE(root->isVisible()) << row;
            EXPECT_EQ(window->activeFocusItem(), before) << row;
            EXPECT_FALSE(field->hasActiveFocus()) << row;
            if (typedInto) {
                EXPECT_EQ(typedInto->property("text").toString(), typed) << row;
            }
            // The measure popover did not open over it.
            EXPECT_EQ(openTools(), surface.tools) << row;
            QTest::keyClick(window, Qt::Key_Escape);
            m_viewModel.scheduler.advance(std::chrono::milliseconds(200));
            ASSERT_TRUE(test::waitUntil([&] { return !root || !root->isVisible(); })) << row;
            ASSERT_TRUE(test::waitUntil([&] { return window->activeFocusItem() && !popupRoot(); })) << row;
        }
    }
}

TEST_F(MainWindowTest, ThePublishLeavesTheNewlyAddedAppsForAfterItAndTheyArrive)
{
    QQuickWindow *window = launch();
    ASSERT_NE(window, nullptr);
    // After the first frame the window is hidden, so that the publish draws no
    // tile: what it leaves for later must not wait for another frame.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(swapped.wait());
    window->hide();
    const AppItem app(u"Atlas"_qs, QUrl::fromLocalFile(u"/Applications/Atlas.app/"_qs), u"Other"_qs);
    m_viewModel.finder.publishScan({ app }, m_viewModel.finder.beginScan());
    EXPECT_FALSE(m_defaults.dictionary("AppFirstSeenDates"));
    EXPECT_TRUE(test::waitUntil([&] { return m_defaults.dictionary("AppFirstSeenDates").has_value(); }));
    EXPECT_EQ(m_defaults.stringArray(AppFinder::newlyAddedKey.toStdString()),
        std::vector<std::string> { app.urlText().toStdString() });
}
} // namespace
