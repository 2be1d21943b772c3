// Typing into the grid's search field, offscreen, over 1,000 and 10,000
// applications.
//
// BM_KeystrokeToFrame: the real grid view with its toolbar in a window; each
// keystroke goes to the window as a key press and release, and the time runs
// until the next frame is swapped, by which time the grid shows the narrowed
// list. Between keystrokes a real event loop runs, as in the program, so
// deferred deletions and incubation happen where they would there. A query is typed and erased again and
// again; the counters give the slowest keystroke, the 99th percentile (the target is 16.7 ms or less) and how
// many keystrokes took 16.7 ms or more. `valgrind --tool=callgrind --toggle-collect='*sendKeystroke*'`
// counts the instructions of the keystrokes alone, each up to its frame.
//
// BM_KeystrokeAfterScroll: the same over 10,000 applications with the grid
// scrolled to its bottom first, so each keystroke narrows the list to end
// above where the view stands: the view must move to the new end on the tiles
// it has, not make one for every row on the way there.
//
// BM_MakeTile: what one application tile costs to make, as a grid makes one
// for a row that comes into view: a screen of tiles made and dropped again
// (`valgrind --tool=callgrind --toggle-collect='*makeTiles*'` counts the
// instructions of the making alone).

#include "BenchMain.h"
#include "model/AppFinder.h"
#include "model/WorkspaceManager.h"
#include "platform/base/Defaults.h"
#include "platform/core/Biometrics.h"
#include "platform/core/BundleUrl.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/gui/AppIconImageProvider.h"
#include "platform/gui/AppIconStore.h"
#include "platform/gui/AppWorkspace.h"
#include "shell/BrimlarkApp.h"
#include "state/BrimlarkViewModel.h"
#include "state/ObjectGraph.h"
#include "support/SharedIconStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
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
#include <vector>

Q_IMPORT_QML_PLUGIN(BrimlarkViewsPlugin)
Q_IMPORT_QML_PLUGIN(BrimlarkToolsPlugin)
Q_IMPORT_QML_PLUGIN(BrimlarkGridPlugin)

using namespace brimlark;

namespace {

using test::sharedIconStore;

constexpr int AppCount = 1000;
constexpr int ManyAppCount = 10000;
constexpr double FrameBudgetMs = 16.7;

QList<AppItem> sampleApps(int count = AppCount)
{
    const QStringList words { QStringLiteral("Calendar"), QStringLiteral("Camera"), QStringLiteral("Notes"),
        QStringLiteral("Music"), QStringLiteral("Mail"), QStringLiteral("Maps"), QStringLiteral("Photo"),
        QStringLiteral("Terminal"), QStringLiteral("Text"), QStringLiteral("Studio") };
    QList<AppItem> apps;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(words[i % words.size()], words[(i / 10) % words.size()])
                                 .arg(i, 4, 10, QChar(u'0'));
        apps << AppItem(name,
            BundleUrl::directoryUrl(QStringLiteral("/Applications/") + name + QStringLiteral(".app")),
            QStringLiteral("Category %1").arg(i % 12));
    }
    return apps;
}

// One keystroke to the window, until its frame. Not inlined, so a profiler
// can count the keystrokes alone.
[[gnu::noinline]] void sendKeystroke(
    QQuickWindow &window, int key, const QString &text, const std::function<void()> &waitForFrame)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(&window, &down);
    QGuiApplication::sendEvent(&window, &up);
    waitForFrame();
}

