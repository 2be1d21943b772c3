/*
 * Runs Google Test cases against a private Xvfb display, reading back the screen's real pixels to
 * check the colour sampler and the ruler window. The sampler cases cover picking from a frozen
 * screen and cancelling. The ruler cases cover its fill, sizing limits, edge dragging, a close
 * sent by the window manager, and translucency with and without a compositing manager. main starts
 * the server and points DISPLAY, the xcb platform and a temporary config home at it, then builds
 * the QGuiApplication and runs every test inside it. s_server is set before any test runs. Ruler
 * gives each test its own storage, and ShownRuler adds showing and closing around each test.
 */
#include "TestSupport.h"
#include "model/WorkspaceManager.h"
#include "model/WorkspaceStorage.h"
#include "platform/base/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/CompositingManager.h"
#include "platform/gui/QuickRulerWindow.h"
#include "platform/gui/X11ScreenSampler.h"
#include "support/XvfbServer.h"
#include "tools/MeasurementText.h"
#include "tools/RulerManager.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

// Registers the statically linked QML modules, so that the ruler window can create its QML root
// object; several tests assert that rootObject() is not null.
Q_IMPORT_QML_PLUGIN(BrimlarkViewsPlugin)
Q_IMPORT_QML_PLUGIN(BrimlarkToolsPlugin)

using namespace brimlark;
using brimlark::test::waitUntil;

namespace {

// Points at the XvfbServer living on main's stack and is set before RUN_ALL_TESTS; tests use it
// for the display name and for extra xcb connections.
XvfbServer *s_server = nullptr;

// A frameless-capable raster window painted in one colour edge to edge, used as a known backdrop
// whose colour the tests then read back from the screen.
class SolidWindow : public QRasterWindow
{
public:
    explicit SolidWindow(QColor color)
        : m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_color); }

private:
    QColor m_color;
};

