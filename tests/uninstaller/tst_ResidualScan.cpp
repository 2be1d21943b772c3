/*
 * Tests the residual scanner against a fixture tree that has a home folder and a root folder.
 * Given an application name, a bundle path and an identifier callback, the scanner must list
 * leftovers in a fixed category order with sizes and stages. It must reject identifiers that
 * cannot be used, and decide which findings start selected. It must also handle linked bundles,
 * names that are not UTF-8 and home paths with empty or dot pieces. services() builds the Services
 * that most tests start from, and some tests replace single members before constructing a scanner.
 * Results are read only after test::scanAndWait, or test::waitForRemoval, has returned.
 */
#include "support/UninstallerFixture.h"

#include "TestSupport.h"
#include "platform/base/Trash.h"
#include "platform/core/Bundle.h"
#include "uninstaller/ResidualScan.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brimlark;

namespace {

// Keeps only category, display name and size of a finding, with defaulted equality, so whole
// result lists can be compared in one EXPECT_EQ.
struct Row
{
    ResidualCategory category;
    QString name;
    qint64 size;
    bool operator==(const Row &) const = default;
};

// Copies the findings in the scanner's own order, so comparing the vectors checks the order as
// well as the content.
std::vector<Row> rows(const AppUninstallerScanner &scanner)
{
    std::vector<Row> out;
    for (const AppResidualFile &f : scanner.residualFiles()) {
        out.push_back({ f.category, f.displayName, f.sizeBytes });
    }
    return out;
}

// The identifier lambda ignores the path and returns id for every bundle, with nullopt standing
// for no identifier. The deletability predicate answers true for every raw path.
AppUninstallerScanner::Services services(const test::ResidualTree &tree, std::optional<QString> id)
{
    return { tree.home(), tree.root(), [id](const QString &) { return id; },
        [](const QByteArray &) { return true; } };
}

} // namespace

TEST(ResidualScan, FindsEachStepsEntriesInOrderWithStagesAndSizes)
{
    test::ResidualTree tree;
    tree.makeFooLeftovers();
    AppUninstallerScanner scanner(services(tree, QStringLiteral("com.acme.foo")));
    // One entry per scanProgressChanged emission, pairing the stage text with the progress value
    // read at that moment.
    std::vector<std::pair<QString, double>> seen;
    QObject::connect(&scanner, &AppUninstallerScanner::scanProgressChanged,
        [&] { seen.emplace_back(scanner.scanStageText(), scanner.scanProgress()); });
    ASSERT_TRUE(test::scanAndWait(
        scanner, QStringLiteral("Foo"), tree.root() + QStringLiteral("/Applications/Foo.app")));

    using C = ResidualCategory;
    // The identifier's plist appears twice, with sizes 10 and 7, so two findings with the same
    // display name in different folders are both kept.
    const std::vector<Row> expected = {
        { C::appBundle, QStringLiteral("Foo.app"), 30 },
        { C::preferences, QStringLiteral("FooHelper.plist"), 5 },
        { C::preferences, QStringLiteral("com.acme.foo.plist"), 10 },
        { C::preferences, QStringLiteral("com.acme.foo.plist"), 7 },
        { C::appSupport, QStringLiteral("Foobar Data"), 100 },
        { C::caches, QStringLiteral("com.acme.foo"), 4096 },
        { C::logs, QStringLiteral("myfoo.log"), 3 },
        { C::containers, QStringLiteral("com.acme.foo"), 50 },
        { C::groupContainers, QStringLiteral("ABCD.acme.shared"), 20 },
        { C::launchAgents, QStringLiteral("com.acme.foo.agent.plist"), 4 },
        { C::launchAgents, QStringLiteral("com.acme.foo.helper.plist"), 6 },
        { C::crashReports, QStringLiteral("Foo_2024.crash"), 8 },
        { C::savedState, QStringLiteral("com.acme.foo.savedState"), 9 },
        { C::extensions, QStringLiteral("com.acme.foo.kext"), 11 },
        { C::receipts, QStringLiteral("com.acme.foo.bom"), 2 },
    };
    EXPECT_EQ(rows(scanner), expected);

    // Fourteen emissions are expected, one per stage step, rising from 0 to 1.
    const double progress[]
        = { 0, 0.05, 0.15, 0.28, 0.40, 0.50, 0.62, 0.70, 0.78, 0.85, 0.90, 0.94, 0.97, 1 };
    ASSERT_EQ(seen.size(), std::size(progress));
    for (size_t i = 0; i < seen.size(); ++i) {
        // Entry 0 must be idle. Entry i is stage i, capped at done, so every entry past the last
        // stage repeats done's status line.
        const ScanStage stage
            = i == 0 ? ScanStage::idle : ScanStage(std::min<size_t>(i, size_t(ScanStage::done)));
        EXPECT_EQ(seen[i].first, ScanStages::statusLine(stage)) << i;
        EXPECT_DOUBLE_EQ(seen[i].second, progress[i]) << i;
    }
    // A bundle under root/Applications is not flagged as a system application.
    EXPECT_FALSE(scanner.isSystemApp());
}

