/*
 * Tests the folder colour and icon pickers against a catalog from SidebarFixture. The colour
 * picker is opened on a stored colour and must show matching fields and saturation, and each edit
 * (drag, hex, RGBA, preset) must write the folder's colour at once. The icon picker must derive
 * its filled mode and selected cell from the stored icon name and fall back to outline names the
 * symbol service lacks. Every icon in the pickers and preset lists must have a unique title made
 * of words.
 */
#include "SidebarFixture.h"
#include "sidebar/FolderColorPicker.h"
#include "sidebar/FolderIconPicker.h"
#include "sidebar/SidebarPresets.h"

#include <QRegularExpression>
#include <QSet>

#include <string_view>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

struct ColorPicker : test::SidebarFixture
{
    // Makes folder Work and stores the colour, then binds the picker to the catalog and the
    // folder; appear is called last.
    explicit ColorPicker(const QString &color)
    {
        makeFolder(QStringLiteral("Work"));
        finder.setFolderColor(folder(QStringLiteral("Work")), color);
        picker.setCatalog(&finder);
        picker.setFolder(folder(QStringLiteral("Work")));
        picker.appear();
    }
    // Read from the catalog, not the picker, so it shows what was really stored.
    QString stored() const { return folder(QStringLiteral("Work")).color; }
    QStringList fields() const
    {
        return { picker.hexText(), picker.rText(), picker.gText(), picker.bText(), picker.aText() };
    }
    FolderColorPicker picker;
};

} // namespace

TEST(FolderColorPicker, opensFromTheStoredColour)
{
    // Saturation is 1 − min/max of the channels: for #AABBCC that is 1 − 170/204. Opening the
    // picker leaves the stored string untouched, even when it is short or eight digits long.
    const struct
    {
        const char16_t *stored;
        QStringList fields;
        double saturation;
    } cases[] = {
        { u"#007AFF", { u"#007AFF"_qs, u"0"_qs, u"122"_qs, u"255"_qs, u"1.0"_qs }, 1 },
        { u"#abc", { u"#AABBCC"_qs, u"170"_qs, u"187"_qs, u"204"_qs, u"1.0"_qs }, 1 - 170 / 204.0 },
        { u"#80FF0000", { u"#808080"_qs, u"128"_qs, u"128"_qs, u"128"_qs, u"1.0"_qs }, 0 },
    };
    for (const auto &c : cases) {
        ColorPicker p(QString::fromUtf16(c.stored));
        EXPECT_EQ(p.fields(), c.fields);
        EXPECT_NEAR(p.picker.saturation(), c.saturation, 1e-9);
        EXPECT_EQ(p.stored(), QString::fromUtf16(c.stored));
    }
}

TEST(FolderColorPicker, everyActionStoresAtOnce)
{
    ColorPicker p(QStringLiteral("#007AFF"));
    p.picker.dragTo(70, 140);
    EXPECT_EQ(p.stored(), u"#7FFF00"_qs);
    EXPECT_EQ(p.picker.folderColor(), u"#7FFF00"_qs);

    p.picker.setHexText(QStringLiteral("ff3b30"));
    p.picker.handleHexInput();
    EXPECT_EQ(p.stored(), u"#ff3b30"_qs);
    EXPECT_EQ(p.fields(), (QStringList { u"ff3b30"_qs, u"255"_qs, u"59"_qs, u"48"_qs, u"1.0"_qs }));

    // Text that is not hex is still stored, with # put in front, and the saturation falls to 0.
    p.picker.setHexText(QStringLiteral("hello"));
    p.picker.handleHexInput();
    EXPECT_EQ(p.stored(), u"#hello"_qs);
    EXPECT_EQ(p.picker.saturation(), 0);

    // Traced: 12.9 is cut to 12 (0C); a leading space or an empty field gives 0; 1e300 and 300
    // clamp to 255 (FF); nan, -inf and -5 give 0. Alpha never appears in the stored hex.
    const struct
    {
        const char16_t *r, *g, *b, *a;
        const char *stored;
    } fields[] = {
        { u"12.9", u"0", u"0", u"0.5", "#0C0000" },
        { u" 12", u"0", u"0", u"1", "#000000" },
        { u"", u"", u"", u"", "#000000" },
        { u"1e300", u"nan", u"-inf", u"x", "#FF0000" },
        { u"300", u"-5", u"255", u"1", "#FF00FF" },
    };
    for (const auto &f : fields) {
        p.picker.setRText(QString::fromUtf16(f.r));
        p.picker.setGText(QString::fromUtf16(f.g));
        p.picker.setBText(QString::fromUtf16(f.b));
        p.picker.setAText(QString::fromUtf16(f.a));
        p.picker.handleRGBAInput();
        EXPECT_EQ(p.stored(), QLatin1String(f.stored));
        EXPECT_EQ(p.picker.hexText(), QLatin1String(f.stored));
    }

    // A preset is stored as given, and the hex field shows it with its #, unlike typed hex.
    p.picker.choosePreset(QStringLiteral("#8E8E93"));
    EXPECT_EQ(p.stored(), u"#8E8E93"_qs);
    EXPECT_EQ(p.fields(), (QStringList { u"#8E8E93"_qs, u"142"_qs, u"142"_qs, u"147"_qs, u"1.0"_qs }));
}

