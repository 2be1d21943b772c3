/*
 * Tests SingleInstance at three levels. The first level is its request format: a "reopen" line,
 * one "url" line per link and an "end" line, with malformed or oversized input refused. The second
 * is its argument parsing and its server names. The third is the live handover over a local
 * socket: the client side runs on a detached thread while this thread's event loop serves the
 * primary, and QSignalSpy records reopenRequested and urlOpened. Process-level tests spawn the
 * disabled child test as separate processes that start at one agreed instant; each child prints
 * its role to its log, and the parent reads the logs and kills the primaries.
 */
#include "platform/base/RuntimeDirectory.h"
#include "shell/SingleInstance.h"

#include "ScopedVariable.h"
#include "TestChildProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using brimlark::SingleInstance;

namespace {

// A socket path in a private folder of the test's own.
QString uniqueName()
{
    // The static folder lasts until the program exits, so every name shares one private directory,
    // and the random 12-character suffix keeps each call's socket distinct.
    static QTemporaryDir folder;
    return folder.filePath(u"instance-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// Runs work on another thread (the client side blocks) while this thread's
// event loop serves the running instance.
template <typename F> auto onOtherThread(F work)
{
    // The thread is detached, so the work must not refer to this frame; the tests' lambdas capture
    // by value for that reason. The future carries the result, or a thrown exception, back to this
    // thread.
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto future = task.get_future();
    std::thread(std::move(task)).detach();
    // Polls for up to 10000 ms; if the work is still running after that, future.get() below blocks
    // until it finishes.
    brimlark::test::waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return future.get();
}

TEST(SingleInstanceRequest, RoundTrips)
{
    // The cases are no link, one link, and several links with percent-encoding, a query, a
    // fragment and non-ASCII text, so decoding must give back each URL exactly.
    const QList<QList<QUrl>> requests {
        {},
        { QUrl(u"brimlark://open?uid=abc"_qs) },
        { QUrl(u"https://example.invalid/a%20b?uid=x&y=1#frag"_qs), QUrl(u"file:///tmp/caf%C3%A9"_qs),
            QUrl(u"brimlark://open?uid=%E2%9C%93"_qs) },
    };
    for (const QList<QUrl> &urls : requests) {
        const QByteArray bytes = SingleInstance::encode({ urls });
        EXPECT_TRUE(bytes.startsWith("reopen\n"));
        EXPECT_TRUE(bytes.endsWith("\nend\n"));
        // One line per URL plus "reopen" and "end": for example, three URLs give five newlines.
        EXPECT_EQ(bytes.count('\n'), urls.size() + 2);
        const auto decoded = SingleInstance::decode(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->urls, urls);
    }
}

TEST(SingleInstanceRequest, RefusesAnythingMalformed)
{
    // The cases include missing or unterminated "end" lines, a wrong or padded header, an unknown
    // line, empty, relative or invalid URLs, an empty line, and lines after "end".
    const QByteArray cases[] = {
        "",
        "reopen\n",
        "reopen\nend",
        "end\n",
        "reopen \nend\n",
        "open\nend\n",
        "reopen\nurl brimlark://x\n",
        "reopen\nhello\nend\n",
        "reopen\nurl \nend\n",
        "reopen\nurl relative/path\nend\n",
        "reopen\nurl http://exa mple\nend\n",
        "reopen\nend\nurl brimlark://x\nend\n",
        "reopen\n\nend\n",
        "reopen\nurl brimlark://x\nend\nextra\n",
    };
    for (const QByteArray &bytes : cases) {
        EXPECT_FALSE(SingleInstance::decode(bytes).has_value()) << bytes.toStdString();
    }
    // Each appended line is 1025 bytes (24 of prefix, 1000 of padding, one newline), added until
    // the buffer exceeds MaximumRequestSize. The request is otherwise well formed, so it is
    // refused only for its size.
    QByteArray huge = "reopen\n";
    while (huge.size() <= SingleInstance::MaximumRequestSize) {
        huge += "url brimlark://open?uid=" + QByteArray(1000, 'a') + "\n";
    }
    huge += "end\n";
    EXPECT_FALSE(SingleInstance::decode(huge).has_value());
}

TEST(SingleInstanceArguments, TakesOnlyAbsoluteUrls)
{
    const QStringList arguments { u"/usr/bin/brimlark"_qs, u"brimlark://open?uid=42"_qs, u"--verbose"_qs,
        u"-reverse"_qs, u"/home/me/file.txt"_qs, u"relative/file"_qs, u"C:\\Windows"_qs,
        u"https://example.invalid/x?uid=7"_qs, u"not a url"_qs };
    // Of the arguments, only the two with a scheme survive; flags, paths, a Windows path and plain
    // text are dropped.
    EXPECT_EQ(SingleInstance::urlsFromArguments(arguments),
        (QList<QUrl> { QUrl(u"brimlark://open?uid=42"_qs), QUrl(u"https://example.invalid/x?uid=7"_qs) }));
    // The first argument is skipped even when it parses as an absolute URL.
    EXPECT_TRUE(SingleInstance::urlsFromArguments({ u"brimlark://open"_qs }).isEmpty()); // program name only
    EXPECT_TRUE(SingleInstance::urlsFromArguments({}).isEmpty());
}

TEST(SingleInstanceNames, DependOnTheSettingsFolder)
{
    const brimlark::test::ScopedVariable config("XDG_CONFIG_HOME", "/tmp/brimlark-a");
    const QString a = SingleInstance::defaultServerName();
    qputenv("XDG_CONFIG_HOME", "/tmp/brimlark-b");
    const QString b = SingleInstance::defaultServerName();
    // Switching back to the first folder must give the first name again, so the name follows the
    // current folder and is not fixed at the first call.
    qputenv("XDG_CONFIG_HOME", "/tmp/brimlark-a");
    EXPECT_EQ(SingleInstance::defaultServerName(), a);
    EXPECT_NE(a, b);
    // In the user's private folder, never in the shared temporary one.
    const auto folder = brimlark::privateRuntimeDirectory();
    ASSERT_TRUE(folder);
    // The socket's directory must be exactly the user's private runtime directory.
    EXPECT_EQ(QFileInfo(a).absolutePath().toStdString(), folder->string());
}

// Each handover test gets a fresh socket path, so tests never meet each other's instances.
class SingleInstanceHandOver : public ::testing::Test
{
protected:
    QString m_name = uniqueName();
};

TEST_F(SingleInstanceHandOver, TheFirstStartRunsAndTheSecondHandsOver)
{
    SingleInstance running(m_name);
    ASSERT_EQ(running.start({}), SingleInstance::Role::Primary);
    EXPECT_TRUE(running.isListening());
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
    QSignalSpy opened(&running, &SingleInstance::urlOpened);

    const QList<QUrl> urls { QUrl(u"brimlark://open?uid=first"_qs), QUrl(u"brimlark://open?uid=second"_qs) };
    const QString name = m_name;
    // The second start blocks until the primary answers, and the primary is served by this
    // thread's event loop, so the second start must run on another thread.
    const SingleInstance::Role role
        = onOtherThread([name, urls] { return SingleInstance(name).start(urls); });
    EXPECT_EQ(role, SingleInstance::Role::HandedOver);
    // One reopenRequested per request and one urlOpened per URL, in the order sent.
    ASSERT_TRUE(brimlark::test::waitUntil([&] { return reopened.count() == 1 && opened.count() == 2; }));
    EXPECT_EQ(opened.at(0).at(0).toUrl(), urls.at(0));
    EXPECT_EQ(opened.at(1).at(0).toUrl(), urls.at(1));

    // A second reopen without URLs.
    EXPECT_TRUE(onOtherThread([name] { return SingleInstance(name).handOver({}); }));
    ASSERT_TRUE(brimlark::test::waitUntil([&] { return reopened.count() == 2; }));
    // A handover without URLs emits only reopenRequested, so urlOpened stays at 2.
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(SingleInstanceHandOver, WithNobodyRunningHandOverFailsAtOnce)
{
    SingleInstance instance(m_name);
    // No server is at the path, so the handover fails within its 500 ms limit, and a failed
    // handover does not start listening.
    EXPECT_FALSE(instance.handOver({ QUrl(u"brimlark://x"_qs) }, 500));
    EXPECT_FALSE(instance.isListening());
}

TEST_F(SingleInstanceHandOver, ASocketLeftByADeadProcessIsTakenOver)
{
    // What a crashed instance leaves behind: the socket's file, nobody listening.
    const QString leftover = m_name;
    {
        // A plain file at the socket path stands for what a crashed instance leaves behind.
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(m_name);
    EXPECT_EQ(instance.start({}, 500), SingleInstance::Role::Primary);
    EXPECT_TRUE(instance.isListening());
}

TEST_F(SingleInstanceHandOver, ALiveInstanceIsNeverTakenOver)
{
    SingleInstance running(m_name);
    ASSERT_TRUE(running.listen());
    const QString name = m_name;
    // A second listen at a live path must fail and leave the first one listening.
    const bool listened = onOtherThread([name] { return SingleInstance(name).listen(); });
    EXPECT_FALSE(listened);
    EXPECT_TRUE(running.isListening());
    // The running one still answers.
    EXPECT_TRUE(onOtherThread([name] { return SingleInstance(name).handOver({}); }));
}

TEST_F(SingleInstanceHandOver, StrangersAreDroppedWithoutEffect)
{
    SingleInstance running(m_name);
    ASSERT_TRUE(running.listen());
    QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
    QSignalSpy opened(&running, &SingleInstance::urlOpened);

    const QString name = m_name;
    // An HTTP request, a request with an unknown line, a relative URL and an unfinished request
    // are each sent by a raw socket.
    const QByteArray messages[] = {
        "GET / HTTP/1.1\r\n\r\n",
        "reopen\nurl brimlark://x\nhello\nend\n",
        "reopen\nurl nothing-absolute\nend\n",
        // Unfinished, then abandoned by its client.
        "reopen\nurl brimlark://x\n",
    };
    for (const QByteArray &message : messages) {
        const QByteArray reply = onOtherThread([name, message] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(2000)) {
                return QByteArray("no connection");
            }
            socket.write(message);
            socket.waitForBytesWritten(2000);
            QByteArray answer;
            // Collects whatever the server sends until one second passes with nothing; a stranger
            // must get no reply at all.
            while (socket.waitForReadyRead(1000)) {
                answer += socket.readAll();
            }
            return answer;
        });
        EXPECT_TRUE(reply.isEmpty()) << message.toStdString();
    }
    // Then a proper request still works, and only it is seen.
    EXPECT_TRUE(
        onOtherThread([name] { return SingleInstance(name).handOver({ QUrl(u"brimlark://ok"_qs) }); }));
    ASSERT_TRUE(brimlark::test::waitUntil([&] { return reopened.count() == 1; }));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl(u"brimlark://ok"_qs));
}

TEST_F(SingleInstanceHandOver, TheSocketIsForThisUserOnly)
{
    SingleInstance running(m_name);
    ASSERT_TRUE(running.listen());
    const QFileInfo info(m_name);
    ASSERT_TRUE(info.exists());
    // Neither group nor others may read or write the socket's file.
    EXPECT_FALSE(
        info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(SingleInstanceHandOver, ASocketOfAnotherUserIsNeverTalkedToNorTakenOver)
{
    // Only root can give the socket's file to another owner, so the test skips otherwise.
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs to hand a socket to another user";
    }
    // Another user's instance listening at our socket's path.
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(m_name));
    ASSERT_EQ(::chown(QFile::encodeName(m_name).constData(), 65534, 65534), 0);

    SingleInstance instance(m_name);
    // Standalone means this start neither listens nor sends its URL to the foreign socket.
    EXPECT_EQ(
        instance.start({ QUrl(u"brimlark://open?uid=secret"_qs) }, 500), SingleInstance::Role::Standalone);
    // Nothing connected to it, and its socket is still there.
    EXPECT_FALSE(stranger.waitForNewConnection(0));
    EXPECT_TRUE(QFileInfo::exists(m_name));
}

// One start of a simultaneous double click: waits for the agreed moment,
// starts and says which role it got; a primary keeps serving until ended
// and says "reopen" with the number of links of each request it takes.
TEST(SingleInstanceStartChild, DISABLED_Run)
{
    const std::string name = brimlark::test::environmentValue("BRIMLARK_INSTANCE_NAME");
    if (name.empty()) {
        GTEST_SKIP() << "started by SingleInstanceStart only";
    }
    const std::string startAt = brimlark::test::environmentValue("BRIMLARK_START_AT");
    if (!startAt.empty()) {
        // BRIMLARK_START_AT is milliseconds since the epoch; the child sleeps until 20 ms before
        // it, then spins so that all children start within a narrow window.
        const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(startAt)));
        std::this_thread::sleep_until(at - std::chrono::milliseconds(20));
        while (std::chrono::system_clock::now() < at) { }
    }
    // BRIMLARK_START_LINKS="<count> <length>": that many links of about that length.
    QList<QUrl> urls;
    std::istringstream links(brimlark::test::environmentValue("BRIMLARK_START_LINKS"));
    int count = 0;
    int length = 0;
    // Without the variable, count stays 0 and no URLs are built.
    links >> count >> length;
    for (int i = 0; i < count; ++i) {
        // Each URL is its prefix plus length padding characters; for example, "1 70000" gives one
        // URL over 70000 characters long.
        urls.append(QUrl(u"brimlark://open?uid=%1&pad="_qs.arg(i) + QString(length, u'a')));
    }
    SingleInstance instance(QString::fromStdString(name));
    QObject::connect(&instance, &SingleInstance::reopenRequested, [] { std::printf("reopen\n"); });
    const SingleInstance::Role role = instance.start(urls);
    // The parent parses this line; the tests below expect "role 0" from a primary and "role 1"
    // from a handover.
    std::printf("role %d\n", int(role));
    std::fflush(stdout);
    if (role == SingleInstance::Role::Primary) {
        // The primary keeps serving and flushing stdout for up to 60 s, so its "reopen" lines
        // reach the log while the parent kills it.
        brimlark::test::waitUntil(
            [] {
                std::fflush(stdout);
                return false;
            },
            60000);
    }
}