// Types `query` and erases it, keystroke by keystroke, in each iteration;
// with scrollFirst the grid goes to its bottom before the query is typed.
void typeAndErase(benchmark::State &state, int appCount, const QString &query, bool scrollFirst)
{
    AppWorkspace workspace;
    ObjectGraph::Options wiring;
    wiring.launcher = &workspace;
    ObjectGraph graph(std::move(wiring));
    AppFinder &finder = graph.catalog();
    BrimlarkViewModel &viewModel = graph.viewModel();
    finder.publishScan(sampleApps(appCount), finder.beginScan());
    // One application hidden, as in a catalog whose hidden section is in use:
    // every other list leaves it out.
    finder.hideApp(finder.apps().front());

    QQmlEngine engine;
    BrimlarkApp::prepareEngine(engine);
    AppIconImageProvider::install(engine, sharedIconStore());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Brimlark/Grid/AppGridView.qml")));
    std::unique_ptr<QQuickItem> content(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        { { QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&viewModel) } })));
    if (!content) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    window.resize(1200, 800);
    content->setParentItem(window.contentItem());
    content->setSize(QSizeF(1200, 800));
    bool swapped = false;
    QElapsedTimer clock;
    clock.start();
    qint64 swappedAt = 0;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            swapped = true;
            swappedAt = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    window.show();
    window.requestActivate();

    QQuickItem *field = content->findChild<QQuickItem *>(QStringLiteral("searchField"));
    QElapsedTimer settle;
    settle.start();
    // The tile grid is waited for too where it is scrolled (a large catalog's
    // first publish can take longer).
    while (settle.elapsed() < 500
        || (scrollFirst && settle.elapsed() < 10000
            && !content->findChild<QQuickItem *>(QStringLiteral("appTileGrid")))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!field) {
        state.SkipWithError("no search field");
        return;
    }
    field->forceActiveFocus();

    // A real event loop runs until the frame, as in the program, so deferred
    // deletions (tiles the grid let go of) run between keystrokes too.
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto waitForFrame = [&] {
        if (!swapped) {
            giveUp.start(2000);
            loop.exec();
            giveUp.stop();
        }
    };
    std::vector<double> keystrokes;
    const auto press = [&](int key, const QString &text) {
        swapped = false;
        const qint64 start = clock.nsecsElapsed();
        sendKeystroke(window, key, text, waitForFrame);
        // Up to the swap: what the loop does after it belongs to no keystroke.
        keystrokes.push_back(double((swapped ? swappedAt : clock.nsecsElapsed()) - start) / 1e6);
    };

    // Looked up each time: a change of layout builds the grid anew.
    const auto tileGrid = [&] { return content->findChild<QQuickItem *>(QStringLiteral("appTileGrid")); };
    bool scrolled = !scrollFirst;
    qsizetype narrowest = appCount;
    for (auto _ : state) {
        if (QQuickItem *grid = scrollFirst ? tileGrid() : nullptr) {
            scrolled = true;
            state.PauseTiming();
            QMetaObject::invokeMethod(grid, "positionViewAtEnd");
            swapped = false;
            window.update();
            waitForFrame();
            state.ResumeTiming();
        }
        QElapsedTimer round;
        round.start();
        for (QChar c : query) {
            press(c.isDigit()   ? Qt::Key_0 + (c.unicode() - u'0')
                    : c == u' ' ? Qt::Key_Space
                                : Qt::Key_A + (c.unicode() - u'a'),
                QString(c));
            narrowest = std::min(narrowest, viewModel.filteredApps().size());
        }
        for (qsizetype i = 0; i < query.size(); ++i) {
            press(Qt::Key_Backspace, QString());
        }
        state.SetIterationTime(double(round.nsecsElapsed()) / 1e9);
    }
    if (!scrolled) {
        state.SkipWithError("no tile grid");
        return;
    }
    if (!viewModel.searchQuery().isEmpty() || narrowest == appCount) {
        state.SkipWithError("the keystrokes did not reach the search field");
        return;
    }
    std::vector<double> sorted = keystrokes;
    std::sort(sorted.begin(), sorted.end());
    state.counters["keystrokes"] = double(sorted.size());
    state.counters["max_ms"] = sorted.back();
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    state.counters["over_budget"]
        = double(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms >= FrameBudgetMs; }));
}

// Not inlined, so a profiler can count it alone.
[[gnu::noinline]] std::vector<std::unique_ptr<QObject>> makeTiles(
    QQmlComponent &component, QQuickItem *parent, const QList<AppItem> &apps, QObject *viewModel)
{
    std::vector<std::unique_ptr<QObject>> tiles;
    for (const AppItem &app : apps) {
        tiles.emplace_back(
            component.createWithInitialProperties({ { QStringLiteral("app"), QVariant::fromValue(app) },
                { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } }));
        if (auto *item = qobject_cast<QQuickItem *>(tiles.back().get())) {
            item->setParentItem(parent);
        }
    }
    return tiles;
}

void BM_MakeTile(benchmark::State &state)
{
    constexpr int screen = 40;
    AppWorkspace workspace;
    ObjectGraph::Options wiring;
    wiring.launcher = &workspace;
    ObjectGraph graph(std::move(wiring));
    const QList<AppItem> apps = sampleApps(screen);
    graph.catalog().publishScan(apps, graph.catalog().beginScan());

    QQmlEngine engine;
    BrimlarkApp::prepareEngine(engine);
    AppIconImageProvider::install(engine, sharedIconStore());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Brimlark/Grid/AppItemView.qml")));
    QQuickWindow window;
    window.resize(1200, 800);
    // The first round loads what every tile shares.
    if (makeTiles(component, window.contentItem(), apps, &graph.viewModel()).front() == nullptr) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto tiles = makeTiles(component, window.contentItem(), apps, &graph.viewModel());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / screen);
        state.PauseTiming();
        tiles.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_KeystrokeToFrame(benchmark::State &state)
{
    typeAndErase(state, int(state.range(0)), QStringLiteral("camera mu"), false);
}

void BM_KeystrokeAfterScroll(benchmark::State &state)
{
    typeAndErase(state, ManyAppCount, QStringLiteral("999"), true);
}

BENCHMARK(BM_KeystrokeToFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(AppCount)
    ->Arg(ManyAppCount)
    ->Iterations(10);
BENCHMARK(BM_KeystrokeAfterScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MakeTile)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

BRIMLARK_BENCHMARK_MAIN(brimlark::bench::ViewsApplication)
