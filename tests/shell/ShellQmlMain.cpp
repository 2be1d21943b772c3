// The window's content (sidebar, grid, desk tools and uninstall sheet
// together) under Qt Quick Test: the paths a user takes across the views.
// Each test makes its own world through `ShellTest.fixture()`.

#include "GridFixture.h"
#include "QmlTestSetup.h"
#include "ToolsFixture.h"
#include "support/UninstallerFixture.h"

#include "platform/base/DiskAccess.h"
#include "shell/MenuCommands.h"
#include "uninstaller/views/UninstallerServices.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace brimlark::test {

namespace {
class GrantedAccess : public DiskAccess
{
public:
    bool hasAccess() override { return true; }
    void openSystemSettings() override { }
};
} // namespace

// A catalog whose applications are bundles in a temporary tree, the desk
// tools, and an uninstaller that works in that tree (its Trash included).
class WindowFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(brimlark::BrimlarkViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(brimlark::WorkspaceManager *workspaceManager READ workspaceManager CONSTANT)
    Q_PROPERTY(brimlark::DeskTools *deskTools READ deskTools CONSTANT)
    Q_PROPERTY(brimlark::UninstallerServices *uninstallerServices READ uninstallerServices CONSTANT)
    // The catalog and view model underneath, for what the grid's tests do to them.
    Q_PROPERTY(brimlark::test::GridFixture *grid READ grid CONSTANT)

public:
    WindowFixture()
        : m_grid(m_tree.root() + QStringLiteral("/Applications"))
    {
        m_services = std::make_unique<UninstallerServices>(UninstallerServices::Parts {
            .scheduler = m_scheduler, .diskAccess = &m_access, .makeScanner = [this] {
                return m_world.scanner();
            } });
    }
    // The window's menu commands act on this fixture's view model while it lives.
    explicit WindowFixture(MenuCommands *commands)
        : WindowFixture()
    {
        m_commands = commands;
        m_commands->setViewModel(viewModel());
    }
    ~WindowFixture() override
    {
        if (m_commands && m_commands->viewModel() == viewModel()) {
            m_commands->setViewModel(nullptr);
        }
        m_world.pool.waitForDone();
    }

    BrimlarkViewModel *viewModel() { return m_grid.viewModel(); }
    WorkspaceManager *workspaceManager() { return &m_grid.workspaces; }
    DeskTools *deskTools() { return m_tools.deskTools(); }
    UninstallerServices *uninstallerServices() const { return m_services.get(); }
    GridFixture *grid() { return &m_grid; }

    // The named applications, each a bundle on disk, in the catalog.
    Q_INVOKABLE void publish(const QStringList &names)
    {
        for (const QString &name : names) {
            m_tree.file(QStringLiteral("root/Applications/") + name + QStringLiteral(".app/Contents/x"), 10);
        }
        m_grid.publish(names);
    }
    Q_INVOKABLE bool bundleExists(const QString &name) const
    {
        return QFileInfo::exists(
            m_tree.root() + QStringLiteral("/Applications/") + name + QStringLiteral(".app"));
    }
    Q_INVOKABLE QVariant makeFolder(const QString &name) { return m_grid.makeFolder(name); }
    Q_INVOKABLE QStringList folderNames() const { return m_grid.folderNames(); }
    Q_INVOKABLE QStringList folderMembers(const QString &name) const { return m_grid.folderMembers(name); }
    Q_INVOKABLE void advance(int msecs) { m_grid.advance(msecs); }

private:
    ResidualTree m_tree;
    GridFixture m_grid;
    ToolsFixture m_tools;
    ScannerWorld m_world { m_tree };
    GrantedAccess m_access;
    ManualScheduler m_scheduler;
    std::unique_ptr<UninstallerServices> m_services;
    QPointer<MenuCommands> m_commands;
};

struct Setup : QmlTestSetup
{
    Setup()
        : QmlTestSetup(u"ShellTest"_qs, [](QQmlEngine *engine) {
            // The window's menu commands (Ctrl+1 and the rest), as the
            // application attaches them.
            auto *commands = new MenuCommands(nullptr, nullptr, engine);
            commands->attachTo(*engine);
            return new FixtureFactory([commands] { return new WindowFixture(commands); }, engine);
        })
    {
    }
};

} // namespace brimlark::test

QUICK_TEST_MAIN_WITH_SETUP(shell, brimlark::test::Setup)

#include "ShellQmlMain.moc"