// Many starts at one moment over one socket: exactly one listens, every
// other hands over to it. A start that took the live socket for a stale one
// once left two copies running.
TEST(SingleInstanceStart, SimultaneousStartsLeaveExactlyOneRunning)
{
    QTemporaryDir folder;
    for (int round = 0; round < 6; ++round) {
        const QString name = folder.filePath(u"instance-%1"_qs.arg(round));
        // All eight children of a round get the same instant, 1500 ms ahead, so spawning is done
        // before any of them starts.
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch() + std::chrono::milliseconds(1500));
        std::vector<pid_t> children;
        std::vector<std::string> logs;
        for (int i = 0; i < 8; ++i) {
            logs.push_back(folder.filePath(u"round-%1-%2.log"_qs.arg(round).arg(i)).toStdString());
            children.push_back(brimlark::test::spawnTestChild("SingleInstanceStartChild.DISABLED_Run",
                { "BRIMLARK_INSTANCE_NAME=" + name.toStdString(),
                    "BRIMLARK_START_AT=" + std::to_string(at.count()) },
                logs.back()));
            ASSERT_GT(children.back(), 0);
        }
        // The primaries never end by themselves; each other start ends once it handed over.
        std::map<int, int> roles;
        std::vector<pid_t> running;
        // Waits up to 20 s for each child's role line; a child that is not a primary must exit by
        // itself and is reaped here.
        for (std::size_t i = 0; i < children.size(); ++i) {
            int role = -1;
            ASSERT_TRUE(brimlark::test::waitUntil(
                [&] {
                    std::ifstream in(logs[i]);
                    for (std::string line; std::getline(in, line);) {
                        if (line.starts_with("role ")) {
                            role = std::stoi(line.substr(5));
                        }
                    }
                    return role >= 0;
                },
                20000));
            ++roles[role];
            if (role == int(SingleInstance::Role::Primary)) {
                running.push_back(children[i]);
            } else {
                int status = 0;
                EXPECT_EQ(::waitpid(children[i], &status, 0), children[i]);
            }
        }
        for (const pid_t child : running) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // Per round, exactly one Primary and the seven other starts HandedOver.
        EXPECT_EQ(roles[int(SingleInstance::Role::Primary)], 1) << "round " << round;
        EXPECT_EQ(roles[int(SingleInstance::Role::HandedOver)], 7) << "round " << round;
    }
}

