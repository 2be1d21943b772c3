/*
 * Backs one card in the category grid, which stands for either a category of applications or a
 * folder. The title and help text read the folder's current name from the catalog and fall back to
 * the card's own copy. A single click on a folder's title waits one double-click interval on the
 * view model's scheduler before asking to expand, so that a second tap can turn it into a rename
 * instead. Any other click asks to expand at once. Menu actions, the Add Apps picker, URL drops
 * and folder creation from a category all go through the view model or the catalog.
 */
#include "grid/CategoryCardController.h"

#include "grid/GridDropRules.h"
#include "platform/core/UuidText.h"
#include "platform/gui/AppIconImageProvider.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace brimlark {

CategoryCardController::CategoryCardController(QObject *parent)
    : CatalogClient(parent)
{
    // The interval starts from the platform's double-click setting when style hints are available,
    // and QML may overwrite it later.
    if (const auto *hints = QGuiApplication::styleHints()) {
        m_doubleClickInterval = hints->mouseDoubleClickInterval();
    }
}

CategoryCardController::~CategoryCardController()
{
    cancelPendingExpand();
}

void CategoryCardController::viewModelBound()
{
    if (viewModel()) {
        // A folder renamed elsewhere, or in place, renames its card.
        connect(viewModel(), &BrimlarkViewModel::foldersChanged, this, [this] {
            // Only a folder card's title depends on folder data, so a category card ignores this
            // signal.
            if (m_folder) {
                emit cardChanged();
            }
        });
    }
    emit cardChanged();
}

void CategoryCardController::setCategoryName(const QString &name)
{
    if (m_categoryName != name) {
        m_categoryName = name;
        emit cardChanged();
    }
}

void CategoryCardController::setFolder(const std::optional<AppFolder> &folder)
{
    m_folder = folder;
    emit cardChanged();
}

void CategoryCardController::setFolderValue(const AppFolder &folder)
{
    setFolder(folder.isNull() ? std::nullopt : std::optional(folder));
}

void CategoryCardController::setApps(const QList<AppItem> &apps)
{
    m_apps = apps;
    emit cardChanged();
}

std::optional<AppFolder> CategoryCardController::currentFolder() const
{
    if (!m_folder) {
        return std::nullopt;
    }
    // The card's copy is as old as the grid's last rebuild; the catalog
    // holds what the folder is called now.
    if (catalog()) {
        // A folder missing from the catalog falls back to the card's stored copy rather than to
        // nothing.
        if (auto current = catalog()->folder(m_folder->id)) {
            return current;
        }
    }
    return m_folder;
}

QString CategoryCardController::title() const
{
    const auto folder = currentFolder();
    return folder ? folder->name : m_categoryName;
}

QString CategoryCardController::helpText() const
{
    if (const auto folder = currentFolder()) {
        return QStringLiteral("Folder: ") + folder->name;
    }
    return QStringLiteral("Click to see all %1 apps in %2").arg(m_apps.size()).arg(m_categoryName);
}

void CategoryCardController::setEditedName(const QString &name)
{
    if (m_editedName != name) {
        m_editedName = name;
        emit editedNameChanged();
    }
}

void CategoryCardController::setEditing(bool editing)
{
    if (m_isEditingName != editing) {
        m_isEditingName = editing;
        emit isEditingNameChanged();
    }
}

void CategoryCardController::setDoubleClickInterval(int msecs)
{
    if (m_doubleClickInterval != msecs) {
        m_doubleClickInterval = msecs;
        emit doubleClickIntervalChanged();
    }
}

QUrl CategoryCardController::iconSource(const AppItem &app)
{
    return app.id().isEmpty() ? QUrl() : AppIconImageProvider::urlForPath(app.id(), app.iconStamp());
}

void CategoryCardController::cancelPendingExpand()
{
    if (m_pendingExpand && m_pendingExpand->first) {
        m_pendingExpand->first->scheduler().cancel(m_pendingExpand->second);
    }
    m_pendingExpand.reset();
}

void CategoryCardController::cardClicked()
{
    cancelPendingExpand();
    emit expandRequested();
}

void CategoryCardController::titleClicked(int tapCount)
{
    // Only a folder's title can be double clicked; a category's title is
    // like the rest of the card.
    if (!m_folder) {
        cardClicked();
        return;
    }
    // A tapCount of 2 or more is a double click: the expand pending from the first tap is
    // cancelled and renaming starts.
    if (tapCount >= 2) {
        cancelPendingExpand();
        renameStart();
        return;
    }
    cancelPendingExpand();
    if (!viewModel()) {
        emit expandRequested();
        return;
    }
    QPointer<CategoryCardController> self(this);
    // The view model is stored with the task id, so the cancel goes to the same scheduler even if
    // the card is later bound elsewhere. Example: with a 400 ms interval, a second tap at 250 ms
    // arrives as tapCount 2, cancels the expand and opens the rename field.
    m_pendingExpand = std::make_pair(viewModel(),
        viewModel()->scheduler().schedule(std::chrono::milliseconds(m_doubleClickInterval), [self] {
            if (self) {
                self->m_pendingExpand.reset();
                emit self->expandRequested();
            }
        }));
}

