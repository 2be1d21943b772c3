/*
 * Each sort order is one row of a table: the text stored in the settings and shown in the menu,
 * its name in the views' cache keys, whether it reads the recently used applications, and a
 * function giving one integer key per application. The AppSortOptions functions find a row by the
 * enum's value, which the compile-time check ties to the row's position, and only fromText()
 * searches the rows. The key functions take name or category ranks from CatalogOrdering and widen
 * them to qint64, a smaller key meaning an earlier place.
 */
#include "model/AppSortOption.h"

#include "model/CatalogOrdering.h"

#include <array>

namespace brimlark {

namespace {

using Keys = std::vector<qint64> (*)(const QList<AppItem> &apps, const QSet<QString> &recentUrlTexts,
    const CatalogOrdering::Ranks &ranks, const NameComparison &collation);

struct Row
{
    AppSortOption option;
    // Stored in the settings and shown in the sort menu; never changes once shipped.
    const char *text;
    // The option in the views' cache keys.
    const char *caseName;
    // True only for recentlyUsed, the one order whose keys depend on recentUrlTexts.
    bool readsRecentApps;
    Keys keys;
};

std::vector<qint64> byName(const QList<AppItem> &apps, const QSet<QString> &,
    const CatalogOrdering::Ranks &ranks, const NameComparison &c)
{
    const std::vector<int> names = CatalogOrdering::nameRanks(apps, ranks, c);
    return std::vector<qint64>(names.begin(), names.end());
}

std::vector<qint64> byNameDescending(const QList<AppItem> &apps, const QSet<QString> &,
    const CatalogOrdering::Ranks &ranks, const NameComparison &c)
{
    std::vector<qint64> keys;
    for (int rank : CatalogOrdering::nameRanks(apps, ranks, c)) {
        // Negating reverses the order: ranks 0, 1, 2 give keys 0, -1, -2, so the last name by
        // collation comes first.
        keys.push_back(-qint64(rank));
    }
    return keys;
}

std::vector<qint64> byCategory(const QList<AppItem> &apps, const QSet<QString> &,
    const CatalogOrdering::Ranks &ranks, const NameComparison &c)
{
    const std::vector<int> categories = CatalogOrdering::categoryRanks(apps, ranks, c);
    return std::vector<qint64>(categories.begin(), categories.end());
}

// The recently used applications first, each group by name.
std::vector<qint64> recentFirst(const QList<AppItem> &apps, const QSet<QString> &recentUrlTexts,
    const CatalogOrdering::Ranks &ranks, const NameComparison &c)
{
    const std::vector<int> names = CatalogOrdering::nameRanks(apps, ranks, c);
    std::vector<qint64> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < apps.size(); ++i) {
        // Recent applications take group 0 and the rest group 1.
        const qint64 group = recentUrlTexts.contains(apps[i].urlText()) ? 0 : 1;
        // The group goes above bit 32, so it decides before the name rank: a recent application of
        // rank 3 gets 3, another of rank 3 gets 4294967299.
        keys.push_back((group << 32) + names[size_t(i)]);
    }
    return keys;
}

// Every order, in the menu's order, one row each in the enum's order.
// Sized by the enum: an order added without its row leaves an empty row,
// which the check below refuses.
constexpr std::array<Row, size_t(AppSortOption::count)> s_rows = { {
    { AppSortOption::nameAscending, "A to Z", "nameAscending", false, byName },
    { AppSortOption::nameDescending, "Z to A", "nameDescending", false, byNameDescending },
    { AppSortOption::category, "Category", "category", false, byCategory },
    { AppSortOption::recentlyUsed, "Recently Used", "recentlyUsed", true, recentFirst },
} };

constexpr bool oneRowPerOrder()
{
    for (size_t i = 0; i < s_rows.size(); ++i) {
        const Row &row = s_rows[i];
        // An empty row has a zero option and null pointers, so it fails here unless it is the
        // first row, whose filled pointers still pass.
        if (size_t(row.option) != i || !row.text || !row.caseName || !row.keys) {
            return false;
        }
    }
    return true;
}
static_assert(oneRowPerOrder(), "one row per sort order, in the enum's order");

const Row &row(AppSortOption option)
{
    Q_ASSERT(size_t(option) < s_rows.size());
    // Indexed by the enum's value, which the check above makes the row's position.
    return s_rows[size_t(option)];
}

} // namespace

QString AppSortOptions::text(AppSortOption option)
{
    return QString::fromLatin1(row(option).text);
}

std::optional<AppSortOption> AppSortOptions::fromText(const QString &text)
{
    for (const Row &r : s_rows) {
        // An exact, case-sensitive match with the stored text; any other text gives nullopt.
        if (text == QLatin1String(r.text)) {
            return r.option;
        }
    }
    return std::nullopt;
}

QString AppSortOptions::caseName(AppSortOption option)
{
    return QString::fromLatin1(row(option).caseName);
}

bool AppSortOptions::readsRecentApps(AppSortOption option)
{
    return row(option).readsRecentApps;
}

std::vector<qint64> AppSortOptions::keys(AppSortOption option, const QList<AppItem> &apps,
    const QSet<QString> &recentUrlTexts, const CatalogOrdering::Ranks &ranks, const NameComparison &collation)
{
    return row(option).keys(apps, recentUrlTexts, ranks, collation);
}

QList<AppSortOption> AppSortOptions::allCases()
{
    QList<AppSortOption> all;
    for (const Row &r : s_rows) {
        all.append(r.option);
    }
    return all;
}

} // namespace brimlark
