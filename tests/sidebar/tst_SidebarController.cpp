/*
 * Tests the sidebar controller against a fixture's catalog and view model. Each test builds a
 * Sidebar, whose constructor wires the controller to both. The test then drives the controller
 * through drops, folder menu actions, sheets, pickers and the workspace switcher, and reads the
 * results back from the catalog and the view model. Several tests edit the catalog directly while
 * a sheet or confirmation is open, to show that the controller follows the folder as stored rather
 * than its own copy. One test also counts the records written to settings journal files in a
 * temporary directory.
 */
#include "SidebarFixture.h"
#include "sidebar/SidebarController.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace brimlark;
using Action = SidebarController::FolderAction;

namespace {

// Test fixture: a SidebarFixture plus one controller, so every test acts on the same catalog
// (finder), view model and settings that the controller uses.
struct Sidebar : test::SidebarFixture
{
    // The settings pointer goes to the fixture as it is. The edit-save test passes file-backed
    // Defaults so it can count what reaches disk.
    explicit Sidebar(std::shared_ptr<Defaults> settings = nullptr)
        : SidebarFixture(std::move(settings))
    {
        // Set in the constructor, before any test call, so every controller method below already
        // reaches the fixture's view model and catalog.
        controller.setViewModel(&vm());
        controller.setCatalog(&finder);
    }
    // Stored member URL texts of the folder with that name, in folder order, read fresh from the
    // fixture on each call.
    QStringList members(const QString &name) const { return folder(name).appURLs; }
    SidebarController controller;
};

} // namespace

TEST(SidebarController, dropAddsTheNamedInstalledApplicationOnce)
{
    Sidebar s;
    s.publish({ QStringLiteral("Atlas"), QStringLiteral("Notes") });
    s.makeFolder(QStringLiteral("Work"));
    const QString atlas = s.app(QStringLiteral("Atlas")).urlText();
    // Expected members are cumulative: every case drops into the same folder, so each row lists
    // all members after that drop.
    const struct
    {
        QString text;
        QList<QUrl> urls;
        QStringList members;
    } cases[] = {
        { QStringLiteral("just some words"), {}, {} },
        { QStringLiteral("file://elsewhere/Applications/Atlas.app"), {}, {} },
        { QStringLiteral("file:///Applications/Missing.app/"), {}, {} },
        { QStringLiteral(" file:///Applications/Atlas.app "), {}, { atlas } },
        { atlas, {}, { atlas } },
        { {}, { QUrl(QStringLiteral("file://localhost/Applications/Notes.app")) },
            { atlas, s.app(QStringLiteral("Notes")).urlText() } },
    };
    // handleDrop answers true for every row, even those that add nothing: plain words, a file URL
    // with the host 'elsewhere', and an application not in the catalog. Surrounding spaces are
    // trimmed, and the second drop of Atlas still leaves a single entry. A localhost file URL in
    // the list adds Notes after Atlas.
    for (const auto &c : cases) {
        EXPECT_TRUE(s.controller.handleDrop(c.text, c.urls, s.folder(QStringLiteral("Work")).idText()));
        EXPECT_EQ(s.members(QStringLiteral("Work")), c.members) << c.text.toStdString();
    }
    // An empty folder id is also answered with true.
    EXPECT_TRUE(s.controller.handleDrop(atlas, {}, QString()));
}