// Grabs a 1×1 area of window 0, the root window, at screen coordinates, so the colour is what the
// X server actually shows, compositing included, rather than what a window believes it painted.
QColor screenPixel(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

TEST(X11ScreenSampler, AClickReturnsThePixelOfTheFrozenScreen)
{
    SolidWindow known(QColor(0x33, 0x66, 0xCC));
    known.setFlags(Qt::Window | Qt::FramelessWindowHint);
    known.setGeometry(100, 100, 120, 80);
    known.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&known));
    // The point (150, 140) lies inside the window's 100..220 × 100..180 area; the test waits until
    // the screen really shows the colour, so the sampler freezes a picture that contains it.
    EXPECT_TRUE(waitUntil([&] { return screenPixel(QPoint(150, 140)) == QColor(0x33, 0x66, 0xCC); }));

    X11ScreenSampler sampler;
    std::vector<std::optional<QColor>> answers;
    sampler.showSampler([&](std::optional<QColor> color) { answers.push_back(color); });
    // With the single screen of this server the sampler is expected to open exactly one overlay,
    // and every click and key below is sent to it.
    ASSERT_EQ(sampler.overlays().size(), 1u);
    QWindow *overlay = sampler.overlays().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    // The picture is frozen: what moves below it afterwards does not count.
    known.hide();
    // The window underneath is already hidden, so the only place the click can find #3366cc is the
    // frozen picture; the click point equals the screen point as long as the overlay starts at the
    // screen's origin.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(150, 140));
    EXPECT_TRUE(waitUntil([&] { return answers.size() == 1u; }));
    ASSERT_TRUE(answers[0].has_value());
    // QColor::name() gives lowercase #rrggbb, so the components 0x33, 0x66, 0xCC compare as
    // "#3366cc".
    EXPECT_EQ(answers[0]->name(), QStringLiteral("#3366cc"));
    // One answer closes the sampler, which is why the next two cases call showSampler again.
    EXPECT_FALSE(sampler.isShowing());

    // Escape and a right click cancel.
    sampler.showSampler([&](std::optional<QColor> color) { answers.push_back(color); });
    // Each showSampler opens a fresh overlay, so front() is read again rather than reusing the
    // first pointer.
    QTest::keyClick(sampler.overlays().front(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return answers.size() == 2u; }));
    sampler.showSampler([&](std::optional<QColor> color) { answers.push_back(color); });
    // The right button cancels wherever it lands; (10, 10) is outside the backdrop window on
    // purpose.
    QTest::mouseClick(sampler.overlays().front(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(waitUntil([&] { return answers.size() == 3u; }));
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_FALSE(answers[2].has_value());
}

// The ruler over a storage of its own.
struct Ruler
{
    // dynamic_cast yields null when the manager has no window or its window is another kind, so
    // callers assert non-null before using it.
    QuickRulerWindow *window() const { return dynamic_cast<QuickRulerWindow *>(manager.window()); }

    Defaults defaults;
    NotificationCenter center;
    // Members are built in declaration order: workspaces needs defaults and center, storage needs
    // all three, and manager binds to *made, so moving any of these lines above its dependencies
    // would use an unconstructed object.
    WorkspaceManager workspaces { defaults, center };
    WorkspaceStorage storage { defaults, workspaces, center };
    std::unique_ptr<RulerManager> made = RulerManager::overStorage(storage);
    RulerManager &manager = *made;
};

TEST(RulerWindow, WithoutACompositorTheRulerIsFilledNotBlack)
{
    // The opaque-fill expectation holds only without a compositor, so the test first confirms that
    // the bare Xvfb has none.
    ASSERT_FALSE(CompositingManager::isRunningOnX11(s_server->display()));
    Ruler ruler;
    RulerManager &manager = ruler.manager;
    manager.showRuler();
    QuickRulerWindow *window = ruler.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_NE(window->rootObject(), nullptr) << "the ruler's view did not load";
    // Without compositing the ruler must draw opaque pixels, otherwise the screen shows black
    // where the view is clear.
    EXPECT_FALSE(window->isTranslucent());
    EXPECT_TRUE(window->flags().testFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    // A spot between the ticks and the panel shows the tint.
    const QPoint spot = window->geometry().topLeft() + QPoint(60, 60);
    // The view's nearly clear fill (1.5 % black) lies over the tint.
    const auto nearTint = [](QColor c) {
        // Each channel may differ by at most 2 from opaqueTint(), leaving room for the view's
        // faint fill drawn over the tint.
        const QColor tint = QuickRulerWindow::opaqueTint();
        return std::abs(c.red() - tint.red()) <= 2 && std::abs(c.green() - tint.green()) <= 2
            && std::abs(c.blue() - tint.blue()) <= 2;
    };
    // Being exposed does not mean being painted yet, so the pixel is polled; on failure the colour
    // actually read is printed.
    EXPECT_TRUE(waitUntil([&] { return nearTint(screenPixel(spot)); }))
        << qPrintable(screenPixel(spot).name());
    // Closing here keeps the next test from starting with a ruler already shown.
    manager.closeRuler();
}

// The ruler opened and shown on the server.
class ShownRuler : public ::testing::Test, protected Ruler
{
protected:
    // A fatal assertion in SetUp skips the test body, so every ShownRuler test may use window()
    // without checking it.
    void SetUp() override
    {
        manager.showRuler();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    // Runs even when the body failed, so a later test never inherits an open ruler.
    void TearDown() override { manager.closeRuler(); }
};

// Asks the server with only_if_exists = 0, so the atom is created when missing; a failed request
// gives XCB_ATOM_NONE. xcb allocates the reply with malloc, hence free, which also accepts null.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return out;
}

TEST_F(ShownRuler, ARecordedSizeGivesAWindowBetweenTheMinimumAndTheDesktop)
{
    const QRect desktop = window()->screen()->virtualGeometry();
    // The expected sizes below assume this 640×480 desktop.
    ASSERT_EQ(desktop.size(), QSize(640, 480));
    const QPoint topLeft = window()->position();
    // The largest size X11 takes (a surface of 4 GiB, were it not held),
    // nothing too small to see or grab either, and a fraction cut as its
    // record cuts it.
    for (auto [w, h, size] : { std::tuple { 32767.0, 32767.0, desktop.size() },
             { 0.0, -20.0, QSize(200, 160) }, { 300.9, 200.5, QSize(300, 200) } }) {
        // The cases are traced as follows. 32767×32767 ends at the desktop's 640×480. 0×−20 is
        // raised to the 200×160 minimum. 300.9×200.5 drops its fractions to 300×200. In each case
        // the top-left corner must not move.
        manager.resizeRuler(w, h);
        EXPECT_TRUE(waitUntil([&] { return window()->size() == size; }))
            << w << " x " << h << ": " << window()->width() << " x " << window()->height();
        EXPECT_EQ(window()->position(), topLeft);
        EXPECT_TRUE(window()->isExposed());
        // The newest record is the request cut to whole numbers, not the size the window got:
        // qint64(300.9) is 300, and 32767 and −20 are kept as asked.
        EXPECT_EQ(storage.recentMeasurements().first(), MeasurementText::format(qint64(w), qint64(h)));
    }

    // At its smallest its close button lies inside it, clear of the edge
    // that resizes it, and a click on the button's middle closes it.
    manager.resizeRuler(0, 0);
    // Both the window and the QML root must reach 200 wide before the button is measured, or its
    // position could still change.
    ASSERT_TRUE(waitUntil(
        [&] { return window()->size() == QSize(200, 160) && window()->rootObject()->width() == 200; }));
    auto *close = window()->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeRulerButton"));
    ASSERT_NE(close, nullptr);
    // mapRectToScene gives the button's rectangle in window coordinates, the same space the
    // containment check and the click use.
    const QRectF button = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
    // The button must lie wholly inside the window; on failure its right edge is printed.
    EXPECT_TRUE(QRectF(QPointF(), QSizeF(window()->size())).contains(button)) << button.right();
    QTest::mouseClick(window(), Qt::LeftButton, {}, button.center().toPoint());
    // The close is delivered through events, so the test waits for the manager to report that the
    // ruler is gone.
    EXPECT_TRUE(waitUntil([&] { return !manager.isRulerShowing(); }));
}

TEST_F(ShownRuler, MovedOffTheScreenAndStretchedBackTheRulerIsNoLargerThanTheDesktop)
{
    ASSERT_NE(window()->rootObject(), nullptr);
    const QRect desktop = window()->screen()->virtualGeometry();
    const QRect start = window()->geometry();
    // The background dragged far up and left, in one step: part of the
    // ruler stays on the screen, to be grabbed again.
    const QPoint background(60, 60);
    // Press, one 3000-pixel jump and release form a single drag; intermediate moves would give the
    // ruler a chance to stop gradually.
    QTest::mousePress(window(), Qt::LeftButton, {}, background);
    QTest::mouseMove(window(), background - QPoint(3000, 3000));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, background - QPoint(3000, 3000));
    EXPECT_TRUE(waitUntil([&] { return window()->position() != start.topLeft(); }));
    // However far the drag went, part of the ruler must stay on the desktop.
    EXPECT_TRUE(window()->geometry().intersects(desktop)) << window()->x() << ", " << window()->y();
    // Then the bottom-right corner dragged far past the screen's corner.
    const QPoint grip(window()->width() - 3, window()->height() - 3);
    QTest::mousePress(window(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(window(), grip + QPoint(3000, 3000));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, grip + QPoint(3000, 3000));
    EXPECT_TRUE(waitUntil([&] { return window()->size() != start.size(); }));
    // The stretch, 3000 pixels past the corner, must not exceed the desktop in either direction.
    EXPECT_LE(window()->width(), desktop.width());
    EXPECT_LE(window()->height(), desktop.height());
}

TEST_F(ShownRuler, DraggingAnEdgePastTheScreenStopsTheRulerAtItsEdge)
{
    ASSERT_NE(window()->rootObject(), nullptr);
    const QRect start = window()->geometry();
    const QRect desktop = window()->screen()->virtualGeometry();

    // The bottom-right corner's handle, dragged far beyond the screen.
    const QPoint grip(start.width() - 3, start.height() - 3);
    QTest::mousePress(window(), Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 4; ++step) {
        // Four moves of 400×300 each end 1600×1200 past the start, well beyond the 640×480
        // desktop.
        QTest::mouseMove(window(), grip + QPoint(400 * step, 300 * step));
    }
    QTest::mouseRelease(window(), Qt::LeftButton, {}, grip + QPoint(1600, 1200));
    // The ruler grows until its bottom-right corner meets the desktop's and no further; the
    // top-left stays put.
    EXPECT_TRUE(waitUntil([&] { return window()->geometry().bottomRight() == desktop.bottomRight(); }))
        << window()->geometry().right() << ", " << window()->geometry().bottom();
    EXPECT_EQ(window()->position(), start.topLeft());
}

TEST_F(ShownRuler, ARulerTheWindowManagerClosesIsNoLongerShowing)
{
    // Counts isRulerShowingChanged, so the close must produce exactly one change.
    QSignalSpy changed(&manager, &RulerManager::isRulerShowingChanged);

    // What a window manager sends for its close key or a taskbar's close.
    xcb_connection_t *connection = s_server->connect();
    // A separate client connection sends the message, so it reaches the application from outside,
    // as a window manager's would.
    ASSERT_NE(connection, nullptr);
    // Zero-initialised, so sequence and unused data words are 0.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    // format 32 is what makes data32 the valid view of the payload.
    message.format = 32;
    message.window = xcb_window_t(window()->winId());
    message.type = internAtom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With propagate 0 and an empty event mask, X delivers the event to the client that created
    // the destination window, here the application.
    xcb_send_event(
        connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // xcb buffers requests; without the flush the message might never leave the connection.
    xcb_flush(connection);

    EXPECT_TRUE(waitUntil([&] { return !manager.isRulerShowing(); }));
    // After a window-manager close the manager drops its window entirely rather than keeping it
    // hidden.
    EXPECT_EQ(manager.window(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    // A new start opens a fresh ruler, as after the ruler's own close button.
    manager.showRuler();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
    xcb_disconnect(connection);
}

// Under a compositing manager the grid lies over what is below the ruler.
// (`xwd -root` still shows a black box: it reads a 32-bit window by itself
// and drops its alpha; the screen, read as a whole, is as here.)
TEST(RulerWindow, UnderACompositorTheRulerShowsWhatLiesBelow)
{
    // The test depends on an external compositor binary and skips itself when it is not installed.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (program.isEmpty()) {
        GTEST_SKIP() << "xcompmgr is not installed";
    }
    QProcess compositor;
    compositor.setProgram(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The compositor must run on the test's Xvfb display, not on whatever DISPLAY the test run
    // started with.
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(s_server->display()));
    compositor.setProcessEnvironment(env);
    compositor.start();
    ASSERT_TRUE(compositor.waitForStarted(5000));
    // Starting the process is not enough: the test waits until the compositor has taken its
    // selection and is detectable.
    ASSERT_TRUE(waitUntil([] { return CompositingManager::isRunningOnX11(s_server->display()); }));

    const QColor red(0xCC, 0x33, 0x33);
    SolidWindow below(red);
    below.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // The red window covers the whole screen, so anything the ruler lets through is red.
    below.setGeometry(QGuiApplication::primaryScreen()->geometry());
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    Ruler ruler;
    ruler.manager.showRuler();
    QuickRulerWindow *window = ruler.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isTranslucent());
    // A tolerance of 8 per channel allows for the faint black fill over the red.
    const auto nearRed = [&](QColor c) {
        return std::abs(c.red() - red.red()) <= 8 && std::abs(c.green() - red.green()) <= 8
            && std::abs(c.blue() - red.blue()) <= 8;
    };
    // Once the ruler's dark panel is on the screen...
    const QPoint panel = window->geometry().center();
    // The panel counts as drawn once its red channel falls below half of 0xCC, that is below 102;
    // only then is the spot's colour meaningful.
    ASSERT_TRUE(waitUntil([&] { return screenPixel(panel).red() < red.red() / 2; }))
        << qPrintable(screenPixel(panel).name());
    // ...a spot between the ticks and the panel shows the red below under 1.5 % black.
    const QPoint spot = window->geometry().topLeft() + QPoint(60, 60);
    EXPECT_TRUE(nearRed(screenPixel(spot))) << qPrintable(screenPixel(spot).name());
    ruler.manager.closeRuler();
    // Stops the compositor, so later tests see a display without one again.
    compositor.terminate();
    compositor.waitForFinished(5000);
}

TEST(RulerWindow, ACompositorIsFoundByItsSelection)
{
    xcb_connection_t *connection = s_server->connect();
    ASSERT_NE(connection, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t owner = xcb_generate_id(connection);
    // A 1×1 input-only window serves only as a selection owner; it is never mapped.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Under the usual window-manager conventions, a compositing manager on screen 0 owns this
    // selection; owning it from a test client makes one appear present.
    const xcb_atom_t selection = internAtom(connection, "_NET_WM_CM_S0");
    ASSERT_NE(selection, xcb_atom_t(XCB_ATOM_NONE));
    xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
    xcb_flush(connection);

    EXPECT_TRUE(CompositingManager::isRunningOnX11(s_server->display()));
    // isRunning() with no arguments is expected to check the application's own display, which here
    // is the same server.
    EXPECT_TRUE(CompositingManager::isRunning());
    // The window is built as translucent from this answer; it is expected to have a fully clear
    // colour and an opacity of 0.98.
    QuickRulerWindow window(CompositingManager::isRunning());
    EXPECT_TRUE(window.isTranslucent());
    EXPECT_EQ(window.color().alpha(), 0);
    EXPECT_DOUBLE_EQ(window.opacity(), 0.98);
    // Disconnecting destroys the owner window, which releases the selection for later tests.
    xcb_disconnect(connection);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, and the server is started before
    // anything Qt.
    XvfbServer server;
    if (!server.isRunning()) {
        std::puts("Xvfb is not available: skipped");
        // Machines without Xvfb pass with a message instead of failing.
        return 0;
    }
    s_server = &server;
    QTemporaryDir config;
    // Settings written during tests go to the temporary folder, which is removed when main
    // returns.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // DISPLAY and QT_QPA_PLATFORM must be set before QGuiApplication is created, since the
    // platform plugin reads them then.
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The software scene graph must be chosen before any QQuickWindow exists; Xvfb has no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    int result = 0;
    {
        // The application lives in its own scope, so it is destroyed while config and server,
        // declared earlier, still exist.
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
        // Runs pending deleteLater requests while the application is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
