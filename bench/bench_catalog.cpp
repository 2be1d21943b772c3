// The catalog queries the view model runs on every keystroke: sorting 2,000
// applications by each option and the folder queries over 200 folders. Each
// result is reported beside a plain loop that walks and copies the same names
// (the floor), as the ratio "x_floor".

#include "BenchMain.h"
#include "model/AppFinder.h"
#include "platform/base/Defaults.h"
#include "platform/core/BundleUrl.h"
#include "state/ObjectGraph.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

using namespace brimlark;

namespace {

// Matching counts let the folder queries be compared against the app floor: 200 folders of 10 apps
// give 2,000 memberships, as many as there are apps.
constexpr int kApps = 2000;
constexpr int kFolders = 200;
constexpr int kAppsPerFolder = 10;

struct Catalog
{
    // No file dates are returned, so nothing reads the disk for these invented paths.
    ObjectGraph graph { [] {
        ObjectGraph::Options o;
        o.fileDates = [](const QString &) { return std::optional<AppFinder::FileDates>(); };
        return o;
    }() };
    // graph is declared first, so the catalog exists before this pointer is taken.
    AppFinder *finder = &graph.catalog();
    QList<AppItem> shuffled;

    Catalog()
    {
        static const char *const words[] = { "Photo", "Note", "Mail", "Code", "Music", "Map", "Chess", "Book",
            "Clock", "Draw", "Écran", "Zoom", "studio", "pad", "Pro", "Lite" };
        static const char *const categories[] = { "Productivity", "Games", "Utilities", "Developer Tools",
            "Graphics Design", "Music", "Education", "Other" };
        // The fixed seed gives the same names, categories and shuffle on every run, so results can
        // be compared.
        std::mt19937 random(42);
        QList<AppItem> apps;
        for (int i = 0; i < kApps; ++i) {
            // Two random words and the index, such as "Note Zoom 17"; the index keeps every name
            // distinct.
            const QString name = QString::fromUtf8(words[random() % 16]) + u' '
                + QString::fromUtf8(words[random() % 16]) + u' ' + QString::number(i);
            const QString folder
                = i % 3 == 0 ? QStringLiteral("/Users/me/Applications") : QStringLiteral("/Applications");
            apps << AppItem(name, BundleUrl::directoryUrl(folder + u'/' + name + QStringLiteral(".app")),
                QString::fromUtf8(categories[random() % 8]));
        }
        std::sort(
            apps.begin(), apps.end(), [](const AppItem &a, const AppItem &b) { return a.name() < b.name(); });
        finder->publishScan(apps, finder->beginScan());
        for (int i = 0; i < 7; ++i) {
            // Adds seven recents: apps 0, 97, 194 and so on up to 582.
            finder->addToRecents(apps[i * 97]);
        }
        for (int f = 0; f < kFolders; ++f) {
            finder->createFolder(
                QStringLiteral("Folder %1").arg(f), QStringLiteral("folder"), QStringLiteral("#007AFF"));
        }
        const QList<AppFolder> folders = finder->folders();
        for (int f = 0; f < folders.size(); ++f) {
            for (int k = 0; k < kAppsPerFolder; ++k) {
                // Folder f takes apps (f * 37 + k * 11) % 2000: folder 3 gets 111, 122, up to 210.
                finder->addAppToFolder(apps[(f * 37 + k * 11) % kApps], folders[f]);
            }
        }
        shuffled = apps;
        // The shuffle reuses the generator after all the draws above, so it is just as repeatable.
        std::shuffle(shuffled.begin(), shuffled.end(), random);
    }

