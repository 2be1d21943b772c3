/*
 * Backs the sidebar: the library rows and folder selection, held by the view model, the folder
 * context menu, the add, rename and delete folder sheets, the icon and color popovers, and the
 * workspace switcher with its create, edit and delete actions. Each sheet's state lives in fields
 * changed through assign, so a notify signal goes out only on a real change. Folders come from the
 * catalog by id, and any catalog folder change runs closeVanishedPickers, which closes popovers
 * and sheets whose folder is gone. Both workspace manager signals are passed on as
 * workspacesChanged.
 */
#include "sidebar/SidebarController.h"

#include "state/ViewModelBinding.h"

#include "platform/core/BundleUrl.h"
#include "platform/core/UuidText.h"
#include "sidebar/SidebarFolderTree.h"
#include "state/BrimlarkViewModel.h"

#include <QMetaEnum>

namespace brimlark {

namespace {

// Library keys differ from the "folder:" keys selectedKey makes, so QML can compare one string
// against every row. Example: a kind whose value is 2 gives "library:2".
QString libraryKey(SidebarSelection::Kind kind)
{
    return QStringLiteral("library:") + QString::number(int(kind));
}

} // namespace

SidebarController::SidebarController(QObject *parent)
    : CatalogClient(parent)
{
}

template <typename T>
void SidebarController::assign(T &field, const T &value, void (SidebarController::*changed)())
{
    // Needs operator== on T; callers may call it unconditionally, since equal values emit nothing.
    if (field == value) {
        return;
    }
    field = value;
    (this->*changed)();
}

void SidebarController::viewModelBound()
{
    // The key signal goes out even without a view model, so QML reads the empty key.
    if (viewModel()) {
        connect(
            viewModel(), &BrimlarkViewModel::selectionChanged, this, &SidebarController::selectedKeyChanged);
    }
    emit selectedKeyChanged();
}

void SidebarController::catalogBound()
{
    // Any folder change of the newly bound catalog checks the open popovers and sheets.
    followCatalogFolders(catalog(), this, &SidebarController::closeVanishedPickers);
}

QString SidebarController::selectedKey() const
{
    // No view model or no selection gives an empty key, which matches no row.
    if (!viewModel() || !viewModel()->selection()) {
        return {};
    }
    const SidebarSelection &s = *viewModel()->selection();
    // Every kind but folder, category included, gets the library form.
    if (s.is(SidebarSelection::Kind::folder)) {
        return QStringLiteral("folder:") + s.folder().idText();
    }
    return libraryKey(s.kind());
}

QVariantList SidebarController::libraryRows()
{
    struct Entry
    {
        SidebarSelection::Kind kind;
        const char16_t *symbol;
    };
    // Row order is this table's order.
    static const Entry entries[] = {
        { SidebarSelection::Kind::allApps, u"square.grid.2x2" },
        { SidebarSelection::Kind::newlyAdded, u"plus.circle.fill" },
        { SidebarSelection::Kind::recents, u"clock" },
        { SidebarSelection::Kind::favorites, u"star" },
        { SidebarSelection::Kind::hidden, u"eye.slash" },
    };
    QVariantList out;
    for (const auto &e : entries) {
        // Each row is a map QML reads by name: key, kind as int, title and symbol.
        out << QVariantMap { { QStringLiteral("key"), libraryKey(e.kind) },
            { QStringLiteral("kind"), int(e.kind) },
            { QStringLiteral("title"), SidebarSelection(e.kind).title() },
            { QStringLiteral("symbol"), QString::fromUtf16(e.symbol) } };
    }
    return out;
}

void SidebarController::selectLibrary(int kind)
{
    const QMetaEnum meta = QMetaEnum::fromType<SidebarSelection::Kind>();
    // valueToKey returns null for an int outside the enum, so unknown kinds are ignored.
    if (!viewModel() || !meta.valueToKey(kind)) {
        return;
    }
    const auto k = SidebarSelection::Kind(kind);
    // Folder and category selections need more than a kind, so they cannot be made from here.
    if (k == SidebarSelection::Kind::folder || k == SidebarSelection::Kind::category) {
        return;
    }
    viewModel()->setSelection(SidebarSelection(k));
}

void SidebarController::selectFolder(const QString &folderID)
{
    // An id that names no folder, or a missing view model, leaves the selection as it is.
    if (const auto folder = folderOf(folderID); folder && viewModel()) {
        viewModel()->setSelection(SidebarSelection::ofFolder(*folder));
    }
}

QList<MenuEntry> SidebarController::menuEntries(const QString &folderID) const
{
    const auto folder = folderOf(folderID);
    return folder ? menuEntriesOf(*folder) : QList<MenuEntry>();
}

QList<MenuEntry> SidebarController::menuEntriesOf(const AppFolder &folder)
{
    // A folder without an id gets no menu.
    if (folder.id.isNull()) {
        return {};
    }
    MenuEntry deleteEntry = MenuEntry::of(FolderAction::deleteFolder, tr("Delete"));
    deleteEntry.destructive = true;
    // The pin entry's label follows the folder's current pin state.
    return {
        MenuEntry::of(FolderAction::pin, folder.isPinned ? tr("Unpin Folder") : tr("Pin Folder")),
        MenuEntry::of(FolderAction::rename, tr("Rename")),
        MenuEntry::of(FolderAction::changeColor, tr("Change Color...")),
        MenuEntry::of(FolderAction::changeIcon, tr("Change Icon...")),
        MenuEntry::divider(),
        deleteEntry,
    };
}

void SidebarController::triggerMenu(FolderAction action, const QString &folderID)
{
    const auto found = folderOf(folderID);
    if (!found) {
        return;
    }
    const AppFolder &folder = *found;
    switch (action) {
    case FolderAction::pin:
        catalog()->togglePinFolder(folder);
        break;
    case FolderAction::rename:
        // The id is set and announced first, then the sheet's fields are filled, and the sheet is
        // shown last. The icon is not copied here; renameSheetAppeared does that.
        m_folderToRename = folder.id;
        emit folderToRenameChanged();
        assign(m_renameFolderName, folder.name, &SidebarController::renameFolderNameChanged);
        assign(m_selectedFolderColor, folder.color, &SidebarController::selectedFolderColorChanged);
        assign(m_showingRenameFolder, true, &SidebarController::showingRenameFolderChanged);
        break;
    case FolderAction::changeColor:
        setFolderForColorPopover(folder.id);
        break;
    case FolderAction::changeIcon:
        setFolderForIconPopover(folder.id);
        break;
    case FolderAction::deleteFolder:
        // Deleting only asks for confirmation here; confirmDelete does the deleting.
        m_folderToDelete = folder.id;
        emit folderToDeleteChanged();
        assign(m_showingDeleteConfirmation, true, &SidebarController::showingDeleteConfirmationChanged);
        break;
    }
}

void SidebarController::moveRoot(int fromRoot, int toRoot, int rootCount)
{
    if (!catalog()) {
        return;
    }
    // The catalog is reordered only when rootMove yields a move; otherwise nothing changes.
    if (const auto move = SidebarFolderTree::rootMove(fromRoot, toRoot, rootCount)) {
        catalog()->reorderFolders(move->source, move->destination);
    }
}

// Returns true in every case, whether or not an app was added. The path comes from the dropped
// text first, else from the first URL.
bool SidebarController::handleDrop(const QString &text, const QList<QUrl> &urls, const QString &folderID)
{
    const auto folder = folderOf(folderID);
    if (!folder) {
        return true;
    }
    std::optional<QString> path = BundleUrl::localPathOfText(text);
    if (!path && !urls.isEmpty()) {
        path = BundleUrl::localPath(urls.first());
    }
    if (!path) {
        return true;
    }
    // An app matches when its id equals the dropped local path; the first match is added and the
    // scan stops.
    for (const auto &app : catalog()->apps()) {
        if (app.id() == *path) {
            catalog()->addAppToFolder(app, *folder);
            break;
        }
    }
    return true;
}

void SidebarController::confirmDelete()
{
    // Even when the folder is already gone, the pending id is cleared and the confirmation hides.
    if (m_folderToDelete && viewModel()) {
        if (const auto folder = folderOf(*m_folderToDelete)) {
            viewModel()->deleteFolder(*folder);
        }
        m_folderToDelete.reset();
        emit folderToDeleteChanged();
    }
    assign(m_showingDeleteConfirmation, false, &SidebarController::showingDeleteConfirmationChanged);
}

QString SidebarController::deleteMessage() const
{
    // Empty while no deletion is pending.
    if (!m_folderToDelete) {
        return {};
    }
    return tr("Are you sure you want to delete '") + folderToDelete().name
        + tr("'? This action cannot be undone.");
}

void SidebarController::newFolder()
{
    assign(m_showingAddFolder, true, &SidebarController::showingAddFolderChanged);
}

bool SidebarController::createFolder()
{
    // An empty name refuses and leaves the sheet open.
    if (m_newFolderName.isEmpty() || !catalog()) {
        return false;
    }
    catalog()->createFolder(m_newFolderName, m_selectedFolderIcon, m_selectedFolderColor);
    // Resets the sheet's fields to the defaults for the next folder.
    cancelCreateFolder();
    return true;
}

void SidebarController::cancelCreateFolder()
{
    assign(m_showingAddFolder, false, &SidebarController::showingAddFolderChanged);
    assign(m_newFolderName, QString(), &SidebarController::newFolderNameChanged);
    assign(m_selectedFolderIcon, defaultFolderIcon, &SidebarController::selectedFolderIconChanged);
    assign(m_selectedFolderColor, defaultColor, &SidebarController::selectedFolderColorChanged);
}

void SidebarController::renameSheetAppeared()
{
    // Reads the folder fresh from the catalog when the sheet shows, icon included; nothing happens
    // when no rename is pending or the folder is gone.
    const auto folder = m_folderToRename ? folderOf(*m_folderToRename) : std::nullopt;
    if (!folder) {
        return;
    }
    assign(m_renameFolderName, folder->name, &SidebarController::renameFolderNameChanged);
    assign(m_selectedFolderColor, folder->color, &SidebarController::selectedFolderColorChanged);
    assign(m_selectedFolderIcon, folder->icon, &SidebarController::selectedFolderIconChanged);
}

bool SidebarController::saveRenameFolder()
{
    // Saves by id, with the icon and color fields the add sheet also uses; an empty name refuses.
    if (!m_folderToRename || m_renameFolderName.isEmpty() || !catalog()) {
        return false;
    }
    catalog()->updateFolder(
        *m_folderToRename, m_renameFolderName, m_selectedFolderIcon, m_selectedFolderColor);
    cancelRenameFolder();
    return true;
}

void SidebarController::cancelRenameFolder()
{
    assign(m_showingRenameFolder, false, &SidebarController::showingRenameFolderChanged);
    assign(m_renameFolderName, QString(), &SidebarController::renameFolderNameChanged);
    if (m_folderToRename) {
        m_folderToRename.reset();
        emit folderToRenameChanged();
    }
}

void SidebarController::setFolderForIconPopover(const std::optional<QUuid> &id)
{
    // The same folder again keeps it open.
    if (m_folderForIconPopover == id) {
        return;
    }
    m_folderForIconPopover = id;
    emit folderForIconPopoverChanged();
}

void SidebarController::setFolderForColorPopover(const std::optional<QUuid> &id)
{
    // Same rule as the icon popover: the same folder again emits nothing.
    if (m_folderForColorPopover == id) {
        return;
    }
    m_folderForColorPopover = id;
    emit folderForColorPopoverChanged();
}

void SidebarController::closeVanishedPickers()
{
    if (!catalog()) {
        return;
    }
    QSet<QUuid> shown;
    // Popovers are checked against the folders the tree shows, so a folder leaving the tree closes
    // its popover.
    for (const auto &row : SidebarFolderTree::flatten(*catalog())) {
        shown.insert(row.folder.id);
    }
    if (m_folderForIconPopover && !shown.contains(*m_folderForIconPopover)) {
        closeIconPopover();
    }
    if (m_folderForColorPopover && !shown.contains(*m_folderForColorPopover)) {
        closeColorPopover();
    }
    // Checked against every folder of the workspace: hiding a folder keeps
    // its sheet, a switch to another workspace does not. A folder still
    // there may have been renamed: the sheet and the confirmation read it
    // again.
    if (m_folderToRename) {
        if (!folderOf(*m_folderToRename)) {
            cancelRenameFolder();
        } else {
            emit folderToRenameChanged();
        }
    }
    if (m_folderToDelete) {
        const bool gone = !folderOf(*m_folderToDelete);
        if (gone) {
            m_folderToDelete.reset();
        }
        // Emitted even when the folder is still there, so the confirmation reads a new name.
        emit folderToDeleteChanged();
        if (gone) {
            assign(m_showingDeleteConfirmation, false, &SidebarController::showingDeleteConfirmationChanged);
        }
    }
}

// ---- workspace switcher and sheets

Workspace SidebarController::shownWorkspace(const QList<Workspace> &workspaces, const QUuid &activeID)
{
    // Example: an active id not in the list gives the first workspace; an empty list gives a
    // "Default" placeholder with a new id on each call.
    for (const auto &w : workspaces) {
        if (w.id == activeID) {
            return w;
        }
    }
    if (!workspaces.isEmpty()) {
        return workspaces.first();
    }
    return Workspace { QUuid::createUuid(), QStringLiteral("Default"), defaultWorkspaceIcon, defaultColor };
}

void SidebarController::setWorkspaceManager(WorkspaceManager *manager)
{
    if (m_workspaceManager == manager) {
        return;
    }
    if (m_workspaceManager) {
        // Drops every connection from the old manager to this controller.
        disconnect(m_workspaceManager, nullptr, this, nullptr);
    }
    m_workspaceManager = manager;
    if (m_workspaceManager) {
        // Both signals feed workspacesChanged, so every property notified by it refreshes on a
        // list change or a switch.
        connect(m_workspaceManager, &WorkspaceManager::workspacesChanged, this,
            &SidebarController::workspacesChanged);
        connect(m_workspaceManager, &WorkspaceManager::activeWorkspaceIDChanged, this,
            &SidebarController::workspacesChanged);
    }
    emit workspaceManagerChanged();
    emit workspacesChanged();
}

Workspace SidebarController::activeWorkspace() const
{
    if (!m_workspaceManager) {
        // Without a manager, the placeholder workspace.
        return shownWorkspace({}, {});
    }
    return shownWorkspace(m_workspaceManager->workspaces(), m_workspaceManager->activeWorkspaceID());
}

QList<Workspace> SidebarController::workspaceRows() const
{
    return m_workspaceManager ? m_workspaceManager->workspaces() : QList<Workspace> {};
}

QList<Workspace> SidebarController::manageEntries() const
{
    // Fewer than two workspaces leaves nothing to manage.
    if (!m_workspaceManager || m_workspaceManager->workspaces().size() < 2) {
        return {};
    }
    return m_workspaceManager->workspaces();
}

bool SidebarController::isActive(const Workspace &workspace) const
{
    return m_workspaceManager && workspace.id == m_workspaceManager->activeWorkspaceID();
}

std::optional<Workspace> SidebarController::listedWorkspace(const QString &id) const
{
    // Text that does not parse as an id, or a missing manager, finds nothing.
    const auto uuid = UuidText::parse(id);
    if (!m_workspaceManager || !uuid) {
        return std::nullopt;
    }
    for (const auto &w : m_workspaceManager->workspaces()) {
        if (w.id == *uuid) {
            return w;
        }
    }
    return std::nullopt;
}

void SidebarController::selectAllApps()
{
    if (viewModel()) {
        viewModel()->setSelection(SidebarSelection(SidebarSelection::Kind::allApps));
    }
}

void SidebarController::chooseWorkspace(const QString &id)
{
    // Choosing the active workspace again switches again: the stores reload.
    if (const auto w = listedWorkspace(id)) {
        // A workspace found by listedWorkspace means a manager is set.
        m_workspaceManager->setActiveWorkspaceID(w->id);
        selectAllApps();
    }
}

void SidebarController::beginCreateWorkspace()
{
    // The fields are reset before the sheet is shown.
    assign(m_newWorkspaceName, QString(), &SidebarController::newWorkspaceNameChanged);
    assign(m_selectedWorkspaceIcon, defaultWorkspaceIcon, &SidebarController::selectedWorkspaceIconChanged);
    assign(m_selectedWorkspaceColor, defaultColor, &SidebarController::selectedWorkspaceColorChanged);
    assign(m_showingAddWorkspace, true, &SidebarController::showingAddWorkspaceChanged);
}

bool SidebarController::createWorkspace()
{
    if (m_newWorkspaceName.isEmpty() || !m_workspaceManager) {
        return false;
    }
    m_workspaceManager->createWorkspace(
        m_newWorkspaceName, m_selectedWorkspaceIcon, m_selectedWorkspaceColor);
    // The new workspace is active at once; a folder of the previous one must
    // not stay selected.
    selectAllApps();
    // The sheet closes only after a successful create.
    assign(m_showingAddWorkspace, false, &SidebarController::showingAddWorkspaceChanged);
    return true;
}

void SidebarController::cancelCreateWorkspace()
{
    assign(m_showingAddWorkspace, false, &SidebarController::showingAddWorkspaceChanged);
}

void SidebarController::beginEditWorkspace(const QString &id)
{
    const auto w = listedWorkspace(id);
    if (!w) {
        return;
    }
    // Keeps the workspace as it was when editing began; saving updates that one.
    m_workspaceToEdit = w;
    emit workspaceToEditChanged();
    assign(m_editWorkspaceName, w->name, &SidebarController::editWorkspaceNameChanged);
    assign(m_editWorkspaceIcon, w->icon, &SidebarController::editWorkspaceIconChanged);
    assign(m_editWorkspaceColor, w->color, &SidebarController::editWorkspaceColorChanged);
    assign(m_showingEditWorkspace, true, &SidebarController::showingEditWorkspaceChanged);
}

bool SidebarController::saveEditWorkspace()
{
    // An empty name refuses and leaves the sheet open.
    if (!m_workspaceToEdit || m_editWorkspaceName.isEmpty() || !m_workspaceManager) {
        return false;
    }
    m_workspaceManager->updateWorkspace(
        *m_workspaceToEdit, m_editWorkspaceName, m_editWorkspaceIcon, m_editWorkspaceColor);
    cancelEditWorkspace();
    return true;
}

void SidebarController::cancelEditWorkspace()
{
    assign(m_showingEditWorkspace, false, &SidebarController::showingEditWorkspaceChanged);
    if (m_workspaceToEdit) {
        m_workspaceToEdit.reset();
        emit workspaceToEditChanged();
    }
}

void SidebarController::deleteWorkspace(const QString &id)
{
    // The active workspace is never deleted from the switcher.
    const auto w = listedWorkspace(id);
    // A workspace found by listedWorkspace means a manager is set.
    if (w && w->id != m_workspaceManager->activeWorkspaceID()) {
        m_workspaceManager->deleteWorkspace(*w);
    }
}

} // namespace brimlark
