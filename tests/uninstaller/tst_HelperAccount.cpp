// The removal helper run as pkexec runs it: as root with PKEXEC_UID naming the
// account that asked. Tests run as root, so the real helper runs here.
#include "support/UninstallerFixture.h"

#include "uninstaller/RemovalHelperPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brimlark;

namespace {

constexpr uid_t s_account = 4242;

struct HelperRun
{
    int status = -1;
    QString reason;
};

// The arguments of `unshare` that run script in a private mount namespace.
QStringList privately(const char *script)
{
    return { QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
        QStringLiteral("sh"), QStringLiteral("-c"), QString::fromUtf8(script) };
}

// The tests give the helper a passwd of their own through a bind mount in a
// private mount namespace, which a chroot or some containers refuse: the
// reason why, or empty when it works here.
QString privateMountRefused()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), privately("mount --bind /etc/passwd /etc/passwd"));
    if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
        return {};
    }
    const QString why = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    return why.isEmpty() ? QStringLiteral("unshare: ") + probe.errorString() : why;
}

void own(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

class HelperAccount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "the helper's account checks need root";
        }
        if (const QString why = privateMountRefused(); !why.isEmpty()) {
            GTEST_SKIP() << "no private mount namespace for the helper's own passwd: " << why.toStdString();
        }
        m_tree.makeFooLeftovers();
        m_victim = m_tree.file(QStringLiteral("victim/Library/Caches/keep/file"), 1);
        m_trashFiles = m_tree.home() + QStringLiteral("/.local/share/Trash/files");
        QDir().mkpath(m_trashFiles);
        QDir().mkpath(m_tree.home() + QStringLiteral("/.local/share/Trash/info"));
        for (const QString &f : { m_tree.home(), m_tree.home() + QStringLiteral("/.local"),
                 m_tree.home() + QStringLiteral("/.local/share"),
                 m_tree.home() + QStringLiteral("/.local/share/Trash"), m_trashFiles }) {
            ASSERT_EQ(chown(QFile::encodeName(f).constData(), s_account, s_account), 0);
        }
        // A passwd of our own, seen only inside the helper's mount namespace.
        m_passwd = m_tree.file(QStringLiteral("passwd"), 0);
        QFile passwd(m_passwd);
        ASSERT_TRUE(passwd.open(QIODevice::WriteOnly));
        passwd.write("root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534::/nonexistent:/bin/"
                     "sh\nbrimtest:x:4242:4242::"
            + QFile::encodeName(m_tree.home()) + ":/bin/sh\n");
    }

    // The helper with PKEXEC_UID set (by default to the account above, which
    // exists in the helper's passwd).
    HelperRun run(const QStringList &arguments, const QString &uid = QStringLiteral("4242")) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PKEXEC_UID"), uid);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("unshare"),
            privately("mount --bind \"$0\" /etc/passwd && exec \"$@\"")
                + QStringList { m_passwd, QString::fromStdString(removalHelperPath()) } + arguments);
        process.waitForFinished(20000);
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError()).trimmed() };
    }
    // Each path's owner (links not followed); none is left set-id or sticky.
    static void expectOwners(std::initializer_list<std::pair<QString, uid_t>> owners)
    {
        for (const auto &[path, owner] : owners) {
            struct stat st;
            ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            EXPECT_EQ(st.st_uid, owner) << path.toStdString();
            EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | S_ISVTX), 0u) << path.toStdString();
        }
    }
    QString lib(const char *relative) const
    {
        return m_tree.home() + QStringLiteral("/Library/") + QLatin1String(relative);
    }

    test::ResidualTree m_tree;
    QString m_victim;
    QString m_trashFiles;
    QString m_passwd;
};

} // namespace

