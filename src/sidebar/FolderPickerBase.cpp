/*
 * Holds the catalog and a copy of the folder a picker edits, keeping that copy current: setting
 * the catalog or the folder, or a catalog folder change hooked up through followCatalogFolders,
 * calls reload. reload replaces the copy, and emits folderChanged, only when the catalog's version
 * differs in its details.
 */
#include "sidebar/FolderPickerBase.h"

#include "state/ViewModelBinding.h"

namespace brimlark {

FolderPickerBase::FolderPickerBase(QObject *parent)
    : QObject(parent)
{
}

void FolderPickerBase::setCatalog(AppFinder *catalog)
{
    if (!rebindHandedObject(*this, m_catalog, catalog)) {
        return;
    }
    followCatalogFolders(m_catalog.data(), this, &FolderPickerBase::reload);
    emit catalogChanged();
    reload();
}

void FolderPickerBase::setFolder(const AppFolder &folder)
{
    m_folder = folder;
    emit folderChanged();
    reload();
}

void FolderPickerBase::reload()
{
    if (!m_catalog || m_folder.id.isNull()) {
        return;
    }
    const auto current = m_catalog->folder(m_folder.id);
    if (current && !current->sameDetails(m_folder)) {
        m_folder = *current;
        emit folderChanged();
    }
}

} // namespace brimlark
