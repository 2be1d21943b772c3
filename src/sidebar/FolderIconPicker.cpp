/*
 * Offers a grid of symbol pairs as a folder's icon, each cell showing its outline or its filled
 * name by the picker's mode, and stores the clicked cell's shown name through the catalog.
 * shownName decides what a cell is, and shownNames, selectedIndex and choose all go through it, so
 * the drawn grid, the highlighted cell and the stored name agree. The filled name is used only
 * when the mode is on and the symbol check (Symbols::exists unless a test replaced it) knows it.
 * The mode is taken once from the first folder with an id, and every change of mode, check or
 * folder emits selectionChanged so the highlight is worked out again.
 */
#include "sidebar/FolderIconPicker.h"

#include "model/AppFinder.h"
#include "platform/gui/Symbols.h"
#include "sidebar/SidebarPresets.h"

namespace brimlark {

// Built once, on the first call, as a function-local static; its order is the grid's order. Some
// pairs name the same symbol on both sides, so those cells look alike in both modes.
const QList<FolderIconPicker::Pair> &FolderIconPicker::pairs()
{
    static const QList<Pair> list = {
        { u"folder", u"folder.fill" },
        { u"house", u"house.fill" },
        { u"heart", u"heart.fill" },
        { u"star", u"star.fill" },
        { u"briefcase", u"briefcase.fill" },
        { u"calendar", u"calendar.fill" },
        { u"trash", u"trash.fill" },
        { u"wrench", u"wrench.fill" },
        { u"key", u"key.fill" },
        { u"lightbulb", u"lightbulb.fill" },
        { u"paintbrush", u"paintbrush.fill" },
        { u"paintpalette", u"paintpalette.fill" },
        { u"pencil.tip", u"pencil.tip" },
        { u"crop", u"crop" },
        { u"slider.horizontal.3", u"slider.horizontal.3" },
        { u"chevron.left.forwardslash.chevron.right", u"chevron.left.forwardslash.chevron.right" },
        { u"terminal", u"terminal.fill" },
        { u"cpu", u"cpu.fill" },
        { u"network", u"network" },
        { u"externaldrive", u"externaldrive.fill" },
        { u"chart.bar", u"chart.bar.fill" },
        { u"chart.pie", u"chart.pie.fill" },
        { u"play.tv", u"play.tv.fill" },
        { u"doc.richtext", u"doc.richtext.fill" },
        { u"sparkles", u"sparkles" },
        { u"wand.and.stars", u"wand.and.stars" },
        { u"gearshape", u"gearshape.fill" },
        { u"gearshape.2", u"gearshape.2.fill" },
        { u"bolt", u"bolt.fill" },
        { u"video", u"video.fill" },
        { u"film", u"film.fill" },
        { u"music.note", u"music.note.fill" },
        { u"headphones", u"headphones.fill" },
        { u"speaker.wave.2", u"speaker.wave.2.fill" },
        { u"camera", u"camera.fill" },
        { u"gamecontroller", u"gamecontroller.fill" },
        { u"doc.text", u"doc.text.fill" },
        { u"doc.plaintext", u"doc.plaintext.fill" },
        { u"newspaper", u"newspaper.fill" },
        { u"envelope", u"envelope.fill" },
        { u"app.badge", u"app.badge.fill" },
        { u"square.grid.2x2", u"square.grid.2x2.fill" },
        { u"cube", u"cube.fill" },
    };
    return list;
}

FolderIconPicker::FolderIconPicker(QObject *parent)
    : FolderPickerBase(parent)
    , m_exists(&Symbols::exists)
{
    // The mode starts from the icon the picker is opened with, once.
    connect(this, &FolderPickerBase::folderChanged, this, [this, started = false]() mutable {
        // `started` lives in the mutable lambda, so only the first folder with an id sets the
        // mode; later folderChanged emissions, such as a reload after the catalog changed the
        // icon, leave the user's switch alone. Example: a folder opened with "star.fill" starts in
        // Filled mode.
        if (!started && !folder().id.isNull()) {
            started = true;
            setFilled(folder().icon.contains(QStringLiteral(".fill")));
        }
        // Emitted on every folder change, because the folder's icon, and so the highlighted cell,
        // may have changed.
        emit selectionChanged();
    });
}

void FolderIconPicker::setSymbolExists(SymbolExists exists)
{
    m_exists = std::move(exists);
    // isFilledChanged goes out even though the mode is unchanged, because shownNames notifies
    // through it and depends on the check.
    emit isFilledChanged();
    emit selectionChanged();
}

void FolderIconPicker::setFilled(bool filled)
{
    // Setting the same mode again sends no signals.
    if (m_isFilled == filled) {
        return;
    }
    m_isFilled = filled;
    emit isFilledChanged();
    emit selectionChanged();
}

QString FolderIconPicker::shownName(int index) const
{
    // An out-of-range index gives an empty name, which choose takes as no choice.
    if (index < 0 || index >= pairs().size()) {
        return {};
    }
    const Pair &p = pairs()[index];
    const QString filled = QString::fromUtf16(p.filled);
    // Example: in Filled mode with a check that lacks "cube.fill", the cube cell shows and stores
    // "cube".
    if (m_isFilled && m_exists(filled)) {
        return filled;
    }
    return QString::fromUtf16(p.outline);
}

QStringList FolderIconPicker::titles() const
{
    QStringList out;
    for (const Pair &p : pairs()) {
        // Titles come from the outline names, so they stay the same when the mode flips.
        out << SidebarPresets::iconTitle(QString::fromUtf16(p.outline));
    }
    return out;
}

QStringList FolderIconPicker::shownNames() const
{
    QStringList out;
    for (int i = 0; i < pairs().size(); ++i) {
        out << shownName(i);
    }
    return out;
}

int FolderIconPicker::selectedIndex() const
{
    // An icon stored in the other mode matches no cell: a folder with "star" gives -1 in Filled
    // mode, unless "star.fill" is missing and the cell falls back to "star". Among equal names the
    // first cell wins.
    return int(shownNames().indexOf(folder().icon));
}

void FolderIconPicker::choose(int index)
{
    const QString name = shownName(index);
    if (name.isEmpty() || !catalog()) {
        return;
    }
    // The picker's copy of the folder is not changed here; it follows once the catalog reports the
    // change and the base class reloads it.
    catalog()->setFolderIcon(folder(), name);
}

} // namespace brimlark
