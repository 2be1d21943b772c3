/*
 * Drives one uninstall sheet from first showing to the done screen. appeared makes the scanner
 * once, forwards its signals as this object's change signals, and then either scans at once or
 * shows the access gate, whose poll runs on the services' scheduler until access is granted and
 * then starts the scan. performDeletion marks a removal as running, hands the selection to the
 * scanner and, when its future finishes, finishRemoval turns the result through outcomeOf into
 * either the done stage or the permission alert. While a removal runs, the selection calls and a
 * second removal are ignored.
 */
#include "uninstaller/views/AppUninstallerFlow.h"

#include "platform/base/DiskAccess.h"
#include "platform/core/Scheduler.h"
#include "platform/gui/AppIconImageProvider.h"
#include "uninstaller/AppUninstallerScanner.h"
#include "uninstaller/ByteCountFormatter.h"
#include "uninstaller/views/ResidualListModel.h"
#include "uninstaller/views/UninstallerServices.h"

#include <QFileInfo>
#include <QFuture>

namespace brimlark {

namespace {

// The cap on messages shown, both in the alert and in the done screen's list.
constexpr qsizetype shownErrors = 3;

QStringList firstErrors(const QStringList &errors)
{
    return errors.mid(0, shownErrors);
}

} // namespace

// Any item removed counts as done, errors and all: 2 removed with 5 errors gives the done screen
// with those errors. Only with nothing removed does it become an alert: no errors gives the
// nothing-selected message, every error naming "No permission" gives the lock message, and
// anything else gives the first three errors, one per line.
AppUninstallerFlow::Outcome AppUninstallerFlow::outcomeOf(const RemovalResult &result)
{
    Outcome outcome;
    if (result.removedCount >= 1) {
        outcome.done = DeletionResult { result.removedCount, result.freedBytes, result.errors, result.notes };
        return outcome;
    }
    if (result.errors.isEmpty()) {
        outcome.alertMessage
            = QStringLiteral("No items were selected or all selected files were already deleted.");
    } else if (std::all_of(result.errors.cbegin(), result.errors.cend(),
                   [](const QString &e) { return e.contains(QLatin1String("No permission")); })) {
        outcome.alertMessage
            = QStringLiteral("All selected files are owned by macOS or require administrator access to "
                             "delete. These files are "
                             "shown with a lock icon and have been automatically deselected.");
    } else {
        outcome.alertMessage = firstErrors(result.errors).join(QLatin1Char('\n'));
    }
    return outcome;
}

QString AppUninstallerFlow::displayPath(const QString &path, const QString &home)
{
    // Trailing slashes go first, so a home of "/home/alice/" still matches; a home of only slashes
    // leaves nothing and the path comes back as it was.
    QString base = home;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    // Only the home folder itself: "/home/al" is not the start of "/home/alice".
    if (base.isEmpty() || !path.startsWith(base)) {
        return path;
    }
    // "/home/alice/.config/x" becomes "~/.config/x", and "/home/alice" itself becomes "~".
    if (path.size() == base.size() || path.at(base.size()) == QLatin1Char('/')) {
        return QLatin1Char('~') + path.mid(base.size());
    }
    return path;
}

QString AppUninstallerFlow::iconForFile(const QString &path, bool isDirectory)
{
    // A folder gets the folder symbol whatever its name; files are told apart by suffix, ignoring
    // case.
    if (isDirectory) {
        return QStringLiteral("folder.fill");
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("plist")) {
        return QStringLiteral("doc.text.fill");
    }
    if (extension == QLatin1String("log")) {
        return QStringLiteral("doc.plaintext.fill");
    }
    if (extension == QLatin1String("crash")) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    if (extension == QLatin1String("pem") || extension == QLatin1String("cer")) {
        return QStringLiteral("lock.doc.fill");
    }
    return QStringLiteral("doc.fill");
}

QString AppUninstallerFlow::itemCountText(qsizetype count)
{
    // 1 gives "(1 item)"; 0 and 2 give "(0 items)" and "(2 items)".
    return QStringLiteral("(%1 item%2)").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

AppUninstallerFlow::AppUninstallerFlow(QObject *parent)
    : QObject(parent)
    , m_files(new ResidualListModel(this))
{
}

AppUninstallerFlow::~AppUninstallerFlow()
{
    // The pending tick captures this, so it is cancelled before the flow goes.
    stopPolling();
}

void AppUninstallerFlow::setServices(UninstallerServices *services)
{
    if (services == m_services) {
        return;
    }
    m_services = services;
    emit servicesChanged();
}

QUrl AppUninstallerFlow::appIconSource() const
{
    return m_appPath.isEmpty() ? QUrl() : AppIconImageProvider::urlForPath(m_appPath);
}

QString AppUninstallerFlow::scanStage() const
{
    // Before appeared has made a scanner, the idle status line shows.
    return m_scanner ? m_scanner->scanStageText() : ScanStages::statusLine(ScanStage::idle);
}

double AppUninstallerFlow::scanProgress() const
{
    return m_scanner ? m_scanner->scanProgress() : 0;
}

bool AppUninstallerFlow::isSystemApp() const
{
    return m_scanner && m_scanner->isSystemApp();
}

int AppUninstallerFlow::totalCount() const
{
    return m_scanner ? m_scanner->totalCount() : 0;
}

int AppUninstallerFlow::selectedCount() const
{
    return m_scanner ? m_scanner->selectedCount() : 0;
}

QString AppUninstallerFlow::formattedTotalSize() const
{
    return formatFileByteCount(m_scanner ? m_scanner->totalSelectedSize() : 0);
}

bool AppUninstallerFlow::canRemove() const
{
    // Re-read on removingChanged, which the scanner's file and system-app handlers also emit, so
    // all three conditions are followed.
    return selectedCount() > 0 && !isSystemApp() && !m_isRemoving;
}

QString AppUninstallerFlow::resultLine() const
{
    // Empty until a removal has finished with something removed.
    if (!m_deletionResult) {
        return {};
    }
    return QStringLiteral("Removed %1 items · Freed %2")
        .arg(m_deletionResult->removedCount)
        .arg(formatFileByteCount(m_deletionResult->freedBytes));
}

QString AppUninstallerFlow::errorHeading() const
{
    if (!m_deletionResult) {
        return {};
    }
    // Failures take the heading over notes; the count is of all of them, though at most three
    // lines are listed.
    if (!m_deletionResult->errors.isEmpty()) {
        return QStringLiteral("%1 item(s) could not be removed:").arg(m_deletionResult->errors.size());
    }
    if (!m_deletionResult->notes.isEmpty()) {
        return QStringLiteral("%1 item(s) were removed with a note:").arg(m_deletionResult->notes.size());
    }
    return {};
}

QStringList AppUninstallerFlow::errorLines() const
{
    QStringList lines;
    if (m_deletionResult) {
        // The failures first, then what was removed with a note.
        for (const QString &e : firstErrors(m_deletionResult->errors + m_deletionResult->notes)) {
            lines.append(QStringLiteral("• ") + e);
        }
    }
    return lines;
}

void AppUninstallerFlow::setShowPermanentDeleteAlert(bool shown)
{
    if (shown != m_showPermanentDeleteAlert) {
        m_showPermanentDeleteAlert = shown;
        emit alertsChanged();
    }
}

QString AppUninstallerFlow::permanentDeleteMessage() const
{
    return QStringLiteral("This will permanently delete %1 items (%2). This cannot be undone.")
        .arg(selectedCount())
        .arg(formattedTotalSize());
}

void AppUninstallerFlow::setShowPermissionError(bool shown)
{
    if (shown != m_showPermissionError) {
        m_showPermissionError = shown;
        emit alertsChanged();
    }
}

void AppUninstallerFlow::setStage(UninstallerStage stage, bool animated)
{
    // A change in the animation flag alone still emits, so the view can redo the same stage with
    // or without animation.
    if (stage == m_stage && animated == m_animateStage) {
        return;
    }
    m_stage = stage;
    m_animateStage = animated;
    emit stageChanged();
}

void AppUninstallerFlow::appeared(const QString &appName, const QString &appPath)
{
    // Without services nothing is recorded, not even the app's name.
    if (!m_services) {
        return;
    }
    m_appName = appName;
    m_appPath = appPath;
    emit appChanged();
    // The scanner and its connections are made only once per flow; a later appeared only swaps the
    // name and path before scanning again.
    if (!m_scanner) {
        m_scanner = m_services->makeScanner();
        m_home = m_scanner->home();
        connect(m_scanner.get(), &AppUninstallerScanner::scanStageChanged, this,
            &AppUninstallerFlow::scanChanged);
        connect(m_scanner.get(), &AppUninstallerScanner::scanProgressChanged, this,
            &AppUninstallerFlow::scanChanged);
        connect(m_scanner.get(), &AppUninstallerScanner::isSystemAppChanged, this, [this] {
            emit scanChanged();
            emit removingChanged();
        });
        connect(m_scanner.get(), &AppUninstallerScanner::residualFilesChanged, this, [this] {
            // The model takes the home so its rows can show paths through displayPath.
            m_files->setFiles(m_scanner->residualFiles(), m_home);
            emit selectionChanged();
            emit removingChanged();
        });
        // The scan publishes its done stage before it stops scanning.
        connect(m_scanner.get(), &AppUninstallerScanner::isScanningChanged, this, [this] {
            // Only a scan that reaches done moves the sheet on, and only from the scanning screen;
            // a scan that stops any other way leaves the stage as it is.
            if (m_stage == UninstallerStage::scanning && !m_scanner->isScanning()
                && m_scanner->scanStage() == ScanStage::done) {
                setStage(UninstallerStage::review, true);
            }
        });
    }
    if (m_services->diskAccess.hasAccess()) {
        startScan(false);
    } else {
        setStage(UninstallerStage::checkingAccess, false);
    }
}

void AppUninstallerFlow::startScan(bool animated)
{
    // Into the scanning stage first: the scan's end moves on from there.
    setStage(UninstallerStage::scanning, animated);
    // Needs the scanner that appeared makes.
    m_scanner->scan(m_appName, m_appPath);
}

void AppUninstallerFlow::disappeared()
{
    // Only the poll stops; the scanner, its results and the stage stay.
    stopPolling();
}

void AppUninstallerFlow::openSystemSettings()
{
    if (!m_services) {
        return;
    }
    m_services->diskAccess.openSystemSettings();
    startAccessPolling();
}

void AppUninstallerFlow::startAccessPolling()
{
    // Cancelling first keeps at most one tick pending.
    stopPolling();
    scheduleTick();
}

void AppUninstallerFlow::scheduleTick()
{
    // A one-shot tick that schedules the next one every 2000 ms while access is missing. The id is
    // cleared first because this task has already fired, so isPolling reads false once access is
    // found and the scan starts; with the services gone it stops without scheduling again.
    m_pollTask = m_services->scheduler.schedule(std::chrono::milliseconds(accessPollMs), [this] {
        m_pollTask = 0;
        if (!m_services || !m_services->diskAccess.hasAccess()) {
            if (m_services) {
                scheduleTick();
            }
            return;
        }
        emit pollingChanged();
        startScan(true);
    });
    // Emitted after each scheduling, when isPolling turns true.
    emit pollingChanged();
}

void AppUninstallerFlow::stopPolling()
{
    // The id is cleared even when the services are gone and nothing can be cancelled.
    if (m_pollTask != 0) {
        if (m_services) {
            m_services->scheduler.cancel(m_pollTask);
        }
        m_pollTask = 0;
        emit pollingChanged();
    }
}

void AppUninstallerFlow::performDeletion(Method method)
{
    // One removal at a time: the selection it took stays what it removes.
    if (!m_scanner || m_isRemoving) {
        return;
    }
    // Cleared only in finishRemoval, which is what keeps the selection fixed until the result is
    // in.
    m_isRemoving = true;
    emit removingChanged();
    QFuture<RemovalResult> removal = m_scanner->removeSelectedFiles(
        method == Method::permanent ? DeletionMethod::permanent : DeletionMethod::trash);
    // With this as context the continuation runs on the flow's thread, and is dropped if the flow
    // is destroyed first.
    removal.then(this, [this](const RemovalResult &result) { finishRemoval(result); });
}

void AppUninstallerFlow::finishRemoval(const RemovalResult &result)
{
    // Cleared before either branch, so the selection and remove buttons come back after an alert
    // too.
    m_isRemoving = false;
    emit removingChanged();
    Outcome outcome = outcomeOf(result);
    // On the alert path the stage stays where it is and any earlier result is kept.
    if (!outcome.done) {
        m_permissionErrorMessage = outcome.alertMessage;
        m_showPermissionError = true;
        emit alertsChanged();
        return;
    }
    m_deletionResult = std::move(outcome.done);
    // Only when the path was known and nothing is left there on disk after the removal.
    m_appRemoved = !m_appPath.isEmpty() && !QFileInfo::exists(m_appPath);
    emit resultChanged();
    setStage(UninstallerStage::done, true);
}

void AppUninstallerFlow::toggleSelection(const QString &id)
{
    if (!m_scanner || m_isRemoving) {
        return;
    }
    // Locked entries are skipped, and the first entry with the id is the only one toggled.
    const QUuid uuid = QUuid::fromString(id);
    for (const AppResidualFile &f : m_scanner->residualFiles()) {
        // A locked entry is not toggled from its row.
        if (f.id == uuid && f.isUserDeletable) {
            m_scanner->toggleSelection(f);
            return;
        }
    }
}

void AppUninstallerFlow::selectAll()
{
    if (m_scanner && !m_isRemoving) {
        m_scanner->selectAll();
    }
}

void AppUninstallerFlow::deselectAll()
{
    if (m_scanner && !m_isRemoving) {
        m_scanner->deselectAll();
    }
}

void AppUninstallerFlow::toggleCategory(const QString &categoryId)
{
    const std::optional<ResidualCategory> category = ResidualCategories::fromId(categoryId);
    // An unknown category id is ignored.
    if (!m_scanner || m_isRemoving || !category) {
        return;
    }
    // Partly selected counts as not all, so the first press selects the rest.
    if (m_scanner->isAllSelected(*category)) {
        m_scanner->deselectAll(*category);
    } else {
        m_scanner->selectAll(*category);
    }
}

} // namespace brimlark
