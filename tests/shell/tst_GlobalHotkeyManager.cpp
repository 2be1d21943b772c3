/*
 * Checks the line GlobalHotkeyManager prints when it tries to register Ctrl+Alt+N in an offscreen
 * session, a Wayland session and a real X server run under Xvfb, and what a press of the key does.
 * The fixture counts HotkeyTriggered posts through an observer on its own NotificationCenter and
 * collects every printed line. manager() hands the manager a session fixed by the test, so each
 * outcome can be reached on any machine.
 */
#include "platform/core/NotificationCenter.h"
#include "shell/GlobalHotkeyManager.h"

#include "TestSupport.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <memory>

using namespace brimlark;

namespace {

class GlobalHotkeyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The token is kept so TearDown can remove this same observer.
        m_token = m_center.addObserver(
            Notifications::HotkeyTriggered, &m_context, [this](const QVariant &) { ++m_triggered; });
    }
    void TearDown() override { m_center.removeObserver(m_token); }

    // The lambda returns the given session, not the one the process runs in, and output goes to
    // m_lines instead of the console.
    std::unique_ptr<GlobalHotkeyManager> manager(GlobalHotKey::Session session)
    {
        auto m = std::make_unique<GlobalHotkeyManager>(m_center, [session] { return session; });
        m->setOutput([this](const QString &line) { m_lines.append(line); });
        return m;
    }

    NotificationCenter m_center;
    QObject m_context;
    quint64 m_token = 0;
    int m_triggered = 0;
    QStringList m_lines;
};

TEST_F(GlobalHotkeyManagerTest, PrintsTheFailureWithItsReason)
{
    const struct
    {
        GlobalHotKey::Session session;
        QString line;
    } cases[] = {
        { { u"offscreen"_qs, false, nullptr },
            u"⚠️ Failed to register global hotkey Ctrl+Alt+N: no X server (display platform \"offscreen\")"_qs },
        { { u"wayland"_qs, true, nullptr },
            u"⚠️ Failed to register global hotkey Ctrl+Alt+N: Wayland does not let applications grab keys globally"_qs },
    };
    // Cleared for each case, so every session must print exactly one line.
    for (const auto &c : cases) {
        m_lines.clear();
        auto m = manager(c.session);
        m->registerHotKey();
        EXPECT_EQ(m_lines, QStringList { c.line });
        EXPECT_FALSE(m->isRegistered());
    }
}

TEST_F(GlobalHotkeyManagerTest, TheRealSessionOfAnOffscreenRunFails)
{
    // Built without a session function, the manager looks at the real session. The run is
    // offscreen, so registration fails; only the prefix is checked, plus text after it, since the
    // reason depends on the machine.
    GlobalHotkeyManager m(m_center);
    m.setOutput([this](const QString &line) { m_lines.append(line); });
    m.registerHotKey();
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_TRUE(m_lines.first().startsWith(GlobalHotkeyManager::FailurePrefix));
    EXPECT_GT(m_lines.first().size(), GlobalHotkeyManager::FailurePrefix.size());
}

TEST_F(GlobalHotkeyManagerTest, PrintsSuccessOnAnXServerAndFailureWhenTaken)
{
    // Without Xvfb on the machine the test is skipped rather than failed.
    XvfbServer server;
    if (!server.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    // Two connections are two clients of the server, so the second grab meets the key the first
    // one already holds.
    xcb_connection_t *first = server.connect();
    xcb_connection_t *second = server.connect();
    ASSERT_TRUE(first && second);
    {
        auto owner = manager({ u"xcb"_qs, false, first });
        owner->registerHotKey();
        auto latecomer = manager({ u"xcb"_qs, false, second });
        latecomer->registerHotKey();
        EXPECT_EQ(m_lines,
            (QStringList { u"🚀 Successfully registered global hotkey Ctrl+Alt+N"_qs,
                u"⚠️ Failed to register global hotkey Ctrl+Alt+N: another application has taken it"_qs }));
        EXPECT_TRUE(owner->isRegistered());
        EXPECT_FALSE(latecomer->isRegistered());
    }
    // Disconnected after the block, so both managers are destroyed while their connections are
    // still open.
    xcb_disconnect(first);
    xcb_disconnect(second);
}

TEST_F(GlobalHotkeyManagerTest, APressBringsTheHiddenWindowForwardOnALaterTurn)
{
    // Shown and then hidden, the window exists but is not visible when the press arrives.
    QWindow window;
    window.show();
    window.hide();
    auto m = manager({ u"offscreen"_qs, false, nullptr });
    m->setWindow(&window);

    // The activated signal only schedules the work: nothing changes until the event loop turns,
    // which waitUntil provides.
    emit m->hotKey().activated();
    // Nothing happens inside the key event itself.
    EXPECT_EQ(m_triggered, 0);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(test::waitUntil([this] { return m_triggered == 1; }));
    EXPECT_TRUE(window.isVisible());

    // A press while in front activates again and posts again.
    emit m->hotKey().activated();
    ASSERT_TRUE(test::waitUntil([this] { return m_triggered == 2; }));
}

// A press posts with or without a window, and leaves a minimised one minimised.
TEST_F(GlobalHotkeyManagerTest, APressPostsWithOrWithoutAWindowAndLeavesAMinimisedOneMinimised)
{
    QWindow window;
    auto m = manager({ u"offscreen"_qs, false, nullptr });
    // Called directly, hotKeyPressed posts at once, even with no window set.
    m->hotKeyPressed();
    EXPECT_EQ(m_triggered, 1);
    window.show();
    // A press with a minimised window posts but leaves the window minimised.
    window.setWindowStates(Qt::WindowMinimized);
    m->setWindow(&window);
    m->hotKeyPressed();
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(m_triggered, 2);
}

} // namespace
