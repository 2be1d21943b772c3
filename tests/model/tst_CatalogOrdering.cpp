/*
 * Tests CatalogOrdering's rank tables, plus its sorted and search functions, on small AppItem
 * lists built with test::app. Every call uses one fixed NameComparison. Ranks::of builds the rank
 * table from a list, and that table is handed to sorted or search together with the same
 * collation.
 */
#include "model/CatalogOrdering.h"
#include "platform/core/BundleUrl.h"
#include "platform/core/NameComparison.h"
#include "support/CatalogApps.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace brimlark;
using test::app;
using test::names;
using namespace brimlark::CatalogOrdering;

namespace {

// A fixed US English collation, so the expected orders do not depend on the machine's locale.
const NameComparison collation { QLocale(QLocale::English, QLocale::UnitedStates) };

} // namespace

TEST(CatalogOrdering, RanksShareEqualTextsAndOrderedRanksNeedSortedInput)
{
    // A rank is a position in collation order, and texts equal apart from case share one. "Alpha"
    // gets 0 and both spellings of beta get the same rank.
    const auto ranks = collationRanks(
        { QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("BETA") }, collation);
    EXPECT_EQ(ranks.value(QStringLiteral("Alpha")), 0);
    EXPECT_EQ(ranks.value(QStringLiteral("beta")), ranks.value(QStringLiteral("BETA")));
    // orderedCollationRanks matches collationRanks only when its input is already sorted. Unsorted
    // input gives an empty result.
    EXPECT_EQ(orderedCollationRanks({ QStringLiteral("Alpha"), QStringLiteral("beta") }, collation),
        collationRanks({ QStringLiteral("Alpha"), QStringLiteral("beta") }, collation));
    EXPECT_TRUE(
        orderedCollationRanks({ QStringLiteral("beta"), QStringLiteral("Alpha") }, collation).isEmpty());
}

TEST(CatalogOrdering, EachSortOptionIsAStableOrderByOneKey)
{
    // Categories B, C, A are the reverse of what name order would give, so the category sort
    // yields Bass, Cello, alto.
    const QList<AppItem> apps { app(QStringLiteral("Cello"), QStringLiteral("B")),
        app(QStringLiteral("alto"), QStringLiteral("C")), app(QStringLiteral("Bass"), QStringLiteral("A")) };
    const Ranks ranks = Ranks::of(apps, collation);
    // Recent applications are keyed by URL text. With Cello recent, the Recently Used row puts it
    // first and orders the rest by name.
    const QSet<QString> recent { apps[0].urlText() };
    const struct
    {
        AppSortOption option;
        QStringList expected;
    } rows[] = {
        { AppSortOption::nameAscending,
            { QStringLiteral("alto"), QStringLiteral("Bass"), QStringLiteral("Cello") } },
        { AppSortOption::nameDescending,
            { QStringLiteral("Cello"), QStringLiteral("Bass"), QStringLiteral("alto") } },
        { AppSortOption::category,
            { QStringLiteral("Bass"), QStringLiteral("Cello"), QStringLiteral("alto") } },
        { AppSortOption::recentlyUsed,
            { QStringLiteral("Cello"), QStringLiteral("alto"), QStringLiteral("Bass") } },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(names(sorted(apps, row.option, recent, ranks, collation)), row.expected)
            << AppSortOptions::text(row.option).toStdString();
    }
    // Every order has its row above. One that says it does not read the
    // recent applications comes out the same whichever they are: the filter
    // keeps such an order across a change of them.
    EXPECT_EQ(AppSortOptions::allCases().size(), qsizetype(std::size(rows)));
    // An option that does not read recents must give the same list with the recent set emptied.
    for (const AppSortOption option : AppSortOptions::allCases()) {
        EXPECT_TRUE(AppSortOptions::readsRecentApps(option)
            || sorted(apps, option, recent, ranks, collation) == sorted(apps, option, {}, ranks, collation))
            << AppSortOptions::text(option).toStdString();
    }
    // A name the ranks lack: the list is ranked on its own.
    EXPECT_EQ(names(sorted({ apps[0], app(QStringLiteral("Banjo")) }, AppSortOption::nameAscending, {}, ranks,
                  collation)),
        (QStringList { QStringLiteral("Banjo"), QStringLiteral("Cello") }));
}

TEST(CatalogOrdering, SearchPutsExactThenPrefixThenOtherMatchesAndSkipsHiddenAndRepeats)
{
    const QList<AppItem> apps { app(QStringLiteral("Notes Pro")), app(QStringLiteral("Keynotes")),
        app(QStringLiteral("notes")), app(QStringLiteral("Notes Pro")), app(QStringLiteral("Secret Notes")),
        app(QStringLiteral("Mail"), QStringLiteral("Notes")) };
    const Ranks ranks = Ranks::of(apps, collation);
    const QSet<QString> hidden { apps[4].id() };
    // The query matches without regard to case. "notes" is exact, "Notes Pro" is a prefix match
    // kept once, "Keynotes" contains it, and Mail matches through its category. Secret Notes is
    // hidden by id.
    EXPECT_EQ(names(search(apps, hidden, QStringLiteral("NOTES"), ranks, collation)),
        (QStringList { QStringLiteral("notes"), QStringLiteral("Notes Pro"), QStringLiteral("Keynotes"),
            QStringLiteral("Mail") }));
    // An empty query returns nothing rather than every application.
    EXPECT_TRUE(search(apps, hidden, QString(), ranks, collation).isEmpty());
}
