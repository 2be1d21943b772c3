/*
 * Turns the view model's unified grid items into card rows and reorders those items by drag and
 * drop. refresh builds the cards with cardsFor, drops the ones with nothing behind them and hands
 * the rest to setCards, which resets the model when the item order changes and otherwise emits
 * dataChanged only for the rows that changed. An optional leading row for the Add Folder tile
 * shifts every card row down by one. drop turns the dropped text into a Move and asks the catalog
 * to reorder; setTargeted and drop keep the highlighted target.
 */
#include "grid/UnifiedGridController.h"

#include "platform/core/UuidText.h"

#include <QSet>

namespace brimlark {

bool UnifiedGridCardModel::Card::operator==(const Card &other) const
{
    // The cheap checks come first; equal sizes and both folders being present are what make the
    // field-by-field and per-app checks below valid.
    if (!(item == other.item) || present != other.present || title != other.title
        || folder.has_value() != other.folder.has_value() || apps.size() != other.apps.size()) {
        return false;
    }
    if (folder
        && (folder->name != other.folder->name || folder->appURLs != other.folder->appURLs
            || folder->icon != other.folder->icon || folder->color != other.folder->color)) {
        return false;
    }
    for (qsizetype i = 0; i < apps.size(); ++i) {
        if (!apps[i].sameDetails(other.apps[i])) {
            return false;
        }
    }
    return true;
}

int UnifiedGridCardModel::rowCount(const QModelIndex &parent) const
{
    // Only the invalid root parent has rows; with the leading tile, three cards give four rows.
    return parent.isValid() ? 0 : int(m_cards.size()) + firstCardRow();
}

int UnifiedGridCardModel::rowOfFolder(const QString &folderID) const
{
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const auto &folder = m_cards[i].folder;
        if (folder && UuidText::format(folder->id) == folderID) {
            // The id is compared in UuidText's text form, so folderID must use that same form; the
            // returned row already counts the leading tile.
            return int(i) + firstCardRow();
        }
    }
    return -1;
}

void UnifiedGridCardModel::setLeadingTile(bool leading)
{
    if (m_leadingTile == leading) {
        return;
    }
    // Adding or removing the tile shifts every card row, so the whole model resets.
    beginResetModel();
    m_leadingTile = leading;
    endResetModel();
    emit leadingTileChanged();
}

QVariant UnifiedGridCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (index.row() < firstCardRow()) {
        // Every role typed as a card's, so a delegate's properties take it.
        switch (role) {
        case AddTileRole:
        case PresentRole:
            return true;
        case IsFolderRole:
        case InsertedRole:
            return false;
        case AppsRole:
            return QVariant::fromValue(QList<AppItem>());
        case FolderRole:
            return QVariant::fromValue(AppFolder());
        default:
            return QString();
        }
    }
    // Card rows sit after the tile: with the tile, row 3 reads card 2.
    const Card &card = m_cards[index.row() - firstCardRow()];
    switch (role) {
    case AddTileRole:
        return false;
    case Qt::DisplayRole:
    case TitleRole:
        return card.title;
    case ItemRole:
        return card.item.stringRepresentation();
    case IsFolderRole:
        return card.item.isFolder();
    case PresentRole:
        return card.present;
    case InsertedRole:
        return m_inserted.contains(card.item.stringRepresentation());
    case FolderRole:
        return QVariant::fromValue(card.folder.value_or(AppFolder()));
    case AppsRole:
        return QVariant::fromValue(card.apps);
    default:
        return {};
    }
}

QHash<int, QByteArray> UnifiedGridCardModel::roleNames() const
{
    return { { ItemRole, "item" }, { IsFolderRole, "isFolder" }, { PresentRole, "present" },
        { TitleRole, "title" }, { FolderRole, "folder" }, { AppsRole, "apps" }, { InsertedRole, "inserted" },
        { AddTileRole, "addTile" } };
}

void UnifiedGridCardModel::setCards(const QList<Card> &cards)
{
    // The order counts as unchanged only when both lists have the same length and the same item at
    // each position; card contents play no part here.
    bool sameItems = cards.size() == m_cards.size();
    for (qsizetype i = 0; sameItems && i < cards.size(); ++i) {
        sameItems = cards[i].item == m_cards[i].item;
    }
    if (!sameItems) {
        QSet<QString> before;
        for (const auto &card : m_cards) {
            before.insert(card.item.stringRepresentation());
        }
        QSet<QString> inserted;
        // On the first fill nothing is marked inserted, and a card that only moved was already in
        // before, so neither gets the entering transition.
        if (!m_cards.isEmpty()) {
            for (const auto &card : cards) {
                if (!before.contains(card.item.stringRepresentation())) {
                    inserted.insert(card.item.stringRepresentation());
                }
            }
        }
        // Any order change, a pure move included, resets the model; the inserted set and the cards
        // are swapped inside the reset so that views rebuilt after it see both new values.
        beginResetModel();
        m_inserted = inserted;
        m_cards = cards;
        endResetModel();
        return;
    }
    // The same cards in the same places: only their contents change, so a
    // card being renamed keeps its field.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // m_inserted keeps the set from the last order change here.
        if (!(cards[i] == m_cards[i])) {
            m_cards[i] = cards[i];
            const QModelIndex row = index(int(i) + firstCardRow());
            emit dataChanged(row, row);
        }
    }
}