TEST(SidebarController, menuOffersPinOrUnpinAndRunsEachEntry)
{
    Sidebar s;
    // The row's value, as it was made: the menu reads the catalog's folder.
    const AppFolder row = s.makeFolder(QStringLiteral("Work"));
    // Menu titles in order, with each divider shown as '-'.
    auto titles = [&] {
        QStringList out;
        for (const auto &e : s.controller.menuEntries(row.idText())) {
            out << (e.kind == MenuEntry::Kind::divider ? u"-"_qs : e.title);
        }
        return out;
    };
    // An unpinned folder, so the first entry offers pinning.
    EXPECT_EQ(titles(),
        (QStringList { u"Pin Folder"_qs, u"Rename"_qs, u"Change Color..."_qs, u"Change Icon..."_qs, u"-"_qs,
            u"Delete"_qs }));
    // Pinning writes to the catalog, and the menu, built again on each call, now leads with 'Unpin
    // Folder'.
    s.controller.triggerMenu(Action::pin, row.idText());
    EXPECT_TRUE(s.folder(QStringLiteral("Work")).isPinned);
    EXPECT_EQ(titles().first(), u"Unpin Folder"_qs);
    // Renamed directly in the catalog before the delete is asked for; the message below already
    // uses the new name.
    s.finder.renameFolder(row, QStringLiteral("Play"));

    s.controller.triggerMenu(Action::deleteFolder, row.idText());
    // Delete only asks: the confirmation flag is set and nothing is removed yet.
    EXPECT_TRUE(s.controller.property("showingDeleteConfirmation").toBool());
    EXPECT_EQ(s.controller.deleteMessage(),
        u"Are you sure you want to delete 'Play'? This action cannot be undone."_qs);
    // Renamed while the confirmation is up: it names the folder as it is now.
    QSignalSpy deleting(&s.controller, &SidebarController::folderToDeleteChanged);
    s.finder.renameFolder(row, QStringLiteral("Games"));
    // At least one change signal, so a view bound to folderToDelete redraws with the current name.
    EXPECT_GE(deleting.count(), 1);
    EXPECT_EQ(s.controller.folderToDelete().name, u"Games"_qs);
    EXPECT_EQ(s.controller.deleteMessage(),
        u"Are you sure you want to delete 'Games'? This action cannot be undone."_qs);
    // Selected so that deleting it shows the selection falling back.
    s.controller.selectFolder(row.idText());
    EXPECT_EQ(s.vm().selectionTitle(), u"Games"_qs);
    // Deletes the folder under confirmation. The selection returns to 'library:0' and
    // folderToDelete is cleared to a null id.
    s.controller.confirmDelete();
    EXPECT_TRUE(s.folderNames().isEmpty());
    EXPECT_EQ(s.controller.selectedKey(), u"library:0"_qs);
    EXPECT_TRUE(s.controller.folderToDelete().id.isNull());
    s.controller.confirmDelete(); // nothing set: nothing happens
}

TEST(SidebarController, folderSheetsFollowTheEmptyNameAndResetRules)
{
    Sidebar s;
    // newFolder opens the sheet. With no name typed, createFolder refuses and the sheet stays
    // open.
    s.controller.newFolder();
    EXPECT_FALSE(s.controller.createFolder());
    EXPECT_TRUE(s.controller.property("showingAddFolder").toBool());
    // Three spaces count as a name: it is not trimmed, and the folder is stored under exactly
    // those spaces.
    s.controller.setProperty("newFolderName", QStringLiteral("   "));
    s.controller.setProperty("selectedFolderColor", QStringLiteral("#FF3B30"));
    EXPECT_TRUE(s.controller.createFolder());
    const AppFolder made = s.folder(QStringLiteral("   "));
    // Created with the icon 'folder', the chosen colour and no parent folder.
    EXPECT_EQ(made.icon, u"folder"_qs);
    EXPECT_EQ(made.color, u"#FF3B30"_qs);
    EXPECT_FALSE(made.parentFolderID.has_value());
    // A successful create closes the sheet and puts the colour back to '#007AFF'.
    EXPECT_FALSE(s.controller.property("showingAddFolder").toBool());
    EXPECT_EQ(s.controller.property("selectedFolderColor"), u"#007AFF"_qs);

    // "Rename" copies name and colour; the sheet's appearance adds the icon,
    // and takes the name again from the folder as it is by then.
    s.finder.setFolderIcon(made, QStringLiteral("star"));
    // After the menu, the icon field still reads 'folder' although the stored icon is 'star'.
    s.controller.triggerMenu(Action::rename, s.folder(QStringLiteral("   ")).idText());
    EXPECT_EQ(s.controller.property("selectedFolderIcon"), u"folder"_qs);
    s.finder.renameFolder(made, QStringLiteral("Later"));
    // folderToRename follows the catalog, so a rename made now shows through.
    EXPECT_EQ(s.controller.folderToRename().name, u"Later"_qs);
    // The sheet's appearance loads the stored icon and reloads the name from the folder as it is
    // now.
    s.controller.renameSheetAppeared();
    EXPECT_EQ(s.controller.property("selectedFolderIcon"), u"star"_qs);
    EXPECT_EQ(s.controller.property("renameFolderName"), u"Later"_qs);
    s.controller.setProperty("renameFolderName", QString());
    // An empty name is refused and nothing is saved.
    EXPECT_FALSE(s.controller.saveRenameFolder());
    s.controller.setProperty("renameFolderName", QStringLiteral("Work"));
    s.controller.setProperty("selectedFolderColor", QStringLiteral("#34C759"));
    // Saving writes the name and colour and keeps the stored icon. The rename target is then
    // cleared.
    EXPECT_TRUE(s.controller.saveRenameFolder());
    const AppFolder saved = s.folder(QStringLiteral("Work"));
    EXPECT_EQ(saved.color, u"#34C759"_qs);
    EXPECT_EQ(saved.icon, u"star"_qs);
    EXPECT_TRUE(s.controller.folderToRename().id.isNull());
    // Only "Create Folder" resets the shared icon and colour.
    EXPECT_EQ(s.controller.property("selectedFolderIcon"), u"star"_qs);
}