TEST_F(HelperAccount, RootsNamedByTheCallerAreRefusedAndNothingChanges)
{
    const QString victimItem = m_tree.base() + QStringLiteral("/victim/Library/Caches/keep");
    const QString hostileTrash = m_tree.base() + QStringLiteral("/victim/Library/Caches");
    const QString me = QStringLiteral("4242"), del = QStringLiteral("delete"), move = QStringLiteral("move");
    const QString cache = lib("Caches/com.acme.foo");
    const QString victimHome = m_tree.base() + QStringLiteral("/victim");
    const struct
    {
        QString uid;
        QStringList arguments;
    } rows[] = {
        // The old form, roots first: never under pkexec.
        { me, { del, victimHome, QStringLiteral("/"), m_trashFiles, victimItem } },
        { me, { move, victimHome, QStringLiteral("/"), hostileTrash, victimItem, QStringLiteral("x") } },
        // The item outside the asking account's home, or the system root not the build's.
        { me, { del, victimItem } },
        { me, { move, victimItem, QStringLiteral("x") } },
        { me, { del, m_tree.root() + QStringLiteral("/Library/Preferences/com.acme.foo.plist") } },
        // Someone else's home: nobody's is not this tree.
        { QStringLiteral("65534"), { del, cache } },
        // No account, or not a number.
        { QStringLiteral("4243"), { del, cache } },
        { QStringLiteral("4242 "), { del, cache } },
        { QString(), { del, cache } },
    };
    for (const auto &row : rows) {
        const HelperRun r = run(row.arguments, row.uid);
        EXPECT_EQ(r.status, 2) << row.arguments.join(QLatin1Char(' ')).toStdString() << ": "
                               << r.reason.toStdString();
        EXPECT_FALSE(r.reason.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(m_victim));
    EXPECT_TRUE(QFileInfo::exists(lib("Caches/com.acme.foo/Cache.db")));
    EXPECT_TRUE(QFileInfo::exists(m_tree.root() + QStringLiteral("/Library/Preferences/com.acme.foo.plist")));
    EXPECT_TRUE(QDir(m_trashFiles).isEmpty());
}

TEST_F(HelperAccount, TheTrashMustBeTheAccountsOwnRealFolders)
{
    const QString trash = m_tree.home() + QStringLiteral("/.local/share/Trash");
    const QString rootOnly = m_tree.base() + QStringLiteral("/rootonly");
    ASSERT_TRUE(QDir(trash).removeRecursively());
    QDir().mkpath(rootOnly + QStringLiteral("/files"));
    const std::function<bool()> trashes[] = {
        // Swapped for a link to a folder of root's.
        [&] { return QFile::link(rootOnly, trash); },
        // A real folder, but root's.
        [&] {
            return unlink(QFile::encodeName(trash).constData()) == 0
                && QDir().mkpath(trash + QStringLiteral("/files"));
        },
    };
    for (const auto &makeTrash : trashes) {
        ASSERT_TRUE(makeTrash());
        const HelperRun r = run({ QStringLiteral("move"), lib("Logs/myfoo.log"), QStringLiteral("a") });
        EXPECT_EQ(r.status, 2) << r.reason.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lib("Logs/myfoo.log")));
        EXPECT_TRUE(QDir(rootOnly + QStringLiteral("/files")).isEmpty());
    }
}

TEST_F(HelperAccount, WorksInTheAccountsHomeAndHandsWhatItMovedToTheAccount)
{
    // A folder of root's with a set-id program inside, as a system package leaves it.
    const QString item = lib("Application Support/Foo");
    const QString program = m_tree.file(QStringLiteral("home/Library/Application Support/Foo/bin/tool"), 4);
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 06755), 0);
    ASSERT_EQ(
        symlink("/etc/shadow", QFile::encodeName(item + QStringLiteral("/shadow-link")).constData()), 0);

    HelperRun r = run({ QStringLiteral("move"), item, QStringLiteral("Foo") });
    ASSERT_EQ(r.status, 0) << r.reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(item));
    const QString moved = m_trashFiles + QStringLiteral("/Foo");
    for (const QString &path : { moved, moved + QStringLiteral("/bin"), moved + QStringLiteral("/bin/tool"),
             moved + QStringLiteral("/shadow-link") }) {
        struct stat st;
        ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_uid, s_account) << path.toStdString();
        EXPECT_EQ(st.st_gid, s_account) << path.toStdString();
        EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u) << path.toStdString();
    }
    // The link was handed over itself, never followed.
    struct stat shadow;
    ASSERT_EQ(stat("/etc/shadow", &shadow), 0);
    EXPECT_NE(shadow.st_uid, s_account);

    // A taken name is the caller's to change; then a plain removal.
    m_tree.file(QStringLiteral("home/.local/share/Trash/files/myfoo.log"), 1);
    r = run({ QStringLiteral("move"), lib("Logs/myfoo.log"), QStringLiteral("myfoo.log") });
    EXPECT_EQ(r.status, 3) << r.reason.toStdString();
    r = run({ QStringLiteral("delete"), lib("Caches/com.acme.foo") });
    EXPECT_EQ(r.status, 0) << r.reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lib("Caches/com.acme.foo")));
}

