// The card grids, offscreen: the real grid view with its toolbar in a
// window, over 500 applications in 12 categories and folders of six
// applications each.
//
// BM_SwitchToCategory/<folders>: All Apps from "A to Z" to "Category", until
// the next frame is swapped with the unified grid of the folders' and the
// categories' cards (15 folders: 27 cards; 300 folders: 312).
//
// BM_UnlockIntoHiddenFolders/<folders>: the hidden section's unlock screen
// turns into the section of that many hidden folders' cards, from the unlock
// to the next frame (the password check itself is not timed).
//
// The counters give the slowest change and how many cards were built.

#include "BenchMain.h"
#include "model/AppFinder.h"
#include "platform/core/BundleUrl.h"
#include "platform/gui/AppIconImageProvider.h"
#include "platform/gui/AppWorkspace.h"
#include "shell/BrimlarkApp.h"
#include "state/BrimlarkViewModel.h"
#include "state/HiddenItemsLock.h"
#include "state/ObjectGraph.h"
#include "support/SharedIconStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

// Pulls the statically linked QML plugins into this program so the engine can resolve the imports
// that AppGridView.qml and its parts use.
Q_IMPORT_QML_PLUGIN(BrimlarkViewsPlugin)
Q_IMPORT_QML_PLUGIN(BrimlarkToolsPlugin)
Q_IMPORT_QML_PLUGIN(BrimlarkGridPlugin)

using namespace brimlark;

namespace {

// Names are zero-padded to four digits ("App 0042"), so their text order matches their index
// order.
constexpr int AppCount = 500;

// The grid view in a window over a catalog of its own.
class CardWindow
{
public:
    CardWindow(int folders, bool hidden)
        : m_graph(options())
    {
        QList<AppItem> apps;
        for (int i = 0; i < AppCount; ++i) {
            const QString name = QStringLiteral("App %1").arg(i, 4, 10, QChar(u'0'));
            apps << AppItem(name,
                BundleUrl::directoryUrl(QStringLiteral("/Applications/") + name + QStringLiteral(".app")),
                QStringLiteral("Category %1").arg(i % 12));
        }
        AppFinder &finder = m_graph.catalog();
        // The generation from beginScan() is handed straight back, so this publish is the current
        // scan's.
        finder.publishScan(apps, finder.beginScan());
        BrimlarkViewModel &vm = m_graph.viewModel();
        for (int i = 0; i < folders; ++i) {
            const QUuid id = finder.createFolder(
                QStringLiteral("Folder %1").arg(i), QStringLiteral("folder"), QStringLiteral("#336699"));
            for (int k = 0; k < 6; ++k) {
                if (const auto folder = finder.folder(id)) {
                    // Folder i takes six consecutive apps from i * 7: folder 2 gets apps 14 to 19,
                    // and folder 80 wraps from 560 to 60 to 65.
                    finder.addAppToFolder(apps[(i * 7 + k) % AppCount], *folder);
                }
            }
            if (hidden) {
                // Hidden folders leave the main grid and show only in the hidden section that
                // BM_UnlockIntoHiddenFolders unlocks.
                vm.hideFolderGlobally(*finder.folder(id));
            }
        }

        BrimlarkApp::prepareEngine(m_engine);
        AppIconImageProvider::install(m_engine, test::sharedIconStore());
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Brimlark/Grid/AppGridView.qml")));
        m_content.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&vm) } })));
        // On a load failure the error is kept and the window is never shown; both benchmarks check
        // error() first and skip.
        if (!m_content) {
            m_error = component.errorString();
            return;
        }
        m_window.resize(1200, 800);
        m_content->setParentItem(m_window.contentItem());
        m_content->setSize(QSizeF(1200, 800));
        // A direct connection sets the flag in whichever thread emits the swap, with no event loop
        // needed, so a swap that happens inside change() is already seen when frameAfter checks
        // it.
        QObject::connect(
            &m_window, &QQuickWindow::frameSwapped, &m_window, [this] { m_swapped = true; },
            Qt::DirectConnection);
        m_window.show();
        // Waits for the window's first frame, so no timed change pays for the initial render.
        frameAfter([] {});
    }

    QString error() const { return m_error; }
    BrimlarkViewModel &viewModel() { return m_graph.viewModel(); }
    AppFinder &catalog() { return m_graph.catalog(); }

    // Milliseconds from the change to the next frame swapped.
    double frameAfter(const std::function<void()> &change)
    {
        QEventLoop loop;
        QObject::connect(
            &m_window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // The flag is cleared before the clock starts and before change() runs, so only a swap
        // after the change counts.
        m_swapped = false;
        QElapsedTimer clock;
        clock.start();
        change();
        // The loop runs only if no frame has gone out yet; the queued quit or the 5 s timer ends
        // it, so a change that never draws reads about 5000 ms.
        if (!m_swapped) {
            loop.exec();
        }
        return double(clock.nsecsElapsed()) / 1e6;
    }

    // Counts the items named "categoryCard" anywhere in the visual tree under the grid view.
    int cardsBuilt() const { return cardsUnder(m_content.get()); }

private:
    static int cardsUnder(const QQuickItem *item)
    {
        int count = item->objectName() == QLatin1String("categoryCard") ? 1 : 0;
        const QList<QQuickItem *> children = item->childItems();
        for (const QQuickItem *child : children) {
            count += cardsUnder(child);
        }
        return count;
    }

    ObjectGraph::Options options()
    {
        ObjectGraph::Options wiring;
        wiring.launcher = &m_workspace;
        return wiring;
    }

    AppWorkspace m_workspace;
    ObjectGraph m_graph;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_content;
    QQuickWindow m_window;
    bool m_swapped = false;
    QString m_error;
};