namespace {

// The records in the settings journals of a folder: a header, then per
// record its payload size, a checksum and the payload.
int journalRecords(const QString &folder)
{
    int records = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder.toStdString())) {
        // Only files whose names contain '.journal-' are read; other files in the folder are
        // skipped.
        if (entry.path().filename().string().find(".journal-") == std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Starts past the 8-byte file header. Each record takes 8 bytes of size and checksum plus
        // its payload, and the loop checks only that those 8 bytes fit. A record with a 20-byte
        // payload at offset 8 puts the next record at offset 36.
        for (std::size_t at = 8; at + 8 <= bytes.size(); ++records) {
            std::uint32_t size = 0;
            // Reads the 4-byte size little-endian, taking byte 3 first: the bytes 0x14, 0, 0, 0
            // give 20.
            for (int i = 3; i >= 0; --i) {
                size = (size << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
            }
            at += 8 + size;
        }
    }
    return records;
}

} // namespace

TEST(SidebarController, editFolderSaveIsOneChangeOneRefilterAndOneRecord)
{
    QTemporaryDir dir;
    // Settings backed by a plist in the temporary directory, so the journal files land where
    // journalRecords can count them.
    Sidebar s(std::make_shared<Defaults>(std::filesystem::path(dir.path().toStdString()) / "standard.plist"));
    // Created directly in the catalog and later looked up by id, since its name changes from round
    // to round.
    const QUuid id = s.finder.createFolder(u"Work"_qs, u"folder"_qs, u"#336699"_qs);

    const struct
    {
        QString name, icon, color;
        int changes;
    } saves[] = {
        { u"Play"_qs, u"star"_qs, u"#34C759"_qs, 1 },
        { u"Play"_qs, u"star"_qs, u"#FF3B30"_qs, 1 },
        { u"Rest"_qs, u"star"_qs, u"#FF3B30"_qs, 1 },
        // Saved as it was: nothing to store or announce.
        { u"Rest"_qs, u"star"_qs, u"#FF3B30"_qs, 0 },
    };
    QSignalSpy changes(&s.vm(), &BrimlarkViewModel::changed);
    QSignalSpy refilters(&s.vm(), &BrimlarkViewModel::refiltered);
    // Each round opens the sheet the way the menu and the sheet's appearance do, then overwrites
    // all three fields and saves once.
    for (const auto &save : saves) {
        s.controller.triggerMenu(Action::rename, s.finder.folder(id)->idText());
        s.controller.renameSheetAppeared();
        s.controller.setProperty("renameFolderName", save.name);
        s.controller.setProperty("selectedFolderIcon", save.icon);
        s.controller.setProperty("selectedFolderColor", save.color);
        // Counted just before the save, so only the save's own writes make up the difference.
        const int recordsBefore = journalRecords(dir.path());
        changes.clear();
        refilters.clear();
        ASSERT_TRUE(s.controller.saveRenameFolder());
        EXPECT_EQ(changes.count(), save.changes) << save.name.toStdString();
        EXPECT_EQ(refilters.count(), save.changes) << save.name.toStdString();
        // One journal record per real change; the last save, unchanged, writes none.
        EXPECT_EQ(journalRecords(dir.path()) - recordsBefore, save.changes) << save.name.toStdString();
        const AppFolder saved = *s.finder.folder(id);
        EXPECT_EQ(saved.name, save.name);
        EXPECT_EQ(saved.icon, save.icon);
        EXPECT_EQ(saved.color, save.color);
    }
    // What was saved is what the next start reads.
    AppFinder again(s.defaults, s.workspaces, s.center);
    // A second catalog over the same settings, workspaces and notification centre reads the saved
    // folder back.
    ASSERT_TRUE(again.folder(id));
    EXPECT_EQ(again.folder(id)->name, u"Rest"_qs);
    EXPECT_EQ(again.folder(id)->color, u"#FF3B30"_qs);
}