void CategoryCardController::renameStart()
{
    if (!m_folder) {
        return;
    }
    // Because m_folder is set, currentFolder is never empty here. It gives the latest name, so the
    // field opens with the name that is shown.
    setEditedName(currentFolder()->name);
    setEditing(true);
}

void CategoryCardController::renameCommit()
{
    // The field stays in the card when hidden: a Return that reaches it
    // then renames nothing.
    if (!m_isEditingName) {
        return;
    }
    // An empty edited name leaves the folder unchanged but still ends editing.
    if (m_folder && catalog() && !m_editedName.isEmpty()) {
        catalog()->renameFolder(*m_folder, m_editedName);
    }
    setEditing(false);
}

void CategoryCardController::addApps()
{
    const auto folder = currentFolder();
    if (!folder || !viewModel()) {
        return;
    }
    viewModel()->setFolderForPicker(*folder);
    viewModel()->setShowingAppPicker(true);
}

bool CategoryCardController::dropUrls(const QList<QUrl> &urls, const QString &text)
{
    if (!m_folder || !viewModel() || !catalog()) {
        return false;
    }
    // GridDropRules decides from the dropped text and URLs which catalog application, if any, is
    // meant. No match rejects the drop.
    const auto app = GridDropRules::appForFolderDrop(catalog()->apps(), text, urls);
    if (!app) {
        return false;
    }
    // The drop is answered first; the folder changes on the next turn.
    QPointer<AppFinder> finder(catalog());
    const AppItem dropped = *app;
    const AppFolder folder = *m_folder;
    // The task captures copies of the application and the folder, and holds the catalog through a
    // QPointer. The zero-delay task therefore never touches this card, which may be gone by the
    // time it runs.
    viewModel()->scheduler().schedule(std::chrono::milliseconds(0), [finder, dropped, folder] {
        if (finder) {
            finder->addAppToFolder(dropped, folder);
        }
    });
    return true;
}

QList<MenuEntry> CategoryCardController::menu() const
{
    if (!viewModel() || !catalog()) {
        return {};
    }
    return CategoryCardMenu::entries(
        viewModel()->selection(), m_folder, catalog()->folders(), catalog()->hiddenFolderIDs());
}

void CategoryCardController::perform(CategoryCardMenu::Action action, const QString &folderID)
{
    // Folder id text that does not parse becomes a null QUuid.
    perform(action, UuidText::parse(folderID).value_or(QUuid()));
}

void CategoryCardController::perform(CategoryCardMenu::Action action, const QUuid &folderID)
{
    if (!viewModel()) {
        return;
    }
    using Action = CategoryCardMenu::Action;
    switch (action) {
    case Action::none:
        break;
    case Action::renameFolder:
        renameStart();
        break;
    case Action::deleteFolder:
        if (m_folder) {
            viewModel()->deleteFolder(*m_folder);
        }
        break;
    case Action::hideFolderGlobally:
        if (m_folder) {
            viewModel()->hideFolderGlobally(*m_folder);
        }
        break;
    case Action::unhideFolderGlobally:
        if (m_folder && catalog()) {
            catalog()->unhideFolder(*m_folder);
        }
        break;
    case Action::addApps:
        addApps();
        break;
    case Action::createFolderFromCategory:
        createFolderFromCategory();
        break;
    case Action::addAllToFolder:
        addAllToFolder(folderID);
        break;
    }
}

QUuid CategoryCardController::createFolderFromCategory()
{
    // Only a category card can become a folder; a folder card, or a card with no catalog, returns
    // a null id.
    if (!catalog() || m_folder) {
        return {};
    }
    const QUuid id
        = catalog()->createFolder(m_categoryName, QStringLiteral("folder"), QStringLiteral("#007AFF"));
    // The new folder is filled with every application on the card, through the same path as the
    // menu action.
    addAllToFolder(id);
    return id;
}

void CategoryCardController::addAllToFolder(const QUuid &folderID)
{
    // If no folder is found for the id, no application is added.
    const auto folder = folderOf(folderID);
    if (!folder) {
        return;
    }
    // The card's applications may change as the folder fills: keep them.
    const QList<AppItem> apps = m_apps;
    for (const auto &app : apps) {
        // Each application is added on its own, in the card's order.
        catalog()->addAppToFolder(app, *folder);
    }
}

} // namespace brimlark
