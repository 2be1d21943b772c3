/*
 * Holds the catalog a controller edits and resolves a folder id, or its UUID text, to that
 * catalog's folder as it is at the moment of the call.
 */
#include "state/CatalogClient.h"

#include "platform/core/UuidText.h"
#include "state/ViewModelBinding.h"

namespace brimlark {

void CatalogClient::setCatalog(AppFinder *catalog)
{
    if (!rebindHandedObject(*this, m_catalog, catalog)) {
        return;
    }
    // Subclasses connect to the new catalog before listeners hear of the change.
    catalogBound();
    emit catalogChanged();
}

std::optional<AppFolder> CatalogClient::folderOf(const QUuid &id) const
{
    if (!m_catalog || id.isNull()) {
        return std::nullopt;
    }
    return m_catalog->folder(id);
}

std::optional<AppFolder> CatalogClient::folderOf(const QString &idText) const
{
    const auto id = UuidText::parse(idText);
    return id ? folderOf(*id) : std::nullopt;
}

} // namespace brimlark
