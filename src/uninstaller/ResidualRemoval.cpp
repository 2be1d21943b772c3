/*
 * Removes selected residual findings one by one, permanently or into the Trash, trying the
 * in-process SafeRemoval first and falling back to the administrator helper through AdminRunner.
 * Remover derives the roots (home, system root, Trash files folder) that both routes receive, and
 * keeps the helper's last remark until run takes it. For the Trash, a name is reserved before
 * moving, renewed when the destination is taken, and released whenever the move does not happen.
 * run skips vanished entries, refuses protected ones, and totals the count, bytes and paths of
 * what went.
 */
#include "uninstaller/ResidualRemoval.h"

#include "platform/base/AdminRunner.h"
#include "platform/base/Trash.h"
#include "uninstaller/helper/SafeRemoval.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace brimlark {

namespace {
// A taken Trash name is retried with fresh digits this many times.
constexpr int s_moveAttempts = 4;

const QString s_denied = QStringLiteral("Administrator access was denied or cancelled.");
const QString s_unavailable = QStringLiteral("Administrator access is not available here.");
const QString s_otherTrash = QStringLiteral("It can only be moved with administrator rights, which use the "
                                            "Trash in ~/.local/share, not the one XDG_DATA_HOME names.");
const QString s_otherFileSystem
    = QStringLiteral("It is on another file system than the Trash, so it can’t be moved there.");

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

bool existsNoFollow(const QByteArray &path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0;
}

class Remover
{
public:
    // The Trash files folder is empty when no Trash is given; m_safe is built from m_home and
    // m_trashFiles, which works because members initialise in declaration order and those two are
    // declared first.
    explicit Remover(const ResidualRemoval::Context &c)
        : m_context(c)
        , m_trashFiles(c.trash ? c.trash->filesDirectory() : std::string())
        , m_home(QFile::encodeName(c.home).toStdString())
        , m_safe(m_home, QFile::encodeName(c.systemRoot).toStdString(), m_trashFiles)
    {
    }

    // Empty when the entry went; otherwise the message's reason.
    std::optional<QString> removePermanently(const AppResidualFile &entry)
    {
        const std::string path = entry.fileSystemPath().toStdString();
        // For an entry the user may not delete nothing runs in process, so a denied helper reports
        // this message.
        QString ownFailure = s_denied;
        if (entry.isUserDeletable) {
            const SafeRemoval::Outcome own = m_safe.remove(path);
            if (own.status == SafeRemoval::Status::Ok) {
                return std::nullopt;
            }
            // Refused, or stopped at another file system: final either way.
            if (own.status == SafeRemoval::Status::Refused || own.error == EXDEV) {
                return text(own.reason);
            }
            ownFailure = text(own.reason);
        }
        // Reached when the entry is not the user's to delete, or the in-process removal failed for
        // another reason, such as a permission error.
        const AdminRunner::Result admin = runAdmin({ "delete", path });
        switch (admin.outcome) {
        case AdminRunner::Outcome::Succeeded:
            // A success may carry a remark, kept until run calls takeNote.
            m_note = text(admin.reason);
            return std::nullopt;
        case AdminRunner::Outcome::Denied:
            return ownFailure;
        case AdminRunner::Outcome::Unavailable:
            // Without a helper, the in-process reason is the more useful one when that route was
            // tried.
            return entry.isUserDeletable ? ownFailure : s_unavailable;
        default:
            return text(admin.reason);
        }
    }

