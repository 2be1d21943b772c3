/*
 * Drives a test's catalog and view model by the names of applications and folders instead of items
 * and ids. Each call looks a name up again among the finder's current apps or folders. A name the
 * catalog lacks is skipped by hideApps, addToFolder and makeFolder's members, and it turns into a
 * default-constructed folder where one folder is looked up.
 */
#include "GridFixture.h"

#include "platform/core/BundleUrl.h"
#include "platform/gui/AppIconStore.h"
#include "support/GraphOptions.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QMetaEnum>

namespace brimlark::test {

// Members are built in declaration order, and options() reads scheduler, workspace and biometrics.
// This is why the header declares them ahead of graph, and the references and m_vm after it.
GridFixture::GridFixture(const QString &root, QObject *parent)
    : QObject(parent)
    , root(root)
    , graph(options())
    , defaults(graph.defaults())
    , center(graph.center())
    , workspaces(graph.workspaces())
    , finder(graph.catalog())
    , m_vm(&graph.viewModel())
{
}

ObjectGraph::Options GridFixture::options()
{
    return fixedClockOptions(scheduler, workspace, biometrics);
}

GridFixture::~GridFixture() = default;

AppItem GridFixture::app(const QString &name, const QString &category) const
{
    // The bundle is a directory URL made from root, the name and ".app". With the default root,
    // "Notes" gives one for /Applications/Notes.app.
    return AppItem(name, BundleUrl::directoryUrl(root + u'/' + name + QStringLiteral(".app")), category);
}

bool GridFixture::setPassword(const QString &password)
{
    bool done = false;
    m_vm->hiddenItemsLock()->setSecurityPassword(
        password, false, [&done](bool, std::optional<QString>) { done = true; });
    // The reply sets done. If waitUntil gives up first, the && skips asking the lock, and the
    // result is false.
    const bool set = waitUntil([&done] { return done; }) && m_vm->hiddenItemsLock()->isSecurityPasswordSet();
    // Setting a password unlocks, and the views answer on the next turn of
    // the event loop (the search field asks for the keyboard). That turn is
    // served here, so a test that locks and shows a lock screen next does
    // not see the field take the keys from it.
    QCoreApplication::sendPostedEvents();
    return set;
}

void GridFixture::publish(const QStringList &names)
{
    QList<AppItem> apps;
    for (const auto &n : names) {
        apps << app(n);
    }
    publish(apps);
}

void GridFixture::publishIn(const QStringList &names, const QStringList &categories)
{
    QList<AppItem> apps;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Where categories is shorter than names, categories.value falls back to Utilities. With
        // names {"A", "B"} and categories {"Games"}, B lands in Utilities.
        apps << app(names[i], categories.value(i, QStringLiteral("Utilities")));
    }
    publish(apps);
}

void GridFixture::setSortOption(const QString &text)
{
    // A text that names no sort option leaves the order as it was.
    if (const auto option = AppSortOptions::fromText(text)) {
        finder.setAllAppsSortOption(*option);
    }
}

void GridFixture::hideFolder(const QString &name)
{
    m_vm->hideFolderGlobally(folder(name));
}

bool GridFixture::isFolderHidden(const QString &name) const
{
    return finder.hiddenFolderIDs().contains(folder(name).id);
}

void GridFixture::hideApps(const QStringList &names)
{
    for (const auto &n : names) {
        const QVariant a = appNamed(n);
        if (a.isValid()) {
            finder.hideApp(a.value<AppItem>());
        }
    }
}

QStringList GridFixture::manyNames(int count) const
{
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        // The number is zero-padded to four digits ("App 0001", "App 0012"), so up to 9999 the
        // name order matches the number order.
        out << QStringLiteral("App %1").arg(i, 4, 10, QLatin1Char('0'));
    }
    return out;
}

QStringList GridFixture::folderNames() const
{
    QStringList out;
    for (const auto &f : finder.folders()) {
        out << f.name;
    }
    return out;
}

void GridFixture::publish(const QList<AppItem> &apps)
{
    // Each publish begins a scan of its own and publishes these apps to it.
    finder.publishScan(apps, finder.beginScan());
}

QVariant GridFixture::makeFolder(const QString &name, const QStringList &members)
{
    finder.createFolder(name, QStringLiteral("folder"), QStringLiteral("#336699"));
    AppFolder created;
    // Takes the last folder with this name, so with duplicate names the members join the last
    // match. The returned value comes from folder(), which gives the first match.
    for (const auto &f : finder.folders()) {
        if (f.name == name) {
            created = f;
        }
    }
    for (const auto &m : members) {
        const QVariant a = appNamed(m);
        if (a.isValid()) {
            finder.addAppToFolder(a.value<AppItem>(), created);
        }
    }
    return QVariant::fromValue(folder(name));
}

AppFolder GridFixture::folder(const QString &name) const
{
    // Gives the first folder whose name matches, or a default-constructed AppFolder when none
    // does.
    for (const auto &f : finder.folders()) {
        if (f.name == name) {
            return f;
        }
    }
    return {};
}

void GridFixture::addToFolder(const QString &folderName, const QStringList &members)
{
    for (const auto &m : members) {
        const QVariant a = appNamed(m);
        if (a.isValid()) {
            finder.addAppToFolder(a.value<AppItem>(), folder(folderName));
        }
    }
}

QStringList GridFixture::folderMembers(const QString &name) const
{
    QStringList out;
    for (const auto &a : finder.getAppsInFolder(folder(name))) {
        out << a.name();
    }
    return out;
}

void GridFixture::setAppPicker(const QVariant &folder)
{
    // Only a QVariant holding an AppFolder opens the picker; null or any other value clears the
    // picker's folder and closes it. The folder is set first, so it is in place when showing turns
    // on.
    const bool shown = folder.metaType() == QMetaType::fromType<AppFolder>();
    vm().setFolderForPicker(shown ? std::optional(folder.value<AppFolder>()) : std::nullopt);
    vm().setShowingAppPicker(shown);
}

QVariant GridFixture::appNamed(const QString &name) const
{
    // Gives the first app of that name in the finder's list, or an invalid QVariant when there is
    // none; callers test it with isValid().
    for (const auto &a : finder.apps()) {
        if (a.name() == name) {
            return QVariant::fromValue(a);
        }
    }
    return {};
}

QString GridFixture::urlTextOf(const QString &name) const
{
    return app(name).urlText();
}

void GridFixture::selectFolder(const QString &name)
{
    m_vm->selectFolder(folder(name));
}

void GridFixture::selectSection(const QString &kind)
{
    bool ok = false;
    // kind must be an enumerator name of SidebarSelection::Kind, for example the text of one of
    // its keys. Any other text leaves the selection unchanged.
    const int value
        = QMetaEnum::fromType<SidebarSelection::Kind>().keyToValue(kind.toLatin1().constData(), &ok);
    if (ok) {
        m_vm->selectSection(SidebarSelection::Kind(value));
    }
}

void GridFixture::beginScan()
{
    // The returned scan is dropped, and nothing is published to it here.
    finder.beginScan();
}

void GridFixture::advance(int msecs)
{
    // Moves the fixture's virtual clock forward by msecs.
    scheduler.advance(std::chrono::milliseconds(msecs));
}

QStringList GridFixture::gridItemTexts()
{
    QStringList out;
    // Gives each card of the unified grid as its stringRepresentation, in the view model's order.
    for (const auto &item : vm().unifiedGridItems()) {
        out << item.stringRepresentation();
    }
    return out;
}

} // namespace brimlark::test