// A start whose request is larger than the running copy takes once ran as
// a second copy, its window's every change lost at quit: it hands over what
// fits instead.
TEST(SingleInstanceStart, ALargeHandOverSendsWhatFitsAndNeverRunsASecondCopy)
{
    QTemporaryDir folder;
    const std::string name = folder.filePath(u"instance"_qs).toStdString();
    auto lines = [](const std::string &log, const std::string &start) {
        std::ifstream in(log);
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(start)) {
                found.push_back(line);
            }
        }
        return found;
    };
    const std::string primaryLog = folder.filePath(u"primary.log"_qs).toStdString();
    const pid_t primary = brimlark::test::spawnTestChild(
        "SingleInstanceStartChild.DISABLED_Run", { "BRIMLARK_INSTANCE_NAME=" + name }, primaryLog);
    ASSERT_GT(primary, 0);
    ASSERT_TRUE(brimlark::test::waitUntil([&] { return !lines(primaryLog, "role ").empty(); }, 20000));
    EXPECT_EQ(lines(primaryLog, "role "), std::vector<std::string> { "role 0" });

    // One very long link, then 4000 short ones: two requests, each larger than the running copy
    // takes.
    const char *requests[] = { "1 70000", "4000 10" };
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        const std::string log = folder.filePath(u"start-%1.log"_qs.arg(i)).toStdString();
        const pid_t start = brimlark::test::spawnTestChild("SingleInstanceStartChild.DISABLED_Run",
            { "BRIMLARK_INSTANCE_NAME=" + name, std::string("BRIMLARK_START_LINKS=") + requests[i] }, log);
        ASSERT_GT(start, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(start, &status, 0), start);
        // Each start must hand over and log exactly one warning line in the shell category, and
        // the primary must print one more "reopen" per start.
        EXPECT_EQ(lines(log, "role "), std::vector<std::string> { "role 1" }) << requests[i];
        EXPECT_EQ(lines(log, "brimlark.shell: ⚠️ ").size(), 1u) << requests[i];
        EXPECT_TRUE(brimlark::test::waitUntil([&] { return lines(primaryLog, "reopen").size() == i + 1; }))
            << requests[i];
    }
    ::kill(primary, SIGKILL);
    ::waitpid(primary, nullptr, 0);
}

} // namespace