TEST(ResidualScan, UnusableIdentifiersAndEmptyNamesMatchNothing)
{
    test::ResidualTree tree;
    tree.makeFooLeftovers();
    const QString bundle = tree.root() + QStringLiteral("/Applications/Foo.app");
    // Each value here must be refused as an identifier: none at all, empty, the dot names, values
    // containing a slash or a space, and values with a leading or trailing line feed.
    const std::optional<QString> ids[] = { std::nullopt, QString(), QStringLiteral("."), QStringLiteral(".."),
        QStringLiteral("a/b"), QStringLiteral("../Caches"), QStringLiteral("com acme"),
        QStringLiteral("com.acme.foo\n"), QStringLiteral("\ncom.acme.foo") };
    // The folders the scan reads are the ones the root helper removes below.
    const QStringList folders = ResidualScan::foldersRead(tree.home(), tree.root());
    // A fresh scanner per identifier, so no result carries over from the previous value.
    for (const auto &id : ids) {
        AppUninstallerScanner scanner(services(tree, id));
        ASSERT_TRUE(test::scanAndWait(scanner, QStringLiteral("Foo"), bundle));
        // Every finding but the bundle is a direct, named child of a scanned folder.
        for (const AppResidualFile &f : scanner.residualFiles().mid(1)) {
            // info.path() is the parent folder. Requiring it to equal a scanned folder exactly
            // keeps a value such as "../Caches" from reaching outside or deeper.
            const QFileInfo info(f.path);
            EXPECT_TRUE(folders.contains(info.path())) << f.path.toStdString();
            EXPECT_NE(f.displayName, QStringLiteral(".."));
            EXPECT_NE(f.displayName, QStringLiteral("."));
        }
        // With no usable identifier, these four categories must stay empty, since in this tree
        // nothing in them matches by name.
        const auto groups = scanner.filesByCategory();
        for (ResidualCategory c : { ResidualCategory::containers, ResidualCategory::groupContainers,
                 ResidualCategory::savedState, ResidualCategory::extensions }) {
            EXPECT_FALSE(groups.contains(c)) << (id ? id->toStdString() : "none");
        }
    }

    // No name and no identifier: only the bundle.
    AppUninstallerScanner nameless(services(tree, std::nullopt));
    // An empty name is a substring of every file name. The count of one shows that it matches
    // nothing.
    ASSERT_TRUE(test::scanAndWait(nameless, QString(), bundle));
    EXPECT_EQ(nameless.totalCount(), 1);
    EXPECT_EQ(nameless.residualFiles().front().category, ResidualCategory::appBundle);
}

TEST(ResidualScan, NameAndGroupRules)
{
    // "myfoo.log" matches the name "Foo" as a substring, ignoring case.
    EXPECT_TRUE(ResidualScan::nameMatches(QStringLiteral("myfoo.log"), QStringLiteral("Foo"), std::nullopt));
    // The identifier matches ignoring case, even inside a longer name.
    EXPECT_TRUE(ResidualScan::nameMatches(
        QStringLiteral("X.COM.ACME.FOO"), QString(), QStringLiteral("com.acme.foo")));
    // An empty name together with an empty identifier matches nothing.
    EXPECT_FALSE(ResidualScan::nameMatches(QStringLiteral("anything"), QString(), QString()));
    // A group container can match on part of the identifier rather than the whole. An identifier
    // with empty pieces, or with a single piece, gives nothing to match.
    EXPECT_TRUE(
        ResidualScan::groupMatches(QStringLiteral("ABCD.acme.shared"), QStringLiteral("com.acme.foo")));
    EXPECT_FALSE(ResidualScan::groupMatches(QStringLiteral("anything"), QStringLiteral("com..")));
    EXPECT_FALSE(ResidualScan::groupMatches(QStringLiteral("acme"), QStringLiteral("acme")));
    EXPECT_FALSE(ResidualScan::groupMatches(QStringLiteral("team.acme"), QStringLiteral("com.Acme")));
}

