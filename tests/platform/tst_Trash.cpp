/*
 * Reserves items in a Trash rooted in a temporary folder and checks the exact info text it writes:
 * the original path percent-escaped byte by byte, and a deletion time from a fixed clock shown in
 * a zone pinned to UTC. Long names are shortened to fit beside ".trashinfo", a second claim of the
 * same item takes a fresh name, and an info file already present is never overwritten. Releasing a
 * reservation removes only its own file.
 */
#include "ScopedVariable.h"

#include "platform/base/Trash.h"
#include "platform/base/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace brimlark;

namespace {

// Through the bytes of the name: some are not UTF-8.
QByteArray read(const std::string &path)
{
    // Opens through the raw std::string so names that are not UTF-8 reach the system unchanged,
    // with no QString conversion; a failed open gives "(missing)", which the release test compares
    // against.
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return "(missing)";
    }
    QByteArray out;
    char buffer[256];
    // Keeps reading until end of file or an error, appending whatever each short read returns.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, n);
    }
    close(fd);
    return out;
}

class TrashInfo : public ::testing::Test
{
protected:
    // tzset must follow the change to TZ so the C library reads the zone again; without it the
    // local-time text would follow the zone it had before.
    void SetUp() override
    {
        // The deletion date is local time; pin the zone for the exact text.
        m_zone.emplace("TZ", "UTC");
        tzset();
    }
    // The variable is restored before tzset so later tests see the process's own zone again, not
    // UTC.
    void TearDown() override
    {
        m_zone.reset();
        tzset();
    }

    // Declared before m_trash, so the folder exists and its path is ready when the member
    // initializer builds the Trash.
    QTemporaryDir m_dir;
    // 2024-03-05 07:08:09 UTC
    Trash m_trash { m_dir.path().toStdString(), [] { return std::time_t(1709622489); } };
    std::optional<test::ScopedVariable> m_zone;
};

} // namespace

TEST_F(TrashInfo, WritesTheExactInfoTextWithEveryUnsafeByteEscaped)
{
    const auto times = [](int n, const char *text) { return QByteArray(text).repeated(n).toStdString(); };
    const struct
    {
        std::string original;
        std::string name;
        std::string path;
    } rows[] = {
        { "/h/Library/Logs/a b%c\nd", "a b%c\nd", "/h/Library/Logs/a%20b%25c%0Ad" },
        { "/h/Library/Preferences/Foo\xff.plist", "Foo\xff.plist", "/h/Library/Preferences/Foo%FF.plist" },
        { "/h/Library/Caches/Ünï-cödé_1.0~x", "Ünï-cödé_1.0~x",
            "/h/Library/Caches/%C3%9Cn%C3%AF-c%C3%B6d%C3%A9_1.0~x" },
        // Names that leave no room for ".trashinfo" are shortened in the
        // Trash: whole characters, the extension kept when it is short.
        { "/h/Library/Logs/" + times(243, "a") + ".log", times(241, "a") + ".log",
            "/h/Library/Logs/" + times(243, "a") + ".log" },
        { "/h/Library/Logs/" + times(123, "é") + ".txt", times(120, "é") + ".txt",
            "/h/Library/Logs/" + times(123, "%C3%A9") + ".txt" },
        { "/h/Library/Logs/" + times(200, "\xff") + "." + times(50, "b"),
            times(200, "\xff") + "." + times(44, "b"),
            "/h/Library/Logs/" + times(200, "%FF") + "." + times(50, "b") },
    };
    // The first reservation of each row is kept and never released, so the second claim finds its
    // name taken. Shortened rows add up to 255 bytes with ".trashinfo": 241 + 4 + 10, or 120
    // two-byte characters (240) + 4 + 10 = 254, since 121 would need 256.
    for (const auto &row : rows) {
        // The second claim of the same item takes a fresh name.
        for (const bool taken : { false, true }) {
            std::string error;
            const std::optional<Trash::Reservation> r = m_trash.reserve(row.original, false, error);
            ASSERT_TRUE(r) << error;
            if (taken) {
                EXPECT_NE(r->name, row.name);
                // A fresh name keeps the expected name's UTF-8 validity, so raw bytes are not
                // turned into valid text, nor valid text into raw bytes.
                EXPECT_EQ(Utf8::isValid(r->name), Utf8::isValid(row.name)) << r->name;
            } else {
                EXPECT_EQ(r->name, row.name);
            }
            EXPECT_EQ(r->infoPath, m_trash.infoDirectory() + "/" + r->name + ".trashinfo");
            // Path holds the whole original path even when the Trash name was shortened.
            EXPECT_EQ(read(r->infoPath),
                QByteArray("[Trash Info]\nPath=") + row.path.c_str()
                    + "\nDeletionDate=2024-03-05T07:08:09\n");
        }
    }
}

TEST_F(TrashInfo, AnExistingInfoFileIsNeverOverwritten)
{
    std::string error;
    // Removing the file first makes sure the name is free before another file is written under it.
    ASSERT_TRUE(m_trash.reserve("/h/x", false, error)); // makes the folders
    QFile::remove(QString::fromStdString(m_trash.infoDirectory() + "/report.log.trashinfo"));
    QFile theirs(QString::fromStdString(m_trash.infoDirectory() + "/report.log.trashinfo"));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("someone else's");
    theirs.close();

    const std::optional<Trash::Reservation> r = m_trash.reserve("/h/Library/Logs/report.log", false, error);
    ASSERT_TRUE(r) << error;
    EXPECT_NE(r->name, "report.log");
    // rfind at position 0 tests for a prefix: the new name starts with the stem and an underscore.
    EXPECT_EQ(r->name.rfind("report_", 0), 0u) << r->name;
    EXPECT_EQ(read(m_trash.infoDirectory() + "/report.log.trashinfo"), QByteArray("someone else's"));
    // Released, only the claim goes.
    m_trash.release(*r);
    EXPECT_EQ(read(r->infoPath), QByteArray("(missing)"));
    EXPECT_EQ(read(m_trash.infoDirectory() + "/report.log.trashinfo"), QByteArray("someone else's"));
}
