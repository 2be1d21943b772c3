/*
 * Builds the hidden section's folder cards from the view model's hidden folders and the catalog's
 * members of each folder. The cards are rebuilt whenever the bound view model changes and when a
 * catalog binds. The lock is only held, and receives the disable and lock calls passed on from the
 * view.
 */
#include "grid/HiddenSectionController.h"

#include "state/ViewModelBinding.h"

namespace brimlark {

HiddenSectionController::HiddenSectionController(QObject *parent)
    : CatalogClient(parent)
{
}

void HiddenSectionController::viewModelBound()
{
    if (viewModel()) {
        // Each change of this view model rebuilds the cards; the direct refresh below covers the
        // state at binding time, including having no view model.
        connect(viewModel(), &BrimlarkViewModel::changed, this, &HiddenSectionController::refresh);
    }
    refresh();
}

void HiddenSectionController::refresh()
{
    QList<UnifiedGridCardModel::Card> cards;
    for (const auto &folder : hiddenFolders()) {
        UnifiedGridCardModel::Card card;
        card.item = GridItemIdentifier::folder(folder.id);
        card.present = true;
        card.title = folder.name;
        card.folder = folder;
        // Without a catalog a hidden folder still gets a card, with no applications in it.
        card.apps = catalog() ? catalog()->getAppsInFolder(folder) : QList<AppItem>();
        cards << card;
    }
    m_folderCards.setCards(cards);
    emit contentChanged();
}

void HiddenSectionController::setHiddenItemsLock(HiddenItemsLock *lock)
{
    if (rebindHandedObject(*this, m_lock, lock)) {
        emit hiddenItemsLockChanged();
    }
}

QList<AppFolder> HiddenSectionController::hiddenFolders() const
{
    return viewModel() ? viewModel()->hiddenFolders() : QList<AppFolder>();
}

bool HiddenSectionController::showsHiddenApps() const
{
    return viewModel() && !viewModel()->filteredApps().isEmpty();
}

bool HiddenSectionController::showsEmptyState() const
{
    return !showsHiddenApps() && hiddenFolders().isEmpty();
}

void HiddenSectionController::disablePasswordLock()
{
    if (m_lock) {
        // The completion's outcome is not used here.
        m_lock->disableSecurityWithTouchID([](bool, std::optional<QString>) {});
    }
}

void HiddenSectionController::lock()
{
    if (m_lock) {
        m_lock->lock();
    }
}

} // namespace brimlark
