/*
 * Makes the selections that carry a payload and gives their title, equality and hash. A folder
 * selection is identified only by its folder's id and a category selection by its name; the hash
 * mixes the same fields that equality compares, so equal selections always hash alike, as QHash
 * and QSet keys need.
 */
#include "state/SidebarSelection.h"

namespace brimlark {

SidebarSelection SidebarSelection::ofFolder(const AppFolder &folder)
{
    SidebarSelection s(Kind::folder);
    s.m_folder = folder;
    return s;
}

SidebarSelection SidebarSelection::ofCategory(const QString &name)
{
    SidebarSelection s(Kind::category);
    s.m_category = name;
    return s;
}

// A category's title is its own name, so an empty name gives an empty title.
QString SidebarSelection::title() const
{
    switch (m_kind) {
    case Kind::allApps:
        return QStringLiteral("All Apps");
    case Kind::recents:
        return QStringLiteral("Recent Apps");
    case Kind::favorites:
        return QStringLiteral("Favorites");
    case Kind::folder:
        return {};
    case Kind::newlyAdded:
        return QStringLiteral("Newly Added");
    case Kind::category:
        return m_category;
    case Kind::hidden:
        return QStringLiteral("Hidden Apps");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Kinds without a payload compare by kind alone, so a folder or name left over in them is ignored.
bool SidebarSelection::operator==(const SidebarSelection &other) const
{
    if (m_kind != other.m_kind) {
        return false;
    }
    switch (m_kind) {
    case Kind::folder:
        return m_folder.id == other.m_folder.id;
    case Kind::category:
        return m_category == other.m_category;
    default:
        return true;
    }
}

// The kind is mixed in first, so a folder and a category selection differ in hash even over equal
// payload hashes; two folder selections with the same id but different names hash alike, matching
// operator==.
size_t qHash(const SidebarSelection &selection, size_t seed)
{
    seed = ::qHash(static_cast<int>(selection.kind()), seed);
    switch (selection.kind()) {
    case SidebarSelection::Kind::folder:
        return ::qHash(selection.folder().id, seed);
    case SidebarSelection::Kind::category:
        return ::qHash(selection.category(), seed);
    default:
        return seed;
    }
}

} // namespace brimlark