TEST(FolderIconPicker, showsAndStoresFilledNamesTheServiceHas)
{
    test::SidebarFixture f;
    // A stored name ending in .fill turns on filled mode; the selected value is the cell index in
    // the shown list, or -1 when the name is not offered.
    const struct
    {
        const char16_t *icon;
        bool filled;
        int selected;
    } cases[] = {
        { u"folder.fill", true, 0 },
        { u"pencil.tip", false, 12 },
        { u"bookmark.fill", true, -1 },
        { u"folder", false, 0 },
        { u"house.fill", true, 1 },
    };
    for (const auto &c : cases) {
        f.makeFolder(QString::fromUtf16(c.icon));
        f.finder.setFolderIcon(f.folder(QString::fromUtf16(c.icon)), QString::fromUtf16(c.icon));
        FolderIconPicker picker;
        picker.setCatalog(&f.finder);
        picker.setFolder(f.folder(QString::fromUtf16(c.icon)));
        EXPECT_EQ(picker.isFilled(), c.filled) << QString::fromUtf16(c.icon).toStdString();
        EXPECT_EQ(picker.selectedIndex(), c.selected) << QString::fromUtf16(c.icon).toStdString();
    }

    // A service without "star.fill": Filled mode shows and stores "star".
    FolderIconPicker picker;
    // With star.fill reported missing, filled mode shows and stores plain star in that cell while
    // the other cells keep their .fill names.
    picker.setSymbolExists([](const QString &name) { return name != u"star.fill"; });
    picker.setCatalog(&f.finder);
    picker.setFolder(f.folder(QStringLiteral("folder.fill")));
    EXPECT_EQ(picker.shownNames().size(), 43);
    EXPECT_EQ(picker.shownName(3), u"star"_qs);
    EXPECT_EQ(picker.shownName(2), u"heart.fill"_qs);
    picker.choose(3);
    EXPECT_EQ(f.folder(QStringLiteral("folder.fill")).icon, u"star"_qs);
    EXPECT_EQ(picker.selectedIndex(), 3);
    // Switching the mode changes only what is shown; the stored icon stays.
    picker.setFilled(false);
    EXPECT_EQ(picker.shownName(2), u"heart"_qs);
    EXPECT_EQ(f.folder(QStringLiteral("folder.fill")).icon, u"star"_qs);
}

// Every cell of the three icon pickers is read out in words, none twice in
// one picker: a symbol's name ("laptopcomputer", "folder.fill") is no word.
TEST(IconTitles, everyPickersIconIsCalledInWords)
{
    FolderIconPicker picker;
    // The first word must be capitalised; later words may start with either case. Letters and
    // single spaces only.
    const QRegularExpression words(QStringLiteral("^[A-Z][a-z]*( [A-Za-z][a-z]*)*$"));
    // The comma expressions set the mode before the names are read; the elements are made in
    // order, so the picker ends in filled mode.
    const std::pair<const char *, QStringList> pickers[] = {
        { "folder sheets", SidebarPresets::folderIcons() },
        { "workspace sheets", SidebarPresets::workspaceIcons() },
        { "folder picker outline", (picker.setFilled(false), picker.shownNames()) },
        { "folder picker filled", (picker.setFilled(true), picker.shownNames()) },
    };
    for (const auto &[name, icons] : pickers) {
        QStringList titles;
        for (const QString &icon : icons) {
            titles << SidebarPresets::iconTitle(icon);
            EXPECT_TRUE(words.match(titles.last()).hasMatch()) << name << ": " << icon.toStdString();
        }
        EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), icons.size()) << name;
        if (std::string_view(name).starts_with("folder picker")) {
            // Both picker rows are compared with titles() in filled mode, so outline and filled
            // names must give the same titles.
            EXPECT_EQ(picker.titles(), titles) << name;
        }
    }
}