TEST_F(HelperAccount, AFileWithOtherHardLinksOrOfAnotherAccountKeepsItsOwnerWhenMoved)
{
    // Another account's file and one of root's, linked into the account's Library.
    const QString theirs = m_tree.file(QStringLiteral("victim/theirs"), 1);
    const QString roots = m_tree.file(QStringLiteral("victim/roots"), 1);
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 5555, 5555), 0);
    const QString item = lib("Application Support/Foo");
    m_tree.file(QStringLiteral("home/Library/Application Support/Foo/own"), 1);
    // Another account's file, renamed into the item through a shared folder.
    const QString shared
        = m_tree.file(QStringLiteral("home/Library/Application Support/Foo/shared/theirs"), 1);
    for (const QString &path : { QFileInfo(shared).path(), shared }) {
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), 5555, 5555), 0);
    }
    ASSERT_EQ(link(QFile::encodeName(roots).constData(),
                  QFile::encodeName(item + QStringLiteral("/linked")).constData()),
        0);
    ASSERT_EQ(link(QFile::encodeName(theirs).constData(), QFile::encodeName(lib("Caches/x")).constData()), 0);

    for (const QString &path : { item, lib("Caches/x") }) {
        const HelperRun r = run({ QStringLiteral("move"), path, QFileInfo(path).fileName() });
        ASSERT_EQ(r.status, 0) << r.reason.toStdString();
    }
    const QString moved = m_trashFiles + QStringLiteral("/Foo");
    expectOwners({ { theirs, 5555 }, { roots, 0 }, { moved, s_account }, { moved + u"/own"_qs, s_account },
        { moved + u"/shared"_qs, 5555 }, { moved + u"/shared/theirs"_qs, 5555 } });
}

