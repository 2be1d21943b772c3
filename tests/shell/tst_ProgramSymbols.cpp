/*
 * Collects the symbol names that the program's C++ gives its views and checks that each has a
 * glyph in Symbols. The names come from presets, library rows, desk tools, defaults, icon-picker
 * pairs, residual categories, file icons and category card menus. The two symbolsOf overloads
 * flatten row maps and menu trees into one list before the check.
 */
#include "grid/CategoryCardMenu.h"
#include "model/WorkspaceManager.h"
#include "platform/gui/Symbols.h"
#include "sidebar/FolderIconPicker.h"
#include "sidebar/SidebarController.h"
#include "sidebar/SidebarPresets.h"
#include "uninstaller/ResidualCategory.h"
#include "uninstaller/views/AppUninstallerFlow.h"

#include "ToolsFixture.h"

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

// Reads the "symbol" key of each row's map; a row without that key adds an empty string, which the
// test drops before checking.
QStringList symbolsOf(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows) {
        out << row.toMap().value(u"symbol"_qs).toString();
    }
    return out;
}

// Flattens a menu tree depth first: each entry's own symbol comes before the symbols of its
// children.
QStringList symbolsOf(const QList<MenuEntry> &entries)
{
    QStringList out;
    for (const auto &entry : entries) {
        out << entry.symbol << symbolsOf(entry.children);
    }
    return out;
}

// The symbol names the program's C++ hands its views (pickers, presets,
// rows, menus, file and category icons) all have a glyph; the names the QML
// writes itself are scanned in the views' tests.
TEST(ProgramSymbols, EveryNameTheProgramOffersHasAGlyph)
{
    QStringList offered = SidebarPresets::folderIcons() + SidebarPresets::workspaceIcons()
        + symbolsOf(SidebarController::libraryRows());
    test::ToolsFixture tools;
    for (const DeskToolEntry *tool : tools.deskTools()->entries()) {
        offered << tool->symbol();
    }
    offered << SidebarController::defaultFolderIcon << SidebarController::defaultWorkspaceIcon
            << WorkspaceManager::defaultWorkspace().icon;
    for (const auto &pair : FolderIconPicker::pairs()) {
        offered << QString::fromUtf16(pair.outline) << QString::fromUtf16(pair.filled);
    }
    for (const ResidualCategory category : ResidualCategories::allCases()) {
        offered << ResidualCategories::systemIconName(category);
    }
    // Only "a/b" has '/' as its second character, so only it is passed as a folder; the other
    // names are looked up as files by their extension.
    for (const char *file : { "a/b", "x.plist", "x.log", "x.crash", "x.pem", "x.cer", "x.bin" }) {
        offered << AppUninstallerFlow::iconForFile(QString::fromLatin1(file), file[1] == '/');
    }
    // Menus are built with no selection and with a hidden-kind selection, each with and without a
    // current folder, so four menus contribute their entries.
    const AppFolder folder;
    for (const auto &selection : { std::optional<SidebarSelection>(),
             std::optional(SidebarSelection(SidebarSelection::Kind::hidden)) }) {
        offered << symbolsOf(CategoryCardMenu::entries(selection, folder, { folder }))
                << symbolsOf(CategoryCardMenu::entries(selection, std::nullopt, { folder }));
    }
    // Empty names stand for rows or entries without an icon, and are not glyph names to check.
    offered.removeAll(QString());
    // Guards against the gathering above quietly collecting too little, since a near-empty list
    // would pass the loop below trivially.
    EXPECT_GT(offered.size(), 100);
    for (const QString &name : offered) {
        EXPECT_TRUE(Symbols::exists(name)) << name.toStdString();
    }
}

} // namespace
