#include "SidebarFixture.h"

#include "platform/core/BundleUrl.h"

namespace brimlark::test {

SidebarFixture::SidebarFixture(std::shared_ptr<Defaults> settings)
    : graph(options(std::move(settings)))
    , defaults(graph.defaults())
    , center(graph.center())
    , workspaces(graph.workspaces())
    , finder(graph.catalog())
    , m_vm(&graph.viewModel())
{
}

// The clock always returns the same instant in UTC, so stored timestamps repeat from run to run;
// fileDates gives no date for any path.
ObjectGraph::Options SidebarFixture::options(std::shared_ptr<Defaults> settings)
{
    ObjectGraph::Options o;
    o.defaults = std::move(settings);
    o.scheduler = &scheduler;
    o.clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC); };
    o.fileDates = [](const QString &) { return std::nullopt; };
    o.launcher = &workspace;
    o.passwordLimits = PasswordHashing::Limits::minimum();
    return o;
}

SidebarFixture::~SidebarFixture() = default;

// An app named N sits at /Applications/N.app in the Utilities category.
AppItem SidebarFixture::app(const QString &name) const
{
    return AppItem(name,
        BundleUrl::directoryUrl(QStringLiteral("/Applications/") + name + QStringLiteral(".app")),
        QStringLiteral("Utilities"));
}

void SidebarFixture::publish(const QStringList &names)
{
    QList<AppItem> apps;
    for (const auto &n : names) {
        apps << app(n);
    }
    // Publishes the list under a freshly begun scan, so it counts as that scan's result.
    finder.publishScan(apps, finder.beginScan());
}

// The parent is found by name; an empty parent makes a root folder. Every folder gets the icon
// "folder" and the same colour.
AppFolder SidebarFixture::makeFolder(const QString &name, const QString &parent)
{
    std::optional<QUuid> parentID;
    if (!parent.isEmpty()) {
        parentID = folder(parent).id;
    }
    finder.createFolder(name, QStringLiteral("folder"), QStringLiteral("#336699"), parentID);
    return folder(name);
}

// Returns the first folder with that name in catalog order, or a default AppFolder when none
// matches.
AppFolder SidebarFixture::folder(const QString &name) const
{
    for (const auto &f : finder.folders()) {
        if (f.name == name) {
            return f;
        }
    }
    return {};
}

// Only root folders are listed; nested ones are left out.
QStringList SidebarFixture::folderNames() const
{
    QStringList out;
    for (const auto &f : finder.getRootFolders()) {
        out << f.name;
    }
    return out;
}

QStringList SidebarFixture::workspaceNames() const
{
    QStringList out;
    for (const auto &w : workspaces.workspaces()) {
        out << w.name;
    }
    return out;
}

} // namespace brimlark::test