TEST_F(HelperAccount, WhatTheAccountCouldHavePutThereItselfStaysRootsAndTheWholeItemEmpties)
{
    // A folder of the account's group that root writes in too, the account's
    // own Library and cache folder it renames root's things into.
    own(m_tree.base(), 0, 0, 0755);
    own(m_tree.home() + QStringLiteral("/Library"), s_account, s_account, 0755);
    const QString shared = m_tree.base() + QStringLiteral("/shared");
    const QString item = lib("Caches/x");
    m_tree.file(QStringLiteral("shared/secret"), 11);
    m_tree.file(QStringLiteral("shared/tool"), 4);
    m_tree.file(QStringLiteral("shared/group/inner"), 2);
    m_tree.file(QStringLiteral("shared/group/nested/deep"), 2);
    m_tree.file(QStringLiteral("shared/place/held/secret"), 2);
    m_tree.file(QStringLiteral("home/Library/Caches/x/own"), 1);
    // Left by root in the account's folder: no folder the account could move.
    m_tree.file(QStringLiteral("home/Library/Caches/x/system/file"), 3);
    m_tree.file(QStringLiteral("home/Library/Caches/x/system/open/file"), 3);
    own(shared, 0, s_account, 02775);
    own(shared + QStringLiteral("/secret"), 0, 0, 0600);
    own(shared + QStringLiteral("/tool"), 0, 0, 04755);
    own(shared + QStringLiteral("/group"), 0, s_account, 03770);
    own(shared + QStringLiteral("/group/inner"), 0, 0, 0600);
    own(shared + QStringLiteral("/group/nested/deep"), 0, 0, 0600);
    own(shared + QStringLiteral("/place"), 0, s_account, 02775);
    own(shared + QStringLiteral("/place/held/secret"), 0, 0, 0600);
    own(item, s_account, s_account, 0755);
    own(item + QStringLiteral("/own"), s_account, s_account, 0644);
    own(item + QStringLiteral("/system/file"), 0, 0, 0600);
    own(item + QStringLiteral("/system/open"), 0, s_account, 02770);
    own(item + QStringLiteral("/system/open/file"), 0, 0, 0600);
    // Root's things renamed into the item, and a shared folder of root's put
    // in place of a Library folder, with a folder of root's it holds.
    const std::pair<QString, QString> renames[] = {
        { shared + QStringLiteral("/secret"), item + QStringLiteral("/secret") },
        { shared + QStringLiteral("/tool"), item + QStringLiteral("/tool") },
        { shared + QStringLiteral("/group"), item + QStringLiteral("/group") },
        { lib("Extensions"), lib("Extensions.old") },
        { shared + QStringLiteral("/place"), lib("Extensions") },
    };
    const QString renamed = test::asAccount(s_account, [&] {
        for (const auto &[from, to] : renames) {
            if (rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                return from + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
            }
        }
        return QStringLiteral("renamed");
    });
    ASSERT_EQ(renamed.toStdString(), "renamed");

    for (const auto &[path, name] : { std::pair { item, QStringLiteral("x") },
             std::pair { lib("Extensions/held"), QStringLiteral("held") } }) {
        const HelperRun r = run({ QStringLiteral("move"), path, name });
        ASSERT_EQ(r.status, 0) << r.reason.toStdString();
        EXPECT_TRUE(r.reason.isEmpty()) << r.reason.toStdString();
    }
    const QString moved = m_trashFiles + QStringLiteral("/x");
    const QString held = m_trashFiles + QStringLiteral("/held");
    expectOwners({ { moved, s_account }, { moved + u"/own"_qs, s_account },
        // Root's, renamed in by the account: they stay root's.
        { moved + u"/secret"_qs, 0 }, { moved + u"/tool"_qs, 0 }, { moved + u"/group"_qs, 0 },
        { moved + u"/group/inner"_qs, 0 },
        // A folder the account cannot write, brought along inside one it can.
        { moved + u"/group/nested"_qs, 0 }, { moved + u"/group/nested/deep"_qs, 0 }, { held, 0 },
        { held + u"/secret"_qs, 0 },
        // Root's folder the account could not have moved: handed over whole.
        { moved + u"/system"_qs, s_account }, { moved + u"/system/file"_qs, s_account },
        // But a folder of root's the account can write stays root's, with what it holds.
        { moved + u"/system/open"_qs, 0 }, { moved + u"/system/open/file"_qs, 0 } });
    EXPECT_EQ(test::asAccount(s_account,
                  [&] {
                      QFile secret(moved + QStringLiteral("/secret"));
                      return secret.open(QIODevice::ReadOnly) ? QString::fromUtf8(secret.readAll())
                                                              : QStringLiteral("closed");
                  })
                  .toStdString(),
        "closed");

    // The account empties the item from its Trash, but for the folder of
    // root's it brought along and cannot write: root takes that one out.
    ASSERT_TRUE(QDir(moved + QStringLiteral("/group/nested")).removeRecursively());
    EXPECT_EQ(test::asAccount(s_account,
                  [&] {
                      return QDir(moved).removeRecursively() ? QStringLiteral("emptied")
                                                             : QStringLiteral("left");
                  })
                  .toStdString(),
        "emptied");
    EXPECT_FALSE(QFileInfo::exists(moved));
}

TEST_F(HelperAccount, AnItemMovedButNotHandedOverInFullSaysWhatAndWhy)
{
    // An immutable file of root's: the move takes it along, its owner cannot change.
    const QString item = lib("Application Support/Foo");
    const QString stuck = m_tree.file(QStringLiteral("home/Library/Application Support/Foo/stuck"), 1);
    m_tree.file(QStringLiteral("home/Library/Application Support/Foo/free"), 1);
    const auto setFlags = [&](const QString &path, int flags) {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool done = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return done;
    };
    if (!setFlags(stuck, FS_IMMUTABLE_FL)) {
        GTEST_SKIP() << "this file system keeps no immutable flag: " << strerror(errno);
    }
    const QString moved = m_trashFiles + QStringLiteral("/Foo");
    const HelperRun r = run({ QStringLiteral("move"), item, QStringLiteral("Foo") });
    EXPECT_TRUE(setFlags(QFileInfo::exists(moved) ? moved + QStringLiteral("/stuck") : stuck, 0));

    // Still a success: the item is in the Trash.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.reason.toStdString(),
        "“Foo” is in the Trash, but “stuck” couldn’t be handed over: it is marked immutable");
    expectOwners({ { moved, s_account }, { moved + u"/free"_qs, s_account }, { moved + u"/stuck"_qs, 0 } });
}