TEST(SidebarController, pickerOfAVanishedFolderCloses)
{
    Sidebar s;
    s.makeFolder(QStringLiteral("A"));
    s.makeFolder(QStringLiteral("B"));
    // Opening the icon picker for A after B moves it to A: the picker holds one folder at a time.
    s.controller.triggerMenu(Action::changeIcon, s.folder(QStringLiteral("B")).idText());
    s.controller.triggerMenu(Action::changeIcon, s.folder(QStringLiteral("A")).idText());
    EXPECT_EQ(s.controller.folderForIconPopover().name, u"A"_qs);
    // The colour picker opens for A alongside the icon picker.
    s.controller.triggerMenu(Action::changeColor, s.folder(QStringLiteral("A")).idText());

    QSignalSpy closed(&s.controller, &SidebarController::folderForColorPopoverChanged);
    s.finder.setFolderColor(s.folder(QStringLiteral("A")), QStringLiteral("#123456"));
    EXPECT_EQ(closed.count(), 0); // a field change keeps it open
    // Deleting A through the view model closes both pickers that point at it.
    s.vm().deleteFolder(s.folder(QStringLiteral("A")));
    EXPECT_FALSE(s.controller.showingIconPopover());
    EXPECT_FALSE(s.controller.showingColorPopover());

    s.controller.triggerMenu(Action::changeIcon, s.folder(QStringLiteral("B")).idText());
    // Creating a workspace closes the picker opened for B too.
    s.workspaces.createWorkspace(QStringLiteral("Other"), QStringLiteral("star"), QStringLiteral("#007AFF"));
    EXPECT_FALSE(s.controller.showingIconPopover());
}

namespace {

// Also wires the workspace manager for the switcher tests; Sidebar alone never sets it.
struct Switcher : Sidebar
{
    Switcher() { controller.setWorkspaceManager(&workspaces); }
    // Id text of the first workspace with exactly that name, or an empty string if none has it.
    QString id(const QString &name) const
    {
        for (const auto &w : workspaces.workspaces()) {
            if (w.name == name) {
                return w.idText();
            }
        }
        return {};
    }
    // Name of the workspace the controller shows as active.
    QString activeName() const { return controller.activeWorkspace().name; }
    // "name" for a row, "name*" for the checked one.
    QStringList rows() const
    {
        QStringList out;
        for (const auto &w : controller.workspaceRows()) {
            out << w.name + (controller.isActive(w) ? u"*"_qs : QString());
        }
        return out;
    }
    // "name" for an entry with only "Edit...", "name+Delete" with "Delete" too.
    QStringList manage() const
    {
        QStringList out;
        for (const auto &w : controller.manageEntries()) {
            out << w.name + (controller.isActive(w) ? QString() : u"+Delete"_qs);
        }
        return out;
    }
};

} // namespace

TEST(SidebarController, shownWorkspaceIsTheActiveThenTheFirstThenADisplayOnlyDefault)
{
    const Workspace a { QUuid::createUuid(), u"A"_qs, u"star"_qs, u"#FF3B30"_qs };
    const Workspace b { QUuid::createUuid(), u"B"_qs, u"house.fill"_qs, u"#34C759"_qs };
    // The active id picks its workspace, and an id that names none falls back to the first.
    EXPECT_EQ(SidebarController::shownWorkspace({ a, b }, b.id), b);
    EXPECT_EQ(SidebarController::shownWorkspace({ a, b }, QUuid::createUuid()), a);
    // An empty list gives a default that is only shown: name 'Default', icon 'briefcase.fill',
    // colour '#007AFF', and an id other than the active one passed in.
    const Workspace shown = SidebarController::shownWorkspace({}, a.id);
    EXPECT_EQ(shown.name, u"Default"_qs);
    EXPECT_EQ(shown.icon, u"briefcase.fill"_qs);
    EXPECT_EQ(shown.color, u"#007AFF"_qs);
    EXPECT_NE(shown.id, a.id);
}

