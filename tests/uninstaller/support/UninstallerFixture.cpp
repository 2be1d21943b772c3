/*
 * Provides the shared machinery for uninstaller tests. ResidualTree writes files of chosen sizes
 * under a temporary home and system root. ScannerWorld builds scanners over that tree with a fake
 * administrator, a Trash and its own thread pool. FakeAdminRunner records each call under a mutex,
 * because scans call it from pool threads. The mount helpers give a child process its own mount
 * view. scanAndWait and waitForRemoval poll with waitUntil until the asynchronous work has ended.
 */
#include "UninstallerFixture.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace brimlark::test {

ResidualTree::ResidualTree()
{
    // Both Library folders exist from the start, even for a tree that never gets files.
    QDir(m_dir.path()).mkpath(QStringLiteral("home/Library"));
    QDir(m_dir.path()).mkpath(QStringLiteral("root/Library"));
}

QString ResidualTree::file(const QString &relative, int size) const
{
    // The path is absolute, so callers can pass it straight to the code under test.
    const QString path = m_dir.path() + QLatin1Char('/') + relative;
    // The file holds size bytes of 'x', so its size on disk is exactly size, and writeFile is
    // expected to make the parent folders.
    TemporaryRoots::writeFile(path, QByteArray(size, 'x'));
    return path;
}

void ResidualTree::makeFooLeftovers() const
{
    // Spreads files over both roots, some hidden and some with unrelated names; the three under
    // root/Library fall in the locked area defined in ScannerWorld.
    file(QStringLiteral("root/Applications/Foo.app/Contents/MacOS/foo"), 30);
    file(QStringLiteral("root/Applications/Foo.app/Contents/.hidden"), 500);
    file(QStringLiteral("home/Library/Preferences/com.acme.foo.plist"), 10);
    file(QStringLiteral("home/Library/Preferences/FooHelper.plist"), 5);
    file(QStringLiteral("home/Library/Preferences/.foo.plist"), 5);
    file(QStringLiteral("home/Library/Preferences/unrelated.plist"), 5);
    file(QStringLiteral("root/Library/Preferences/com.acme.foo.plist"), 7);
    file(QStringLiteral("home/Library/Application Support/Foobar Data/a"), 100);
    file(QStringLiteral("home/Library/Application Support/Foobar Data/.hidden"), 1000);
    file(QStringLiteral("home/Library/Application Support/Foobar Data/.cache/x"), 1000);
    file(QStringLiteral("home/Library/Caches/com.acme.foo/Cache.db"), 4096);
    file(QStringLiteral("home/Library/Logs/myfoo.log"), 3);
    file(QStringLiteral("home/Library/Containers/com.acme.foo/data"), 50);
    file(QStringLiteral("home/Library/Group Containers/ABCD.acme.shared/x"), 20);
    file(QStringLiteral("home/Library/Group Containers/XYZ.other/x"), 20);
    file(QStringLiteral("home/Library/LaunchAgents/com.acme.foo.agent.plist"), 4);
    file(QStringLiteral("root/Library/LaunchDaemons/com.acme.foo.helper.plist"), 6);
    file(QStringLiteral("home/Library/Logs/DiagnosticReports/Foo_2024.crash"), 8);
    file(QStringLiteral("home/Library/Logs/DiagnosticReports/com.acme.bar.crash"), 8);
    file(QStringLiteral("home/Library/Saved Application State/com.acme.foo.savedState/w"), 9);
    file(QStringLiteral("home/Library/Extensions/com.acme.foo.kext/bin"), 11);
    file(QStringLiteral("root/Library/Receipts/com.acme.foo.bom"), 2);
}

std::unique_ptr<AppUninstallerScanner> ScannerWorld::scanner(const std::optional<QString> &bundleIdentifier)
{
    // The trailing slash keeps a sibling such as root/LibraryX out of the locked area.
    const QString systemLibrary = m_tree.root() + QStringLiteral("/Library/");
    // The identifier reader ignores its path and returns the same value for every bundle; a path
    // counts as user-deletable unless its decoded form starts with the system Library.
    return std::make_unique<AppUninstallerScanner>(AppUninstallerScanner::Services { m_tree.home(),
        m_tree.root(), [bundleIdentifier](const QString &) { return bundleIdentifier; },
        [systemLibrary](const QByteArray &p) { return !QFile::decodeName(p).startsWith(systemLibrary); },
        &admin, &trash, &pool });
}

AdminRunner::Result FakeAdminRunner::run(const std::vector<std::string> &arguments)
{
    {
        // The lock is held only while recording and is released before answer runs, so a scripted
        // answer that blocks does not stop calls() from other threads.
        QMutexLocker lock(&m_mutex);
        m_calls.push_back(arguments);
    }
    // Without a script, every call succeeds with an empty message.
    return answer ? answer(arguments) : Result { Outcome::Succeeded, {} };
}

std::vector<std::vector<std::string>> FakeAdminRunner::calls() const
{
    // Returns a copy taken under the lock, so callers never see the vector while a worker appends
    // to it.
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

bool privateMounts()
{
    // Making all mounts private recursively keeps later mounts from propagating out of the new
    // namespace; either step fails without the right privileges.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountTmpfs(const QString &folder)
{
    QDir().mkpath(folder);
    // The tmpfs is capped at 4 MiB.
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") == 0;
}

bool bindMount(const QString &from, const QString &to)
{
    // A bind mount needs an existing target, so a missing one is created first.
    if (!QFileInfo::exists(to)) {
        QDir().mkpath(to);
    }
    return mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr, MS_BIND,
               nullptr)
        == 0;
}

bool scanAndWait(AppUninstallerScanner &scanner, const QString &appName, const QString &bundlePath)
{
    scanner.scan(appName, bundlePath);
    // The result is waitUntil's, so false means the scan did not finish in time.
    return waitUntil([&] { return !scanner.isScanning(); });
}

RemovalResult waitForRemoval(QFuture<RemovalResult> future)
{
    // Waits up to 20 seconds; if the future is still running, result() below blocks until it ends.
    waitUntil([&] { return future.isFinished(); }, 20000);
    // The list update was posted before the future finished.
    QCoreApplication::processEvents();
    return future.result();
}

} // namespace brimlark::test
