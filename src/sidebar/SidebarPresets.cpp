/*
 * Supplies the fixed choices the sidebar's sheets and folder pickers offer: an ordered list of
 * colour entries, two ordered lists of symbol names, and a lookup that turns a symbol name into
 * readable, translatable words. Every function is static and keeps no state but the lookup table,
 * which is built once, on the first title asked for. The CONSTANT properties and titleOfIcon only
 * forward to these functions, so no call order is needed.
 */
#include "sidebar/SidebarPresets.h"

#include <QHash>
#include <QVariantMap>

namespace brimlark {

QVariantList SidebarPresets::presetColorList()
{
    // Order here is the order the colour picker shows; the first hex matches
    // SidebarController::defaultColor.
    static const char16_t *const pairs[][2] = {
        { u"#007AFF", u"Blue" },
        { u"#FF3B30", u"Red" },
        { u"#34C759", u"Green" },
        { u"#FF9500", u"Orange" },
        { u"#AF52DE", u"Purple" },
        { u"#FF2D55", u"Pink" },
        { u"#8E8E93", u"Gray" },
    };
    QVariantList out;
    // Each pair becomes one map, so the first entry reads {"hex": "#007AFF", "name": "Blue"}.
    for (const auto &p : pairs) {
        out << QVariantMap { { QStringLiteral("hex"), QString::fromUtf16(p[0]) },
            { QStringLiteral("name"), QString::fromUtf16(p[1]) } };
    }
    // A new list is built on every call; nothing is cached.
    return out;
}

QStringList SidebarPresets::folderIcons()
{
    // Five to a row, so the first row runs from "folder.fill" to "headphones"; moving an entry
    // moves every icon after it to another place in the grid.
    return { QStringLiteral("folder.fill"), QStringLiteral("bookmark.fill"), QStringLiteral("doc.fill"),
        QStringLiteral("briefcase.fill"), QStringLiteral("gamecontroller.fill"), QStringLiteral("headphones"),
        QStringLiteral("music.note"), QStringLiteral("video.fill"), QStringLiteral("camera.fill"),
        QStringLiteral("paintbrush.fill"), QStringLiteral("terminal.fill"),
        QStringLiteral("code.square.fill"), QStringLiteral("globe"), QStringLiteral("chart.bar.fill"),
        QStringLiteral("gearshape.fill"), QStringLiteral("heart.fill"), QStringLiteral("star.fill"),
        QStringLiteral("tag.fill"), QStringLiteral("key.fill"), QStringLiteral("house.fill") };
}

QStringList SidebarPresets::workspaceIcons()
{
    // Each entry here has its outline form in iconTitle's table, so every workspace icon gets
    // words.
    return { QStringLiteral("briefcase.fill"), QStringLiteral("house.fill"), QStringLiteral("laptopcomputer"),
        QStringLiteral("gamecontroller.fill"), QStringLiteral("book.fill"), QStringLiteral("music.note"),
        QStringLiteral("globe"), QStringLiteral("atom"), QStringLiteral("heart.fill"),
        QStringLiteral("gearshape.fill"), QStringLiteral("terminal.fill"), QStringLiteral("folder.fill"),
        QStringLiteral("star.fill"), QStringLiteral("doc.fill"), QStringLiteral("pencil.circle.fill"),
        QStringLiteral("wrenches.fill"), QStringLiteral("personalhotspot"),
        QStringLiteral("shippingbox.fill"), QStringLiteral("archivebox.fill"),
        QStringLiteral("creditcard.fill") };
}

QString SidebarPresets::iconTitle(const QString &symbol)
{
    // The icons of the folder sheets, the workspace sheets and a folder's
    // icon picker, by their outline name.
    static const QHash<QString, const char *> words = [] {
        // Keys are outline names only; filled forms are reduced to these before the lookup.
        // QT_TR_NOOP marks each phrase for translation extraction but leaves it untranslated, so
        // the stored pointer is the source text.
        static const struct
        {
            const char16_t *symbol;
            const char *words;
        } table[] = {
            { u"app.badge", QT_TR_NOOP("App Badge") },
            { u"archivebox", QT_TR_NOOP("Archive Box") },
            { u"atom", QT_TR_NOOP("Atom") },
            { u"bolt", QT_TR_NOOP("Lightning Bolt") },
            { u"book", QT_TR_NOOP("Book") },
            { u"bookmark", QT_TR_NOOP("Bookmark") },
            { u"briefcase", QT_TR_NOOP("Briefcase") },
            { u"calendar", QT_TR_NOOP("Calendar") },
            { u"camera", QT_TR_NOOP("Camera") },
            { u"chart.bar", QT_TR_NOOP("Bar Chart") },
            { u"chart.pie", QT_TR_NOOP("Pie Chart") },
            { u"chevron.left.forwardslash.chevron.right", QT_TR_NOOP("Code") },
            { u"code.square", QT_TR_NOOP("Code Block") },
            { u"cpu", QT_TR_NOOP("Processor") },
            { u"creditcard", QT_TR_NOOP("Credit Card") },
            { u"crop", QT_TR_NOOP("Crop") },
            { u"cube", QT_TR_NOOP("Cube") },
            { u"doc", QT_TR_NOOP("Document") },
            { u"doc.plaintext", QT_TR_NOOP("Plain Text Document") },
            { u"doc.richtext", QT_TR_NOOP("Rich Text Document") },
            { u"doc.text", QT_TR_NOOP("Text Document") },
            { u"envelope", QT_TR_NOOP("Envelope") },
            { u"externaldrive", QT_TR_NOOP("External Drive") },
            { u"film", QT_TR_NOOP("Film") },
            { u"folder", QT_TR_NOOP("Folder") },
            { u"gamecontroller", QT_TR_NOOP("Game Controller") },
            { u"gearshape", QT_TR_NOOP("Gear") },
            { u"gearshape.2", QT_TR_NOOP("Gears") },
            { u"globe", QT_TR_NOOP("Globe") },
            { u"headphones", QT_TR_NOOP("Headphones") },
            { u"heart", QT_TR_NOOP("Heart") },
            { u"house", QT_TR_NOOP("House") },
            { u"key", QT_TR_NOOP("Key") },
            { u"laptopcomputer", QT_TR_NOOP("Laptop") },
            { u"lightbulb", QT_TR_NOOP("Light Bulb") },
            { u"music.note", QT_TR_NOOP("Music Note") },
            { u"network", QT_TR_NOOP("Network") },
            { u"newspaper", QT_TR_NOOP("Newspaper") },
            { u"paintbrush", QT_TR_NOOP("Paintbrush") },
            { u"paintpalette", QT_TR_NOOP("Paint Palette") },
            { u"pencil.circle", QT_TR_NOOP("Pencil") },
            { u"pencil.tip", QT_TR_NOOP("Pencil Tip") },
            { u"personalhotspot", QT_TR_NOOP("Personal Hotspot") },
            { u"play.tv", QT_TR_NOOP("Television") },
            { u"shippingbox", QT_TR_NOOP("Shipping Box") },
            { u"slider.horizontal.3", QT_TR_NOOP("Sliders") },
            { u"sparkles", QT_TR_NOOP("Sparkles") },
            { u"speaker.wave.2", QT_TR_NOOP("Speaker") },
            { u"square.grid.2x2", QT_TR_NOOP("Grid") },
            { u"star", QT_TR_NOOP("Star") },
            { u"tag", QT_TR_NOOP("Tag") },
            { u"terminal", QT_TR_NOOP("Terminal") },
            { u"trash", QT_TR_NOOP("Trash") },
            { u"video", QT_TR_NOOP("Video Camera") },
            { u"wand.and.stars", QT_TR_NOOP("Magic Wand") },
            { u"wrench", QT_TR_NOOP("Wrench") },
            { u"wrenches", QT_TR_NOOP("Tools") },
        };
        // QHash::insert replaces an existing key, so a symbol listed twice would keep its later
        // words.
        QHash<QString, const char *> out;
        for (const auto &row : table) {
            out.insert(QString::fromUtf16(row.symbol), row.words);
        }
        return out;
    }();
    static const QString fill = QStringLiteral(".fill");
    // Exactly one trailing ".fill" is removed: "briefcase.fill" becomes "briefcase", and
    // "gearshape.2.fill" becomes "gearshape.2" rather than "gearshape".
    const QString outline = symbol.endsWith(fill) ? symbol.chopped(fill.size()) : symbol;
    // value() on a missing key gives a null pointer, which picks the fallback below.
    const char *found = words.value(outline);
    // Translating here, at call time rather than when the table is built, gives the language
    // active now. For example "gearshape.2.fill" yields the translation of "Gears", while a name
    // absent from the table, such as "sun.max", comes back unchanged.
    return found ? tr(found) : symbol;
}

} // namespace brimlark
