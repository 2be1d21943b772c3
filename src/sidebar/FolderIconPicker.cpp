#include "sidebar/FolderIconPicker.h"

#include "model/AppFinder.h"
#include "platform/gui/Symbols.h"

namespace brimlark {

const QList<FolderIconPicker::Pair> &FolderIconPicker::pairs()
{
    static const QList<Pair> list = {
        { u"folder", u"folder.fill", QT_TR_NOOP("Folder") },
        { u"house", u"house.fill", QT_TR_NOOP("House") },
        { u"heart", u"heart.fill", QT_TR_NOOP("Heart") },
        { u"star", u"star.fill", QT_TR_NOOP("Star") },
        { u"briefcase", u"briefcase.fill", QT_TR_NOOP("Briefcase") },
        { u"calendar", u"calendar.fill", QT_TR_NOOP("Calendar") },
        { u"trash", u"trash.fill", QT_TR_NOOP("Trash") },
        { u"wrench", u"wrench.fill", QT_TR_NOOP("Wrench") },
        { u"key", u"key.fill", QT_TR_NOOP("Key") },
        { u"lightbulb", u"lightbulb.fill", QT_TR_NOOP("Light Bulb") },
        { u"paintbrush", u"paintbrush.fill", QT_TR_NOOP("Paintbrush") },
        { u"paintpalette", u"paintpalette.fill", QT_TR_NOOP("Paint Palette") },
        { u"pencil.tip", u"pencil.tip", QT_TR_NOOP("Pencil Tip") },
        { u"crop", u"crop", QT_TR_NOOP("Crop") },
        { u"slider.horizontal.3", u"slider.horizontal.3", QT_TR_NOOP("Sliders") },
        { u"chevron.left.forwardslash.chevron.right", u"chevron.left.forwardslash.chevron.right",
            QT_TR_NOOP("Code") },
        { u"terminal", u"terminal.fill", QT_TR_NOOP("Terminal") },
        { u"cpu", u"cpu.fill", QT_TR_NOOP("Processor") },
        { u"network", u"network", QT_TR_NOOP("Network") },
        { u"externaldrive", u"externaldrive.fill", QT_TR_NOOP("External Drive") },
        { u"chart.bar", u"chart.bar.fill", QT_TR_NOOP("Bar Chart") },
        { u"chart.pie", u"chart.pie.fill", QT_TR_NOOP("Pie Chart") },
        { u"play.tv", u"play.tv.fill", QT_TR_NOOP("Television") },
        { u"doc.richtext", u"doc.richtext.fill", QT_TR_NOOP("Rich Text Document") },
        { u"sparkles", u"sparkles", QT_TR_NOOP("Sparkles") },
        { u"wand.and.stars", u"wand.and.stars", QT_TR_NOOP("Magic Wand") },
        { u"gearshape", u"gearshape.fill", QT_TR_NOOP("Gear") },
        { u"gearshape.2", u"gearshape.2.fill", QT_TR_NOOP("Gears") },
        { u"bolt", u"bolt.fill", QT_TR_NOOP("Lightning Bolt") },
        { u"video", u"video.fill", QT_TR_NOOP("Video Camera") },
        { u"film", u"film.fill", QT_TR_NOOP("Film") },
        { u"music.note", u"music.note.fill", QT_TR_NOOP("Music Note") },
        { u"headphones", u"headphones.fill", QT_TR_NOOP("Headphones") },
        { u"speaker.wave.2", u"speaker.wave.2.fill", QT_TR_NOOP("Speaker") },
        { u"camera", u"camera.fill", QT_TR_NOOP("Camera") },
        { u"gamecontroller", u"gamecontroller.fill", QT_TR_NOOP("Game Controller") },
        { u"doc.text", u"doc.text.fill", QT_TR_NOOP("Text Document") },
        { u"doc.plaintext", u"doc.plaintext.fill", QT_TR_NOOP("Plain Text Document") },
        { u"newspaper", u"newspaper.fill", QT_TR_NOOP("Newspaper") },
        { u"envelope", u"envelope.fill", QT_TR_NOOP("Envelope") },
        { u"app.badge", u"app.badge.fill", QT_TR_NOOP("App Badge") },
        { u"square.grid.2x2", u"square.grid.2x2.fill", QT_TR_NOOP("Grid") },
        { u"cube", u"cube.fill", QT_TR_NOOP("Cube") },
    };
    return list;
}

FolderIconPicker::FolderIconPicker(QObject *parent)
    : FolderPickerBase(parent)
    , m_exists(&Symbols::exists)
{
    // The mode starts from the icon the picker is opened with, once.
    connect(this, &FolderPickerBase::folderChanged, this, [this, started = false]() mutable {
        if (!started && !folder().id.isNull()) {
            started = true;
            setFilled(folder().icon.contains(QStringLiteral(".fill")));
        }
        emit selectionChanged();
    });
}

void FolderIconPicker::setSymbolExists(SymbolExists exists)
{
    m_exists = std::move(exists);
    emit isFilledChanged();
    emit selectionChanged();
}

void FolderIconPicker::setFilled(bool filled)
{
    if (m_isFilled == filled) {
        return;
    }
    m_isFilled = filled;
    emit isFilledChanged();
    emit selectionChanged();
}

QString FolderIconPicker::shownName(int index) const
{
    if (index < 0 || index >= pairs().size()) {
        return {};
    }
    const Pair &p = pairs()[index];
    const QString filled = QString::fromUtf16(p.filled);
    if (m_isFilled && m_exists(filled)) {
        return filled;
    }
    return QString::fromUtf16(p.outline);
}

QStringList FolderIconPicker::titles() const
{
    QStringList out;
    for (const Pair &p : pairs()) {
        out << tr(p.title);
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
    return int(shownNames().indexOf(folder().icon));
}

void FolderIconPicker::choose(int index)
{
    const QString name = shownName(index);
    if (name.isEmpty() || !catalog()) {
        return;
    }
    catalog()->setFolderIcon(folder(), name);
}

} // namespace brimlark