TEST(SidebarController, switcherMenuChecksTheActiveAndManagesOnlyFromTwo)
{
    Switcher s;
    // With one workspace, it is listed and checked, and the manage list stays empty until there
    // are two.
    EXPECT_EQ(s.rows(), QStringList { u"Default*"_qs });
    EXPECT_TRUE(s.manage().isEmpty());
    // Creating makes the new workspace active: B is checked, and only the inactive Default offers
    // Delete.
    s.workspaces.createWorkspace(u"B"_qs, u"star"_qs, u"#FF3B30"_qs);
    EXPECT_EQ(s.rows(), (QStringList { u"Default"_qs, u"B*"_qs }));
    EXPECT_EQ(s.manage(), (QStringList { u"Default+Delete"_qs, u"B"_qs }));
    EXPECT_EQ(s.activeName(), u"B"_qs);

    // The active workspace is never deleted from the switcher.
    s.controller.deleteWorkspace(s.id(u"B"_qs));
    EXPECT_EQ(s.workspaceNames(), (QStringList { u"Default"_qs, u"B"_qs }));
    s.controller.deleteWorkspace(s.id(u"Default"_qs));
    EXPECT_EQ(s.workspaceNames(), QStringList { u"B"_qs });
    // Back to one workspace, so there is nothing to manage.
    EXPECT_TRUE(s.manage().isEmpty());

    // An active id naming no workspace: the first is shown, none checked.
    s.workspaces.setActiveWorkspaceID(QUuid::createUuid());
    EXPECT_EQ(s.activeName(), u"B"_qs);
    EXPECT_EQ(s.rows(), QStringList { u"B"_qs });
}

TEST(SidebarController, choosingAWorkspaceActivatesItAndSelectsAllApps)
{
    Switcher s;
    s.workspaces.createWorkspace(u"B"_qs, u"star"_qs, u"#FF3B30"_qs);
    // Default is made active first so that the folder Work belongs to it.
    s.controller.chooseWorkspace(s.id(u"Default"_qs));
    s.makeFolder(u"Work"_qs);
    s.controller.selectFolder(s.folder(u"Work"_qs).idText());
    QSignalSpy switched(&s.workspaces, &WorkspaceManager::activeWorkspaceIDChanged);
    // Switching to B selects all apps again, keyed 'library:0', and shows B's folders, of which
    // there are none.
    s.controller.chooseWorkspace(s.id(u"B"_qs));
    EXPECT_EQ(s.activeName(), u"B"_qs);
    EXPECT_EQ(s.controller.selectedKey(), u"library:0"_qs);
    EXPECT_TRUE(s.folderNames().isEmpty());
    s.controller.chooseWorkspace(s.id(u"B"_qs)); // again: switches again
    // The spy started before the first choice of B, and both choices of B announce a switch.
    EXPECT_EQ(switched.count(), 2);
}

TEST(SidebarController, createWorkspaceSheetWritesOnlyOnCreateAndStartsAfresh)
{
    Switcher s;
    // Begin opens the sheet. An empty name makes create do nothing, and the sheet stays open.
    s.controller.beginCreateWorkspace();
    EXPECT_TRUE(s.controller.property("showingAddWorkspace").toBool());
    EXPECT_FALSE(s.controller.createWorkspace()); // empty name: inert
    EXPECT_TRUE(s.controller.property("showingAddWorkspace").toBool());
    s.controller.setProperty("newWorkspaceName", u"Play"_qs);
    s.controller.setProperty("selectedWorkspaceColor", u"#AF52DE"_qs);
    // Cancel closes the sheet without writing and keeps the typed texts.
    s.controller.cancelCreateWorkspace();
    EXPECT_FALSE(s.controller.property("showingAddWorkspace").toBool());
    EXPECT_EQ(s.controller.property("newWorkspaceName"), u"Play"_qs); // cancel keeps the texts
    EXPECT_EQ(s.workspaceNames(), QStringList { u"Default"_qs });

    // Opening again starts afresh: an empty name, the icon 'briefcase.fill' and the colour
    // '#007AFF'.
    s.controller.beginCreateWorkspace();
    EXPECT_EQ(s.controller.property("newWorkspaceName"), QString());
    EXPECT_EQ(s.controller.property("selectedWorkspaceIcon"), u"briefcase.fill"_qs);
    EXPECT_EQ(s.controller.property("selectedWorkspaceColor"), u"#007AFF"_qs);
    // Spaces are a valid name and are not trimmed. The created workspace becomes active with the
    // chosen icon.
    s.controller.setProperty("newWorkspaceName", u"   "_qs);
    s.controller.setProperty("selectedWorkspaceIcon", u"atom"_qs);
    EXPECT_TRUE(s.controller.createWorkspace());
    EXPECT_EQ(s.activeName(), u"   "_qs);
    EXPECT_EQ(s.controller.activeWorkspace().icon, u"atom"_qs);
    EXPECT_EQ(s.controller.property("newWorkspaceName"), u"   "_qs); // create resets nothing
}