// Builds the tree with the sample generator script, which needs python3 and the
// BRIMLARK_SOURCE_DIR variable. A nonzero exit fails the test before any scan runs.
TEST(ResidualScan, SampleTreeSystemApplicationIsScannedInFullAndFlagged)
{
    test::ResidualTree tree;
    const QString script
        = qEnvironmentVariable("BRIMLARK_SOURCE_DIR") + QStringLiteral("/samples/generate.py");
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                  { script, tree.root(), QStringLiteral("--home"), tree.home(), QStringLiteral("--force") }),
        0);
    AppUninstallerScanner::Services s = services(tree, std::nullopt);
    // Reads the real CFBundleIdentifier from each bundle, so identifier-based matches come from
    // the generated Info.plist files.
    s.bundleIdentifier = [](const QString &path) -> std::optional<QString> {
        const auto bundle = Bundle::open(path);
        return bundle ? bundle->stringForInfoKey(QStringLiteral("CFBundleIdentifier")) : std::nullopt;
    };
    AppUninstallerScanner scanner(s);
    QSignalSpy system(&scanner, &AppUninstallerScanner::isSystemAppChanged);
    const QString bundle = tree.root() + QStringLiteral("/System/Applications/Disk Doctor.app");
    ASSERT_TRUE(test::scanAndWait(scanner, QStringLiteral("Disk Doctor"), bundle));
    // A bundle under root/System/Applications is flagged as a system application, but it is still
    // scanned in full.
    EXPECT_TRUE(scanner.isSystemApp());

    QStringList paths;
    for (const AppResidualFile &f : scanner.residualFiles()) {
        // Strips the temporary base prefix so the paths compare the same on every run. The list
        // also shows the home folder's preferences coming before the root folder's.
        paths.append(f.path.mid(tree.base().size()));
    }
    const QStringList expected = {
        QStringLiteral("/root/System/Applications/Disk Doctor.app"),
        QStringLiteral("/home/Library/Preferences/org.brimlark.sample.disk-doctor.plist"),
        QStringLiteral("/root/Library/Preferences/org.brimlark.sample.disk-doctor.plist"),
        QStringLiteral("/home/Library/Application Support/Disk Doctor"),
        QStringLiteral("/home/Library/Caches/org.brimlark.sample.disk-doctor"),
        QStringLiteral("/home/Library/Logs/Disk Doctor"),
        QStringLiteral("/home/Library/Saved Application State/org.brimlark.sample.disk-doctor.savedState"),
    };
    EXPECT_EQ(paths, expected);
    // The bundle's size is summed from its contents, so it must be positive.
    EXPECT_GT(scanner.residualFiles().front().sizeBytes, 0);
}

