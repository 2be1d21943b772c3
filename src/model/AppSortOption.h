#pragma once

#include "model/AppItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace brimlark {

class NameComparison;
namespace CatalogOrdering {
struct Ranks;
}

// The order of the all-applications list. A new order is an enumerator here
// and its row in the table of AppSortOption.cpp, which every place that
// needs something of an order reads; a missing row fails the build.
enum class AppSortOption {
    nameAscending,
    nameDescending,
    category,
    recentlyUsed,
    // Not an order: how many there are. New orders go above.
    count,
};

class AppSortOptions
{
public:
    // The stored form, under AppFinder::allAppsSortKey, and what the sort menu shows.
    static QString text(AppSortOption option);
    // Exactly one of the stored texts (case-sensitive); anything else gives nothing.
    static std::optional<AppSortOption> fromText(const QString &text);
    // The order's name in the keys the views cache what they show under.
    static QString caseName(AppSortOption option);
    // Whether the order depends on the recently used applications, so an
    // order worked out before they changed is stale.
    static bool readsRecentApps(AppSortOption option);
    // One key per application: the order sorts by key, ties keep the list's
    // order. `recentUrlTexts` only matter where readsRecentApps is true.
    static std::vector<qint64> keys(AppSortOption option, const QList<AppItem> &apps,
        const QSet<QString> &recentUrlTexts, const CatalogOrdering::Ranks &ranks,
        const NameComparison &collation);
    // Every order, in the menu's order.
    static QList<AppSortOption> allCases();
};

inline size_t qHash(AppSortOption option, size_t seed = 0)
{
    return qHash(AppSortOptions::text(option), seed);
}

} // namespace brimlark
