/*
 * Builds the real parts an uninstall sheet runs on when the program does not pass its own: an
 * access probe over the folders the residual scan reads, and a scanner factory over the account's
 * home, the system root, the bundle reader, the Trash and the pkexec runner. The constructor takes
 * each passed part in place of its default.
 */
#include "uninstaller/views/UninstallerServices.h"

#include "platform/base/AdminRunner.h"
#include "platform/base/DiskAccess.h"
#include "platform/base/SystemPaths.h"
#include "platform/base/Trash.h"
#include "platform/core/Bundle.h"
#include "uninstaller/AppUninstallerScanner.h"
#include "uninstaller/RemovalHelperPath.h"
#include "uninstaller/ResidualScan.h"

#include <QDesktopServices>
#include <QUrl>

namespace brimlark {

namespace {

QString home()
{
    return QString::fromStdString(SystemPaths::home());
}

QString systemRoot()
{
    return QString::fromStdString(SystemPaths::systemRoot());
}

std::unique_ptr<DiskAccess> folderAccess()
{
    return std::make_unique<FolderDiskAccess>(
        [] {
            std::vector<std::string> folders;
            // Worked out again each time the probe asks, from the current home and system root.
            for (const QString &folder : ResidualScan::foldersRead(home(), systemRoot())) {
                folders.push_back(folder.toStdString());
            }
            return folders;
        },
        [](const std::string &folder) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
        });
}

std::unique_ptr<AppUninstallerScanner> accountScanner()
{
    // A removal runs on the global pool and may still be waiting on an
    // administrator prompt when main returns; the pool is drained only
    // when the application object goes, so these two live for the whole
    // process.
    static Trash *const trash = new Trash(Trash::dataHomeFor(SystemPaths::home()));
    static PkexecAdminRunner *const adminRunner = new PkexecAdminRunner(removalHelperPath());
    AppUninstallerScanner::Services s;
    s.home = home();
    s.systemRoot = systemRoot();
    // Nothing when the bundle cannot be opened or has no identifier.
    s.bundleIdentifier = [](const QString &path) -> std::optional<QString> {
        const std::optional<Bundle> bundle = Bundle::open(path);
        return bundle ? bundle->stringForInfoKey(QStringLiteral("CFBundleIdentifier")) : std::nullopt;
    };
    s.adminRunner = adminRunner;
    s.trash = trash;
    // Each call makes a new scanner, and all of them share the one Trash and runner.
    return std::make_unique<AppUninstallerScanner>(std::move(s));
}

} // namespace

UninstallerServices::UninstallerServices(Parts parts, QObject *parent)
    : QObject(parent)
    , m_ownDiskAccess(parts.diskAccess ? nullptr : folderAccess())
    , makeScanner(parts.makeScanner ? std::move(parts.makeScanner) : ScannerFactory(accountScanner))
    , diskAccess(parts.diskAccess ? *parts.diskAccess : *m_ownDiskAccess)
    , scheduler(parts.scheduler)
{
}

UninstallerServices::~UninstallerServices() = default;

} // namespace brimlark
