/*
 * Decides what the grid pane shows from an Inputs snapshot: state() picks a full-pane screen,
 * layout() picks the scrolling content, and identityKey() builds a text that changes with the
 * section, the selected folder's record, the category or the sort option. All functions are static
 * and keep no state.
 */
#include "grid/GridPane.h"

#include <QMetaEnum>
#include <QStringList>

namespace brimlark {

namespace {

bool isKind(const std::optional<SidebarSelection> &selection, SidebarSelection::Kind kind)
{
    // No selection never matches any kind.
    return selection && selection->is(kind);
}

// Texts that cannot run into each other: every part is length-prefixed.
QString part(const QString &text)
{
    // Example: "ab" becomes "2:ab", so "a"+"bc" ("1:a2:bc") and "ab"+"c" ("2:ab1:c") stay
    // distinct.
    return QString::number(text.size()) + u':' + text;
}

} // namespace

bool GridPane::isLoading(const Inputs &in)
{
    return in.isScanning && in.catalogEmpty;
}

GridPane::State GridPane::state(const Inputs &in)
{
    // Tested first, so even a hidden selection shows loading during the first scan of an empty
    // catalog.
    if (isLoading(in)) {
        return State::loading;
    }
    // A hidden selection with a password set and its content shown falls through to content.
    if (isKind(in.selection, SidebarSelection::Kind::hidden)) {
        if (!in.isSecurityPasswordSet) {
            return State::setupHiddenLock;
        }
        if (!in.hiddenContentShown) {
            return State::unlockHidden;
        }
    }
    return State::content;
}

GridPane::Layout GridPane::layout(const Inputs &in)
{
    // Any search query turns the category-sorted all-apps view into plain tiles.
    if (isKind(in.selection, SidebarSelection::Kind::allApps) && in.sortOption == AppSortOption::category
        && in.searchQuery.isEmpty()) {
        return Layout::unifiedGrid;
    }
    if (isKind(in.selection, SidebarSelection::Kind::hidden)) {
        return Layout::hiddenSection;
    }
    // Both conditions are needed: an empty category, or a folder with matches, gets appTiles.
    if (in.filteredAppsEmpty && isKind(in.selection, SidebarSelection::Kind::folder)) {
        return Layout::emptyFolder;
    }
    return Layout::appTiles;
}

bool GridPane::isCategorySelected(const std::optional<SidebarSelection> &selection)
{
    return isKind(selection, SidebarSelection::Kind::folder)
        || isKind(selection, SidebarSelection::Kind::category);
}

bool GridPane::usesTranslucentBackground(
    bool lightAppearance, const std::optional<SidebarSelection> &selection)
{
    return lightAppearance && isCategorySelected(selection);
}

QString GridPane::identityKey(const std::optional<SidebarSelection> &selection, AppSortOption sortOption)
{
    // No selection is keyed as all apps, so both give the same key.
    const SidebarSelection shown = selection.value_or(SidebarSelection(SidebarSelection::Kind::allApps));
    QString key
        = QString::fromLatin1(QMetaEnum::fromType<SidebarSelection::Kind>().valueToKey(int(shown.kind())));
    if (shown.is(SidebarSelection::Kind::folder)) {
        // The whole record: a rename or a change of the members' order held
        // in the selection makes a new key.
        const AppFolder &f = shown.folder();
        key += u'(' + part(f.idText()) + part(f.name) + part(f.appURLs.join(u'\n')) + part(f.icon)
            + part(f.color) + part(QString::number(f.sortOrder))
            + part(f.isPinned ? QStringLiteral("1") : QString()) + u')';
    } else if (shown.is(SidebarSelection::Kind::category)) {
        key += u'(' + part(shown.category()) + u')';
    }
    // Example: a category selection named Games gives "category(5:Games)" followed by a hyphen and
    // the sort option's case name.
    return key + u'-' + AppSortOptions::caseName(sortOption);
}

} // namespace brimlark