// Creating used to leave a folder of the previous workspace selected.
TEST(SidebarController, createdWorkspaceShowsAllApps)
{
    Switcher s;
    s.makeFolder(u"Work"_qs);
    s.controller.selectFolder(s.folder(u"Work"_qs).idText());
    s.controller.beginCreateWorkspace();
    s.controller.setProperty("newWorkspaceName", u"Play"_qs);
    s.controller.createWorkspace();
    // The new workspace is active, and the selection is back at all apps rather than at Work of
    // the old one.
    EXPECT_EQ(s.controller.selectedKey(), u"library:0"_qs);
}

TEST(SidebarController, editWorkspaceSheetSavesOnlyAWorkspaceStillNamed)
{
    Switcher s;
    s.workspaces.createWorkspace(u"B"_qs, u"star"_qs, u"#FF3B30"_qs);
    QSignalSpy announced(&s.workspaces, &WorkspaceManager::activeWorkspaceIDChanged);
    // Edits Default while B is active; the fields are filled from Default.
    s.controller.beginEditWorkspace(s.id(u"Default"_qs));
    EXPECT_EQ(s.controller.property("editWorkspaceName"), u"Default"_qs);
    EXPECT_EQ(s.controller.property("editWorkspaceIcon"), u"briefcase.fill"_qs);
    s.controller.setProperty("editWorkspaceName", QString());
    // An empty name is refused.
    EXPECT_FALSE(s.controller.saveEditWorkspace());
    s.controller.setProperty("editWorkspaceName", u"Home"_qs);
    // Cancel writes nothing and clears the edit target, after which save has nothing to act on.
    s.controller.cancelEditWorkspace(); // nothing written
    EXPECT_EQ(s.workspaceNames(), (QStringList { u"Default"_qs, u"B"_qs }));
    EXPECT_TRUE(s.controller.workspaceToEdit().id.isNull());
    EXPECT_FALSE(s.controller.saveEditWorkspace()); // nothing to edit: inert

    s.controller.beginEditWorkspace(s.id(u"Default"_qs));
    s.controller.setProperty("editWorkspaceName", u"Home"_qs);
    s.controller.setProperty("editWorkspaceColor", u"#34C759"_qs);
    // Saving writes the name and colour in place, closes the sheet and leaves the texts.
    EXPECT_TRUE(s.controller.saveEditWorkspace());
    EXPECT_EQ(s.workspaces.workspaces().first().color, u"#34C759"_qs);
    EXPECT_EQ(s.workspaceNames(), (QStringList { u"Home"_qs, u"B"_qs }));
    EXPECT_FALSE(s.controller.property("showingEditWorkspace").toBool());
    EXPECT_EQ(s.controller.property("editWorkspaceName"), u"Home"_qs); // texts stay
    // Default is not active, so activeWorkspaceIDChanged is not emitted.
    EXPECT_EQ(announced.count(), 0); // an inactive workspace: no switch announced
}

// A switch under an open "Edit Folder" sheet or delete confirmation of a
// folder of the old workspace closes them without writing.
TEST(SidebarController, folderSheetsOfTheOldWorkspaceCloseOnASwitch)
{
    Switcher s;
    s.makeFolder(u"Work"_qs);
    s.makeFolder(u"Old"_qs);
    // A rename sheet is opened for Work with an unsaved name, and a delete confirmation for Old.
    s.controller.triggerMenu(Action::rename, s.folder(u"Work"_qs).idText());
    s.controller.setProperty("renameFolderName", u"Renamed"_qs);
    s.controller.triggerMenu(Action::deleteFolder, s.folder(u"Old"_qs).idText());
    const QString first = s.id(u"Default"_qs);
    // Creating B switches to it, which closes both folder sheets of Default.
    s.workspaces.createWorkspace(u"B"_qs, u"star"_qs, u"#FF3B30"_qs);
    EXPECT_FALSE(s.controller.property("showingRenameFolder").toBool());
    EXPECT_TRUE(s.controller.folderToRename().id.isNull());
    EXPECT_FALSE(s.controller.property("showingDeleteConfirmation").toBool());
    // With the rename target cleared, save refuses.
    EXPECT_FALSE(s.controller.saveRenameFolder());
    s.controller.chooseWorkspace(first);
    // Back in Default, both folders are there under their first names, so neither the rename nor
    // the delete was carried out.
    EXPECT_EQ(s.folderNames(), (QStringList { u"Work"_qs, u"Old"_qs }));
}