TEST(ResidualScan, OnlyWhatIsClearlyTheApplicationsStartsSelected)
{
    using App = ResidualScan::InstalledApp;
    const QList<App> none;
    // Installed beside X, one of them in a folder of the application folder.
    test::ResidualTree tree;
    // X Sync sits in a subfolder of Applications and must still be listed among the installed
    // applications.
    tree.file(QStringLiteral("root/Applications/X.app/Contents/x"), 1);
    tree.file(QStringLiteral("root/Applications/Utilities/X Sync.app/Contents/x"), 1);
    // The callback gives X Sync an identifier that extends X's. The other bundles get X's own
    // identifier.
    const QList<App> installed = ResidualScan::installedApplications(tree.home(), tree.root(),
        tree.root() + QStringLiteral("/Applications/X.app"),
        [](const QString &path) -> std::optional<QString> {
            return path.endsWith(QStringLiteral("X Sync.app"))
                ? std::optional(QStringLiteral("com.x.app.sync"))
                : QStringLiteral("com.x.app");
        });
    // Other applications whose names or identifiers overlap Foo's: a longer name, a name
    // containing a word, and an exact copy of Foo's identifier.
    const QList<App> others { { QStringLiteral("Foo Pro"), QStringLiteral("com.acme.foopro") },
        { QStringLiteral("Sky"), std::nullopt }, { QStringLiteral("Tool"), QStringLiteral("org.other.tool") },
        { QStringLiteral("Twin"), QStringLiteral("com.acme.foo") } };
    // In these cases the name "Ice" occurs inside words such as "Device" and "Services" and
    // selects nothing, while "ice.cache" does. An identifier counts only as a whole, bounded by
    // separators or the ends. In the installed list, X's own entry does not block com.x.app.plist,
    // while X Sync's longer identifier keeps com.x.app.sync.plist from starting selected. The
    // group flag routes a case to groupStartsSelected, which dereferences id, so group cases must
    // carry one.
    const struct
    {
        const char *name;
        const char *app;
        std::optional<QString> id;
        QList<App> others;
        bool selected;
        bool group = false; // a group container: the identifier decides
    } rows[] = {
        { "com.acme.foo.plist", "Foo", QStringLiteral("com.acme.foo"), none, true },
        { "COM.ACME.FOO.plist", "Foo", QStringLiteral("com.acme.foo"), none, true },
        { "Foo Data", "Foo", std::nullopt, none, true },
        { "Foo_2024.crash", "Foo", std::nullopt, none, true },
        { "FooHelper.plist", "Foo", std::nullopt, none, false },
        { "myfoo.log", "Foo", std::nullopt, none, false },
        { "Device Support", "Ice", std::nullopt, none, false },
        { "Microsoft Office", "Ice", std::nullopt, none, false },
        { "Services", "Ice", std::nullopt, none, false },
        { "ice.cache", "Ice", std::nullopt, none, true },
        // Another application's name or identifier in it.
        { "Foo Pro Data", "Foo", std::nullopt, others, false },
        { "Foo org.other.tool", "Foo", std::nullopt, others, false },
        { "com.acme.foo.plist", "Foo", QStringLiteral("com.acme.foo"), others, false },
        // A name inside this application's own tells nothing.
        { "Night Sky Data", "Night Sky", std::nullopt, others, true },
        // Short names choose nothing by themselves; the identifier still does.
        { "E Data", "E", std::nullopt, none, false },
        { "Go.plist", "Go", std::nullopt, none, false },
        { "com.e.app.plist", "E", QStringLiteral("com.e.app"), none, true },
        { "org.golang.go", "Go", QStringLiteral("org.golang.go"), none, true },
        { "com.x.app.plist", "X", QStringLiteral("com.x.app"), none, true },
        // The identifier as a whole, between separators or the ends.
        { "group.com.x.app", "X", QStringLiteral("com.x.app"), none, true },
        { "com.x.app-helper_2 data", "X", QStringLiteral("com.x.app"), none, true },
        { "com.x.apple.plist", "X", QStringLiteral("com.x.app"), none, false },
        { "com.x.apple", "X", QStringLiteral("com.x.app"), none, false },
        { "com.x.application.plist", "X", QStringLiteral("com.x.app"), none, false },
        { "xcom.x.app.plist", "X", QStringLiteral("com.x.app"), none, false },
        // A nested installed application's.
        { "com.x.app.sync.plist", "X", QStringLiteral("com.x.app"), installed, false },
        { "com.x.app.plist", "X", QStringLiteral("com.x.app"), installed, true },
        // A group container holds the whole identifier, or is another application's.
        { "group.org.golang.go", "Go", QStringLiteral("org.golang.go"), none, true, true },
        { "ABCDE12345.org.golang.go", "Go", QStringLiteral("org.golang.go"), none, true, true },
        { "group.com.google.drive", "Go", QStringLiteral("org.golang.go"), none, false, true },
        { "UBF8T346G9.com.microsoft.go", "Go", QStringLiteral("org.golang.go"), none, false, true },
        { "group.org.golang.gopher", "Go", QStringLiteral("org.golang.go"), none, false, true },
        { "group.com.example.shared", "X", QStringLiteral("com.x.app"), none, false, true },
        { "group.com.acme.foo", "Foo", QStringLiteral("com.acme.foo"), others, false, true },
    };
    // Each case prints its name, application and the size of its others list, so a failing case
    // can be told apart in the output.
    for (const auto &row : rows) {
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(row.group
                ? ResidualScan::groupStartsSelected(name, *row.id, row.others)
                : ResidualScan::startsSelected(name, QString::fromUtf8(row.app), row.id, row.others),
            row.selected)
            << row.name << " / " << row.app << " / " << row.others.size();
    }
}

