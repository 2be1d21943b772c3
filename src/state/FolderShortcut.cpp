/*
 * Turns Command plus a letter into a jump between the root folders whose names start with that
 * letter. letter() filters the key event, matches() collects the candidates in root-folder order,
 * and handle() selects the one after the folder now selected, wrapping around; claimsKeyDown()
 * answers the same question without changing the selection.
 */
#include "state/FolderShortcut.h"

#include "platform/core/KeyDownEvent.h"
#include "state/BrimlarkViewModel.h"

namespace brimlark {

FolderShortcut::FolderShortcut(BrimlarkViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
{
}

QList<AppFolder> FolderShortcut::matches(const QString &letter) const
{
    QList<AppFolder> out;
    if (letter.isEmpty()) {
        return out;
    }
    for (const auto &folder : m_viewModel.catalog()->getRootFolders()) {
        // letter() hands over lowercase text, so lowering the name makes the match ignore case.
        if (folder.name.toLower().startsWith(letter)) {
            out << folder;
        }
    }
    return out;
}

bool FolderShortcut::handle(const QString &letter)
{
    const QList<AppFolder> found = matches(letter);
    if (found.isEmpty()) {
        return false;
    }
    // Index 0 covers no folder selected, or a selected folder that is not a match; with matches A,
    // B and C and B selected, next is (1 + 1) % 3 = 2, C, and from C it wraps to (2 + 1) % 3 = 0,
    // A.
    qsizetype next = 0;
    const auto &selection = m_viewModel.selection();
    if (selection && selection->is(SidebarSelection::Kind::folder)) {
        const QUuid current = selection->folder().id;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (found[i].id == current) {
                next = (i + 1) % found.size();
                break;
            }
        }
    }
    m_viewModel.setSelection(SidebarSelection::ofFolder(found[next]));
    return true;
}

std::optional<QString> FolderShortcut::letter(const KeyDownEvent &event)
{
    // Only Command on its own counts, so Command+Shift or Command+Option with a letter falls
    // through.
    if ((event.modifierFlags & KeyModifier::deviceIndependentMask) != KeyModifier::command) {
        return std::nullopt;
    }
    if (event.charactersIgnoringModifiers.size() != 1) {
        return std::nullopt;
    }
    const QString letter = event.charactersIgnoringModifiers.toLower();
    const QChar c = letter.front();
    // Command+K belongs to the search command.
    if (c < u'a' || c > u'z' || c == u'k') {
        return std::nullopt;
    }
    // Select all, copy, paste, cut and undo stay with the text field.
    if (event.textInputHasFocus && QStringView(u"acvxz").contains(c)) {
        return std::nullopt;
    }
    return letter;
}

bool FolderShortcut::claimsKeyDown(const KeyDownEvent &event) const
{
    const auto found = letter(event);
    return found && !matches(*found).isEmpty();
}

bool FolderShortcut::handleKeyDown(const KeyDownEvent &event)
{
    const auto found = letter(event);
    return found && handle(*found);
}

} // namespace brimlark
