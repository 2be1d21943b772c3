/*
 * Checks the sidebar selection value type: the title each case yields, the default case, and the
 * equality and hashing rules that let selections serve as set keys. Folder selections are built
 * from a folder record through ofFolder, category selections from a name through ofCategory, and
 * the other cases from a bare Kind. Equality, qHash and QSet membership are checked together, so
 * all three must agree for any pair of selections.
 */
#include "state/SidebarSelection.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace brimlark;
using Kind = SidebarSelection::Kind;

namespace {

// Builds a folder with only an id and a name; the default argument draws a fresh random id, so two
// calls make distinct folders unless the caller passes the same id.
AppFolder folderNamed(const QString &name, QUuid id = QUuid::createUuid())
{
    AppFolder f;
    f.id = id;
    f.name = name;
    return f;
}

} // namespace

TEST(SidebarSelection, TitlesForEveryCase)
{
    const struct
    {
        SidebarSelection selection;
        QString title;
    } rows[] = {
        { SidebarSelection(Kind::allApps), QStringLiteral("All Apps") },
        { SidebarSelection(Kind::recents), QStringLiteral("Recent Apps") },
        { SidebarSelection(Kind::favorites), QStringLiteral("Favorites") },
        // A folder's title is the catalog's name of it, which the view model gives.
        { SidebarSelection::ofFolder(folderNamed(QStringLiteral("Work Tools"))), QString() },
        { SidebarSelection(Kind::newlyAdded), QStringLiteral("Newly Added") },
        { SidebarSelection::ofCategory(QStringLiteral("Developer Tools")),
            QStringLiteral("Developer Tools") },
        { SidebarSelection(Kind::hidden), QStringLiteral("Hidden Apps") },
    };
    // The kind is streamed as an int so a failing row says which case it was.
    for (const auto &row : rows) {
        EXPECT_EQ(row.selection.title(), row.title) << int(row.selection.kind());
    }
}

TEST(SidebarSelection, DefaultIsAllApps)
{
    EXPECT_EQ(SidebarSelection(), SidebarSelection(Kind::allApps));
}

TEST(SidebarSelection, FolderSelectionsCompareByIdOnly)
{
    const QUuid id = QUuid::createUuid();
    AppFolder before = folderNamed(QStringLiteral("Games"), id);
    // The copy keeps the id while its name, apps and colour all change, so the two selections
    // differ in everything but identity.
    AppFolder after = before;
    after.name = QStringLiteral("Play");
    after.appURLs = { QStringLiteral("file:///Applications/Chess.app/") };
    after.color = QStringLiteral("#FF0000");

    const auto a = SidebarSelection::ofFolder(before);
    const auto b = SidebarSelection::ofFolder(after);
    EXPECT_EQ(a, b);
    // Equal selections must hash alike, or the set below could keep both.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<SidebarSelection>({ a, b }).size(), 1);
    // Same name but a fresh id: folders with equal names are still different selections.
    EXPECT_NE(a, SidebarSelection::ofFolder(folderNamed(QStringLiteral("Games"))));
}

TEST(SidebarSelection, DistinctCasesAndPayloads)
{
    const QList<SidebarSelection> all = {
        SidebarSelection(Kind::allApps),
        SidebarSelection(Kind::recents),
        SidebarSelection(Kind::favorites),
        SidebarSelection::ofFolder(folderNamed(QStringLiteral("A"))),
        SidebarSelection(Kind::newlyAdded),
        SidebarSelection::ofCategory(QStringLiteral("Games")),
        SidebarSelection::ofCategory(QStringLiteral("games")),
        SidebarSelection(Kind::hidden),
    };
    // Every pair is compared, and only the diagonal may be equal; the "Games" and "games" pair
    // shows category names compare case-sensitively.
    for (int i = 0; i < all.size(); ++i) {
        for (int j = 0; j < all.size(); ++j) {
            EXPECT_EQ(all[i] == all[j], i == j) << i << " " << j;
        }
    }
    // No two entries collapse in the set, so its size stays at the list's eight.
    EXPECT_EQ(QSet<SidebarSelection>(all.begin(), all.end()).size(), all.size());
    // Two category selections built separately from the same name are equal, so category equality
    // goes by the name's value.
    EXPECT_EQ(SidebarSelection::ofCategory(QStringLiteral("Games")),
        SidebarSelection::ofCategory(QStringLiteral("Games")));
}