TEST(ResidualScan, OtherApplicationsLeftoversAreListedButNotSelected)
{
    test::ResidualTree tree;
    // Leftovers named after other installed applications, mixed with Ice's and E's, so each scan
    // sees findings that are not its own.
    for (const char *f : { "root/Applications/Ice.app/Contents/x", "root/Applications/Editor.app/Contents/x",
             "home/Applications/E.app/Contents/x", "home/Library/Application Support/Device Support/x",
             "home/Library/Application Support/Ice/x", "home/Library/Preferences/com.x.editor.plist",
             "home/Library/Preferences/E.plist", "home/Library/Logs/DiagnosticReports/Editor_1.crash",
             "home/Library/Logs/DiagnosticReports/com.x.frozen.crash" }) {
        tree.file(QString::fromUtf8(f), 1);
    }
    AppUninstallerScanner::Services s = services(tree, std::nullopt);
    // Editor and Ice get distinct identifiers, and E gets none, so E can be matched only by its
    // name.
    s.bundleIdentifier = [](const QString &path) -> std::optional<QString> {
        if (path.endsWith(QStringLiteral("Editor.app"))) {
            return QStringLiteral("com.x.editor");
        }
        return path.endsWith(QStringLiteral("Ice.app")) ? std::optional(QStringLiteral("com.x.frozen"))
                                                        : std::nullopt;
    };
    // Each run gets a fresh scanner. Every finding becomes its display name followed by " +" when
    // selected or " -" when not.
    const auto selection = [&](const QString &app, const QString &bundle) {
        AppUninstallerScanner scanner(s);
        EXPECT_TRUE(test::scanAndWait(scanner, app, bundle));
        QStringList out;
        for (const AppResidualFile &f : scanner.residualFiles()) {
            out.append(f.displayName + (f.isSelected ? QStringLiteral(" +") : QStringLiteral(" -")));
        }
        return out;
    };
    // Crash reports go by the name alone: com.x.frozen.crash is not Ice's.
    EXPECT_EQ(selection(QStringLiteral("Ice"), tree.root() + QStringLiteral("/Applications/Ice.app")),
        (QStringList {
            QStringLiteral("Ice.app +"), QStringLiteral("Device Support -"), QStringLiteral("Ice +") }));
    // E is a short name, so every file containing an "e" is listed, yet none of them starts
    // selected. Only the bundle itself does.
    EXPECT_EQ(selection(QStringLiteral("E"), tree.home() + QStringLiteral("/Applications/E.app")),
        (QStringList { QStringLiteral("E.app +"), QStringLiteral("E.plist -"),
            QStringLiteral("com.x.editor.plist -"), QStringLiteral("Device Support -"),
            QStringLiteral("Ice -"), QStringLiteral("DiagnosticReports -"),
            QStringLiteral("Editor_1.crash -"), QStringLiteral("com.x.frozen.crash -") }));
}

TEST(ResidualScan, ALinkedBundleIsScannedByItsOwnNameAndRemovedAsALink)
{
    test::ResidualTree tree;
    // A real bundle with leftovers under its own identifier, which the link below points to.
    const QString target = tree.root() + QStringLiteral("/Applications/Night Sky.app");
    tree.file(QStringLiteral("root/Applications/Night Sky.app/Contents/x"), 10);
    for (const char *f :
        { "home/Library/Preferences/com.sky.night.plist", "home/Library/Caches/com.sky.night/x",
            "home/Library/Saved Application State/com.sky.night.savedState/x",
            "home/Library/Containers/com.sky.night/x" }) {
        tree.file(QString::fromUtf8(f), 1);
    }
    const QString link = tree.root() + QStringLiteral("/Applications/Linked.app");
    // The link sits beside the target in Applications, so it looks like a second installed copy.
    ASSERT_TRUE(QFile::link(target, link));
    // Reading the link's Info.plist gives the target's identifier.
    AppUninstallerScanner scanner(services(tree, QStringLiteral("com.sky.night")));
    ASSERT_TRUE(test::scanAndWait(scanner, QStringLiteral("Linked"), link));
    // The callback gives the identifier's leftovers, but only the bundle is found. The link is
    // matched only by its own name, "Linked".
    ASSERT_EQ(scanner.totalCount(), 1);
    EXPECT_EQ(scanner.residualFiles().front().displayName, QStringLiteral("Linked.app"));

    const RemovalResult removed
        = test::waitForRemoval(scanner.removeSelectedFiles(DeletionMethod::permanent));
    EXPECT_EQ(removed.removedCount, 1) << removed.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Contents/x")));
    EXPECT_TRUE(QFileInfo::exists(tree.home() + QStringLiteral("/Library/Preferences/com.sky.night.plist")));

    // Removing the target: the link to it is no other copy of it.
    AppUninstallerScanner own(services(tree, QStringLiteral("com.sky.night")));
    // The link was removed above, so it is made again before the target itself is scanned.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(test::scanAndWait(own, QStringLiteral("Night Sky"), target));
    // Every finding still starts selected, so the link is not counted as another application
    // holding the identifier.
    EXPECT_EQ(own.selectedCount(), own.totalCount());
}