UnifiedGridController::UnifiedGridController(QObject *parent)
    : CatalogClient(parent)
{
}

void UnifiedGridController::viewModelBound()
{
    if (viewModel()) {
        connect(viewModel(), &BrimlarkViewModel::changed, this, &UnifiedGridController::refresh);
    }
    refresh();
}

QList<UnifiedGridCardModel::Card> UnifiedGridController::cardsFor(const QList<GridItemIdentifier> &items,
    const AppFinder &catalog, const QHash<QString, QList<AppItem>> &grouped)
{
    const QSet<QString> &hidden = catalog.hiddenAppPaths();
    QList<UnifiedGridCardModel::Card> out;
    out.reserve(items.size());
    for (const auto &item : items) {
        UnifiedGridCardModel::Card card;
        card.item = item;
        // The folder is looked up by id among every catalog folder; an id with no folder leaves
        // the card not present.
        if (item.isFolder()) {
            for (const auto &folder : catalog.folders()) {
                if (folder.id == item.folderId()) {
                    card.present = true;
                    card.title = folder.name;
                    card.folder = folder;
                    card.apps = catalog.getAppsInFolder(folder);
                    // Hidden applications show in the hidden section only,
                    // as the folder's own tiles leave them out.
                    card.apps.removeIf([&hidden](const AppItem &app) { return hidden.contains(app.id()); });
                    break;
                }
            }
        } else {
            // A category card is present only when the grouping has an entry under its name, and
            // it takes that entry's applications as they are.
            const auto it = grouped.constFind(item.categoryName());
            if (it != grouped.cend()) {
                card.present = true;
                card.title = item.categoryName();
                card.apps = it.value();
            }
        }
        out << card;
    }
    return out;
}

void UnifiedGridController::refresh()
{
    // With the view model or catalog gone, the grid empties; if cards were shown, the empty list
    // resets the model.
    if (!viewModel() || !catalog()) {
        m_cards.setCards({});
        return;
    }
    // An item with nothing behind it takes no place in the grid.
    QList<UnifiedGridCardModel::Card> cards
        = cardsFor(viewModel()->unifiedGridItems(), *catalog(), viewModel()->groupedAppsByCategory());
    cards.removeIf([](const UnifiedGridCardModel::Card &card) { return !card.present; });
    m_cards.setCards(cards);
}

std::optional<UnifiedGridController::Move> UnifiedGridController::moveFor(
    const QList<GridItemIdentifier> &items, const QString &droppedText, const GridItemIdentifier &target)
{
    // Several dragged texts arrive as lines; the first one counts.
    const QString first = droppedText.section(u'\n', 0, 0).remove(u'\r');
    const auto dragged = GridItemIdentifier::fromString(first);
    if (!dragged) {
        return std::nullopt;
    }
    const qsizetype from = items.indexOf(*dragged);
    const qsizetype to = items.indexOf(target);
    if (from < 0 || to < 0) {
        return std::nullopt;
    }
    // The destination counts positions before the removal: in [a,b,c,d,e], dropping b (1) on d (3)
    // gives destination 4, and the result [a,c,d,b,e] puts b at index 3; dropping d on b gives
    // destination 1.
    return Move { int(from), int(from < to ? to + 1 : to) };
}

void UnifiedGridController::addFolder()
{
    if (catalog()) {
        catalog()->createFolder(
            QStringLiteral("New app folder"), QStringLiteral("folder"), QStringLiteral("#007AFF"));
    }
}

bool UnifiedGridController::drop(const QString &droppedText, const QString &targetItem)
{
    // The highlight clears first, so a rejected drop also ends it.
    setDropTargetID(QString());
    const auto target = GridItemIdentifier::fromString(targetItem);
    if (!viewModel() || !catalog() || !target) {
        return false;
    }
    const QList<GridItemIdentifier> items = viewModel()->unifiedGridItems();
    const auto move = moveFor(items, droppedText, *target);
    if (!move) {
        return false;
    }
    // The move was worked out against this same items list, which is handed to the catalog along
    // with it, so its indexes refer to that list.
    catalog()->reorderUnifiedItems({ move->from }, move->destination, items);
    return true;
}

void UnifiedGridController::setTargeted(const QString &item, bool targeted)
{
    if (targeted) {
        setDropTargetID(item);
    } else if (m_dropTargetID == item) {
        setDropTargetID(QString());
    }
}

void UnifiedGridController::setDropTargetID(const QString &id)
{
    if (m_dropTargetID != id) {
        m_dropTargetID = id;
        emit dropTargetIDChanged();
    }
}

} // namespace brimlark