    std::optional<QString> moveToTrash(const AppResidualFile &entry)
    {
        if (!m_context.trash) {
            return QStringLiteral("The Trash isn’t available.");
        }
        const std::string path = entry.fileSystemPath().toStdString();
        std::string error;
        // Reserves a destination name before anything moves; if that fails, error holds the reason
        // and the loop below does not run.
        std::optional<Trash::Reservation> name = m_context.trash->reserve(path, false, error);
        SafeRemoval::Outcome own;
        // At most four attempts: DestinationExists swaps the name for a fresh one and tries again,
        // any other status stops. If all four hit a taken name, own still says DestinationExists
        // and the refusal branch below reports it.
        for (int attempt = 0; name && attempt < s_moveAttempts; ++attempt) {
            own = m_safe.moveToTrash(path, name->name);
            if (own.status != SafeRemoval::Status::DestinationExists) {
                break;
            }
            name = renewed(*name, path, error);
        }
        // A failed reservation, first or renewed, leaves nothing to release.
        if (!name) {
            return text(error);
        }
        if (own.status == SafeRemoval::Status::Ok) {
            return std::nullopt;
        }
        // A refusal, or a Trash on another file system, is final: an
        // administrator could not do better, so nobody is asked.
        if (own.status != SafeRemoval::Status::Failed || own.error == EXDEV) {
            m_context.trash->release(*name);
            return own.error == EXDEV ? s_otherFileSystem : text(own.reason);
        }
        // The application writes the .trashinfo; the helper only moves, into
        // the account's own Trash: with another one here, the item and its
        // info would end up in two Trashes.
        const std::optional<std::string> accountHome
            = m_context.adminRunner ? m_context.adminRunner->accountHome() : std::nullopt;
        // Compares the Trash in use with the one the helper would move into, rooted at the
        // runner's account home, or at the given home when there is none.
        if (SafeRemoval::cleaned(m_trashFiles)
            != SafeRemoval::accountTrashFiles(accountHome.value_or(m_home))) {
            m_context.trash->release(*name);
            return s_otherTrash;
        }
        // Same retry scheme for the helper, which reports a taken name as DestinationExists.
        for (int attempt = 0; name && attempt < s_moveAttempts; ++attempt) {
            const AdminRunner::Result admin = runAdmin({ "move", path, name->name });
            switch (admin.outcome) {
            case AdminRunner::Outcome::Succeeded:
                m_note = text(admin.reason);
                return std::nullopt;
            case AdminRunner::Outcome::DestinationExists:
                name = renewed(*name, path, error);
                continue;
            case AdminRunner::Outcome::Denied:
                m_context.trash->release(*name);
                // Denial reports why the in-process move failed.
                return text(own.reason);
            case AdminRunner::Outcome::Unavailable:
                m_context.trash->release(*name);
                return s_unavailable;
            case AdminRunner::Outcome::Failed:
                m_context.trash->release(*name);
                return text(admin.reason);
            }
        }
        // Either the four attempts ran out with a name still held, released here, or a renewal
        // failed and error says why.
        if (name) {
            m_context.trash->release(*name);
        }
        return name ? QStringLiteral("No free name was found in the Trash.") : text(error);
    }

    // What the administrator helper said about the last entry it removed.
    QString takeNote() { return std::exchange(m_note, {}); }

private:
    std::optional<Trash::Reservation> renewed(
        const Trash::Reservation &old, const std::string &path, std::string &error)
    {
        // Released first, so a failed renewal holds nothing.
        m_context.trash->release(old);
        return m_context.trash->reserve(path, true, error);
    }

    AdminRunner::Result runAdmin(std::vector<std::string> operation)
    {
        if (!m_context.adminRunner) {
            // No runner is reported the same way as a runner answering Unavailable.
            return { AdminRunner::Outcome::Unavailable, {} };
        }
        // Fixed order: operation, the three roots, then the operands.
        std::vector<std::string> args { operation.front(), QFile::encodeName(m_context.home).toStdString(),
            QFile::encodeName(m_context.systemRoot).toStdString(), m_trashFiles };
        // {"move", path, name} becomes move, home, systemRoot, trashFiles, path, name.
        args.insert(args.end(), operation.begin() + 1, operation.end());
        return m_context.adminRunner->run(args);
    }

    // A reference: the Context must outlive the Remover, as it does inside run.
    const ResidualRemoval::Context &m_context;
    std::string m_trashFiles;
    std::string m_home;
    SafeRemoval m_safe;
    QString m_note;
};

} // namespace

bool ResidualRemoval::isProtected(const Context &context, const AppResidualFile &entry)
{
    // A system application's bundle is protected wherever it lies.
    if (entry.category == ResidualCategory::appBundle && context.isSystemApp) {
        return true;
    }
    // With systemRoot "/" this is "/System/"; with "/mnt/r" it is "/mnt/r/System/". Paths under
    // "/System/" are protected either way.
    const QString rootSystem = (context.systemRoot == QLatin1String("/") ? QString() : context.systemRoot)
        + QStringLiteral("/System/");
    return entry.path.startsWith(QLatin1String("/System/")) || entry.path.startsWith(rootSystem);
}

RemovalResult ResidualRemoval::run(
    const Context &context, DeletionMethod method, const QList<AppResidualFile> &selection)
{
    RemovalResult result;
    // One Remover for the whole selection, so the roots and Trash folder are derived once.
    Remover remover(context);
    for (const AppResidualFile &entry : selection) {
        // lstat, so a dangling link among the findings is still removed.
        if (!existsNoFollow(entry.fileSystemPath())) {
            continue;
        }
        std::optional<QString> failure;
        if (isProtected(context, entry)) {
            failure = QStringLiteral("Items of the system can’t be removed.");
        } else if (method == DeletionMethod::permanent) {
            failure = remover.removePermanently(entry);
        } else {
            failure = remover.moveToTrash(entry);
        }
        if (failure) {
            result.errors.append(entry.displayName + QStringLiteral(": ") + *failure);
            continue;
        }
        // The note is set only on success and cleared when taken, so one entry's remark never
        // reaches the next.
        if (const QString note = remover.takeNote(); !note.isEmpty()) {
            result.notes.append(entry.displayName + QStringLiteral(": ") + note);
        }
        ++result.removedCount;
        // The size recorded by the scan, not measured again.
        result.freedBytes += entry.sizeBytes;
        result.removedPaths.insert(entry.fileSystemPath());
    }
    return result;
}

} // namespace brimlark
