// Settings writes as the catalog makes them, timed on the calling (GUI)
// thread: a domain holding 1,000 applications and 200 folders, each write
// beside a bare rename() of a file of the same size, and workspace switches.

#include "platform/base/Defaults.h"
#include "platform/core/BundleUrl.h"
#include "state/ObjectGraph.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace brimlark;
using Clock = std::chrono::steady_clock;

namespace {

// The three figures, in milliseconds, that each timed series is reduced to before print() shows
// it.
struct Summary
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Sorts its own copy of the samples. Quantile q takes index floor(q·n), capped at n−1, so with 300
// samples p50 is element 150, p99 is element 297 and max is the last element. The series needs at
// least one sample, and every caller here passes 20 or more.
Summary summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    return { at(0.50), at(0.99), ms.back() };
}

// Times a single call of step on the steady clock, so changes to the wall clock cannot distort it,
// and returns milliseconds as a double.
double timeMs(const std::function<void()> &step)
{
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char *name, const Summary &s)
{
    // The name is left-aligned in 44 columns so that every series' figures line up under each
    // other.
    std::printf("%-44s p50 %8.3f ms   p99 %8.3f ms   max %8.3f ms\n", name, s.p50, s.p99, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // QTemporaryDir deletes its directory when main returns, so standard.plist only lives for the
    // run.
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "standard.plist";
    // The graph writes its settings through a Defaults backed by this file, so each catalog write
    // below ends up in a file whose size can be measured.
    ObjectGraph graph({ .defaults = std::make_shared<Defaults>(file) });
    const std::shared_ptr<Defaults> &defaults = graph.sharedDefaults();
    WorkspaceManager &workspaces = graph.workspaces();
    // A second workspace is made here so that the switch loop further down has two workspaces to
    // alternate between.
    workspaces.createWorkspace(QStringLiteral("Second"), QStringLiteral("star"), QStringLiteral("#FF0000"));
    AppFinder &finder = graph.catalog();

    QList<AppItem> apps;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("App %1").arg(i, 4, 10, QLatin1Char('0'));
        apps << AppItem(name,
            BundleUrl::directoryUrl(QStringLiteral("/Applications/") + name + QStringLiteral(".app")),
            QStringLiteral("Productivity"));
    }
    // The generation from beginScan goes straight to publishScan, so all 1,000 applications are
    // published as one scan.
    finder.publishScan(apps, finder.beginScan());
    for (int i = 0; i < 200; ++i) {
        finder.createFolder(
            QStringLiteral("Folder %1").arg(i), QStringLiteral("folder"), QStringLiteral("#007AFF"));
    }
    const QList<AppFolder> folders = finder.folders();
    for (int i = 0; i < 1000; ++i) {
        // Application i goes to folder i % 200, so each of the 200 folders holds 5 applications.
        finder.addAppToFolder(apps[i], folders[i % folders.size()]);
    }
    // The flush comes before file_size so that the size counts the populated domain. The rename
    // floor later writes a file of exactly that many bytes.
    defaults->flush();
    const auto fileBytes = std::filesystem::file_size(file);
    std::printf("settings domain: %llu bytes, 1,000 applications, 200 folders\n",
        static_cast<unsigned long long>(fileBytes));

    // The catalog's writes: a launch (recents), a favourite, a folder edit.
    std::vector<double> writes;
    // One series per kind of write, 300 samples each. They are merged into writes afterwards, so
    // the headline p99 covers all 900 writes.
    std::vector<double> kinds[3];
    for (int i = 0; i < 300; ++i) {
        // The strides 7 and 13 make each round touch different applications. For example, round 2
        // uses application 14 for recents and application 26 for the favourite.
        kinds[0].push_back(timeMs([&] { finder.addToRecents(apps[(i * 7) % apps.size()]); }));
        kinds[1].push_back(timeMs([&] { finder.toggleFavorite(apps[(i * 13) % apps.size()]); }));
        // Round i renames folder i % 200 to "R<i>", so from round 200 on, each folder is renamed a
        // second time with a new name.
        kinds[2].push_back(
            timeMs([&] { finder.renameFolder(folders[i % folders.size()], QStringLiteral("R%1").arg(i)); }));
    }
    for (const auto &kind : kinds) {
        writes.insert(writes.end(), kind.begin(), kind.end());
    }
    const Summary write = summarise(writes);
    print("catalog settings write (GUI thread)", write);
    print("  a launch (recents)", summarise(kinds[0]));
    print("  a favourite", summarise(kinds[1]));
    print("  a folder edit", summarise(kinds[2]));
    {
        std::vector<double> sets;
        const auto folderKey = workspaces.perWorkspaceKey(QStringLiteral("AppFolders")).toStdString();
        // Dereferenced without a check. The folders created above must already have stored a value
        // under this key.
        const auto value = *defaults->object(folderKey);
        for (int i = 0; i < 300; ++i) {
            // The same value is set again 300 times. This isolates what one set() of the whole
            // folder list costs, apart from the catalog's own work.
            sets.push_back(timeMs([&] { defaults->set(folderKey, value); }));
        }
        // The size is only printed when the value is stored as data; otherwise 0 is printed.
        std::printf("  folder list: %zu bytes\n", value.asData() ? value.asData()->size() : 0);
        print("  of which one set() of the folder list", summarise(sets));
        std::vector<double> small;
        for (int i = 0; i < 300; ++i) {
            // An integer under its own key gives the cost of set() alone, to compare with the
            // folder list.
            small.push_back(timeMs([&] { defaults->set("bench.small", i); }));
        }
        print("  one set() of an integer", summarise(small));
    }

    // The floor: a rename() of a file of the same size, nothing else.
    const std::string bytes(fileBytes, 'x');
    // The bare file sits next to standard.plist in the same temporary directory, so both renames
    // happen on the same filesystem.
    const auto bare = file.parent_path() / "bare";
    auto tmp = bare;
    tmp += ".tmp";
    std::vector<double> renames;
    for (int i = 0; i < 300; ++i) {
        // The file is written outside the timed lambda, and only the rename is timed. It is
        // recreated each round because the previous rename moved it away.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If open fails or the write is short, the run ends with status 1, because the timing
        // would no longer be of a file of fileBytes.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
            std::perror("write");
            return 1;
        }
        ::close(fd);
        renames.push_back(timeMs([&] { ::rename(tmp.c_str(), bare.c_str()); }));
    }
    print("bare rename() of a file of that size", summarise(renames));

    // Workspace switches: every stall the GUI thread sees.
    const QUuid first = workspaces.workspaces().at(0).id;
    // Index 1 exists because one workspace was created at the start.
    const QUuid second = workspaces.workspaces().at(1).id;
    std::vector<double> switches;
    for (int i = 0; i < 100; ++i) {
        // Odd rounds select first and even rounds select second, so the target alternates,
        // starting with second in round 0.
        switches.push_back(timeMs([&] { workspaces.setActiveWorkspaceID(i % 2 ? first : second); }));
    }
    const Summary workspaceSwitch = summarise(switches);
    print("workspace switch, 1,000 applications", workspaceSwitch);

    // A start's load of a domain holding a first start's newly added
    // applications at 10,000: every first-seen date, and the same URL list.
    {
        QTemporaryDir large;
        const auto largeFile = std::filesystem::path(large.path().toStdString()) / "standard.plist";
        {
            // The domain is written inside its own scope, so it is destroyed before the timed
            // loads open the same file.
            Defaults domain(largeFile);
            DefaultsValue::Dictionary stamps;
            std::vector<std::string> urls;
            for (int i = 0; i < 10000; ++i) {
                urls.push_back("file:///Applications/Application%20" + std::to_string(i) + ".app/");
                // Each URL is the key of a date value that is different for every entry.
                stamps.emplace(urls.back(), DefaultsValue(7.5e8 + i));
            }
            domain.set("AppFirstSeenDates", DefaultsValue(std::move(stamps)));
            domain.setStrings("NewlyAddedAppURLs", urls);
        }
        std::vector<double> loads;
        for (int i = 0; i < 20; ++i) {
            std::unique_ptr<Defaults> domain;
            // Only the construction is timed. The unique_ptr is declared inside the loop, so each
            // domain is destroyed after its sample, outside the timing.
            loads.push_back(timeMs([&] { domain = std::make_unique<Defaults>(largeFile); }));
        }
        print("domain load, 10,000 newly added applications", summarise(loads));
    }

    const bool flushed = defaults->flush();
    // The targets are met only if the merged write p99 is at most 1 ms, the slowest switch is
    // under 16 ms, and the final flush succeeded.
    const bool ok = write.p99 <= 1.0 && workspaceSwitch.max < 16.0 && flushed;
    std::printf(
        "targets: write p99 <= 1 ms, every switch < 16 ms, flush at the end: %s\n", ok ? "met" : "MISSED");
    // The exit status is 0 whether or not the targets are met; only the printed line reports them.
    return 0;
}