TEST(ResidualScan, NamesThatAreNotUtf8AreFoundMeasuredAndRemoved)
{
    test::ResidualTree tree;
    tree.makeFooLeftovers();
    // Byte 0xff is not valid UTF-8, so the file is created with POSIX open from the raw bytes
    // rather than through Qt's file name conversion.
    const QByteArray raw = QFile::encodeName(tree.home()) + "/Library/Preferences/Foo\xff.plist";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    AppUninstallerScanner::Services s = services(tree, QStringLiteral("com.acme.foo"));
    s.isDeletable = {}; // the real probe
    test::FakeAdminRunner admin;
    // A trash folder under the fixture home, so the move to trash stays inside the temporary tree.
    Trash trash((tree.home() + QStringLiteral("/.local/share")).toStdString());
    s.adminRunner = &admin;
    s.trash = &trash;
    AppUninstallerScanner scanner(s);
    ASSERT_TRUE(test::scanAndWait(
        scanner, QStringLiteral("Foo"), tree.root() + QStringLiteral("/Applications/Foo.app")));
    // Compares the raw file system bytes, because the display name no longer holds the original
    // byte.
    const auto odd = std::find_if(scanner.residualFiles().cbegin(), scanner.residualFiles().cend(),
        [&](const AppResidualFile &f) { return f.fileSystemPath() == raw; });
    ASSERT_NE(odd, scanner.residualFiles().cend());
    // The invalid byte is shown as U+FFFD, while size, deletability and selection still come from
    // the raw path.
    EXPECT_EQ(odd->displayName, QStringLiteral("Foo\uFFFD.plist"));
    EXPECT_EQ(odd->sizeBytes, 5);
    EXPECT_TRUE(odd->isUserDeletable);
    EXPECT_TRUE(odd->isSelected);

    const int total = scanner.totalCount();
    // Only the odd file stays selected, so exactly one removal is expected.
    scanner.deselectAll();
    scanner.toggleSelection(*odd);
    const RemovalResult removed = test::waitForRemoval(scanner.removeSelectedFiles(DeletionMethod::trash));
    EXPECT_EQ(removed.removedCount, 1) << removed.errors.join(QLatin1Char('\n')).toStdString();
    struct stat st;
    // lstat on the raw bytes confirms the source is gone, and that a file of the same raw name now
    // sits in the trash's files folder.
    EXPECT_NE(lstat(raw.constData(), &st), 0);
    EXPECT_EQ(lstat((trash.filesDirectory() + "/Foo\xff.plist").c_str(), &st), 0);
    EXPECT_EQ(scanner.totalCount(), total - 1);
    // A path the user can delete needs no admin helper call.
    EXPECT_TRUE(admin.calls().empty());
}

TEST(ResidualScan, AHomeWrittenWithEmptyOrDotPiecesStillRemoves)
{
    test::ResidualTree tree;
    tree.makeFooLeftovers();
    // One home with a doubled slash and one with a dot piece and a trailing slash. Both must
    // resolve to the same files.
    for (const QString &home :
        { tree.base() + QStringLiteral("//home"), tree.base() + QStringLiteral("/./home/") }) {
        AppUninstallerScanner::Services s = services(tree, QStringLiteral("com.acme.foo"));
        s.home = home;
        AppUninstallerScanner scanner(s);
        // Made again on each pass, because the first pass deletes it.
        tree.file(QStringLiteral("home/Library/Logs/myfoo.log"), 3);
        ASSERT_TRUE(test::scanAndWait(
            scanner, QStringLiteral("Foo"), tree.root() + QStringLiteral("/Applications/Foo.app")));
        scanner.deselectAll();
        for (const AppResidualFile &f : scanner.residualFiles()) {
            if (f.displayName == QStringLiteral("myfoo.log")) {
                scanner.toggleSelection(f);
            }
        }
        const RemovalResult removed
            = test::waitForRemoval(scanner.removeSelectedFiles(DeletionMethod::permanent));
        EXPECT_EQ(removed.removedCount, 1) << removed.errors.join(QLatin1Char('\n')).toStdString();
        // Checked through the plain home path, so the removal must have reached the real file.
        EXPECT_FALSE(QFileInfo::exists(tree.home() + QStringLiteral("/Library/Logs/myfoo.log")));
    }
}