    // Built on first use and shared by every benchmark, so a sort option that one benchmark sets
    // stays for the ones that run after it.
    static Catalog &shared()
    {
        static Catalog catalog;
        return catalog;
    }
};

// The floors: walk the names and build an output list of the same size.
QList<AppItem> floorApps(const QList<AppItem> &apps, qsizetype &total)
{
    QList<AppItem> out;
    out.reserve(apps.size());
    for (const auto &a : apps) {
        total += a.name().size();
        out << a;
    }
    return out;
}

QList<AppFolder> floorFolders(const QList<AppFolder> &folders, qsizetype &total)
{
    QList<AppFolder> out;
    out.reserve(folders.size());
    for (const auto &f : folders) {
        total += f.name.size();
        out << f;
    }
    return out;
}

// Twenty untimed warm-up calls, then the mean over 200 timed calls.
template <typename Op> double secondsPerCall(Op op)
{
    using clock = std::chrono::steady_clock;
    constexpr int rounds = 200;
    for (int i = 0; i < 20; ++i) {
        op();
    }
    const auto start = clock::now();
    for (int i = 0; i < rounds; ++i) {
        op();
    }
    return std::chrono::duration<double>(clock::now() - start).count() / rounds;
}

double appFloor()
{
    // Measured once per process, on first use, and then reused by every benchmark that compares
    // against it.
    static const double seconds = secondsPerCall([] {
        qsizetype total = 0;
        benchmark::DoNotOptimize(floorApps(Catalog::shared().shuffled, total));
        benchmark::DoNotOptimize(total);
    });
    return seconds;
}

double folderFloor()
{
    static const double seconds = secondsPerCall([] {
        qsizetype total = 0;
        benchmark::DoNotOptimize(floorFolders(Catalog::shared().finder->folders(), total));
        benchmark::DoNotOptimize(total);
    });
    return seconds;
}

template <typename Op> void run(benchmark::State &state, double floor, Op op)
{
    using clock = std::chrono::steady_clock;
    // The wall time of the whole loop divided by the iteration count, loop overhead included;
    // x_floor is that over the floor, so 30 µs against a 10 µs floor reads 3.
    const auto start = clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(op());
    }
    const double perCall
        = std::chrono::duration<double>(clock::now() - start).count() / double(state.iterations());
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perCall / floor;
}

void BM_FloorAppNames(benchmark::State &state)
{
    const auto &apps = Catalog::shared().shuffled;
    run(state, appFloor(), [&] {
        qsizetype total = 0;
        auto out = floorApps(apps, total);
        benchmark::DoNotOptimize(total);
        return out;
    });
}
BENCHMARK(BM_FloorAppNames)->Unit(benchmark::kMicrosecond);

void BM_GetSortedApps(benchmark::State &state)
{
    auto &catalog = Catalog::shared();
    // DenseRange(0, 3) passes 0 to 3, one per sort option, each by its index in allCases().
    const auto option = AppSortOptions::allCases().at(state.range(0));
    catalog.finder->setAllAppsSortOption(option);
    state.SetLabel(AppSortOptions::text(option).toStdString());
    // The shuffled input makes every sort start from the same unordered list.
    run(state, appFloor(), [&] { return catalog.finder->getSortedApps(catalog.shuffled); });
}
BENCHMARK(BM_GetSortedApps)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_FloorFolderNames(benchmark::State &state)
{
    const auto &folders = Catalog::shared().finder->folders();
    run(state, folderFloor(), [&] {
        qsizetype total = 0;
        auto out = floorFolders(folders, total);
        benchmark::DoNotOptimize(total);
        return out;
    });
}
BENCHMARK(BM_FloorFolderNames)->Unit(benchmark::kMicrosecond);

void BM_GetRootFolders(benchmark::State &state)
{
    auto &finder = *Catalog::shared().finder;
    run(state, folderFloor(), [&] { return finder.getRootFolders(); });
}
BENCHMARK(BM_GetRootFolders)->Unit(benchmark::kMicrosecond);

void BM_GetChildFolders(benchmark::State &state)
{
    auto &finder = *Catalog::shared().finder;
    // Uses the first folder that folders() returns.
    const QUuid parent = finder.folders().first().id;
    run(state, folderFloor(), [&] { return finder.getChildFolders(parent); });
}
BENCHMARK(BM_GetChildFolders)->Unit(benchmark::kMicrosecond);

void BM_GetAppsInEveryFolder(benchmark::State &state)
{
    // 200 folders of 10 applications: 2,000 items out, like the app floor.
    auto &finder = *Catalog::shared().finder;
    // The app floor is the fair comparison here, because the output is 2,000 items.
    run(state, appFloor(), [&] {
        qsizetype count = 0;
        for (const auto &folder : finder.folders()) {
            count += finder.getAppsInFolder(folder).size();
        }
        return count;
    });
}
BENCHMARK(BM_GetAppsInEveryFolder)->Unit(benchmark::kMicrosecond);

} // namespace

// Only a QCoreApplication is needed, since nothing here draws.
BRIMLARK_BENCHMARK_MAIN(QCoreApplication)