void BM_SwitchToCategory(benchmark::State &state)
{
    CardWindow window(int(state.range(0)), false);
    if (!window.error().isEmpty()) {
        state.SkipWithError(qPrintable(window.error()));
        return;
    }
    double slowest = 0;
    // Each iteration first goes back to A to Z, untimed, so that every timed switch starts from
    // the same layout.
    for (auto _ : state) {
        window.frameAfter([&] { window.catalog().setAllAppsSortOption(AppSortOption::nameAscending); });
        const double ms
            = window.frameAfter([&] { window.catalog().setAllAppsSortOption(AppSortOption::category); });
        slowest = std::max(slowest, ms);
        // SetIterationTime takes seconds, while ms is in milliseconds.
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["max_ms"] = slowest;
    // Counted after the last switch, so it is the category layout's card count.
    state.counters["cards_built"] = window.cardsBuilt();
}

void BM_UnlockIntoHiddenFolders(benchmark::State &state)
{
    CardWindow window(int(state.range(0)), true);
    if (!window.error().isEmpty()) {
        state.SkipWithError(qPrintable(window.error()));
        return;
    }
    // The password is stored first; the loop then spins the event loop for up to 10 s until the
    // callback runs, and it goes on even if the callback never came.
    HiddenItemsLock &lock = *window.viewModel().hiddenItemsLock();
    bool stored = false;
    lock.setSecurityPassword(
        QStringLiteral("pw"), false, [&stored](bool, std::optional<QString>) { stored = true; });
    QElapsedTimer wait;
    wait.start();
    while (!stored && wait.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    window.viewModel().selectSection(SidebarSelection::Kind::hidden);
    double slowest = 0;
    for (auto _ : state) {
        // Locking again, untimed, puts the unlock screen back before each timed unlock.
        window.frameAfter([&] { lock.lock(); });
        // setUnlocked(true) opens the section directly, so the password check is not part of the
        // time.
        const double ms = window.frameAfter([&] { lock.setUnlocked(true); });
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["max_ms"] = slowest;
    state.counters["cards_built"] = window.cardsBuilt();
}

// UseManualTime makes only the SetIterationTime values count; five fixed iterations keep the slow
// 300-folder case short.
BENCHMARK(BM_SwitchToCategory)
    ->Arg(15)
    ->Arg(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_UnlockIntoHiddenFolders)
    ->Arg(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

// Runs the benchmarks under the bench::ViewsApplication object.
BRIMLARK_BENCHMARK_MAIN(brimlark::bench::ViewsApplication)
