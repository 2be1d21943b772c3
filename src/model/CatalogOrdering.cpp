/*
 * Orders and searches the application catalog by collation ranks instead of comparing strings.
 * Ranks::of ranks a scan's names and categories once. nameRanks and categoryRanks look those ranks
 * up for any list, and rank the list on its own when one of its texts is not in the table. order
 * and sorted stable-sort indexes by the keys that AppSortOptions::keys returns. Positions keeps
 * one order together with its inverse, so a subset of indexes can be put in that order without
 * sorting again. search filters the items and orders the matches by how the name matches, then by
 * name rank.
 */
#include "model/CatalogOrdering.h"

#include "platform/core/NameComparison.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace brimlark::CatalogOrdering {

namespace {

// At the first text missing from the table, the partial result is dropped and the whole list is
// ranked with collationRanks, so all returned ranks come from one ranking. For example, with table
// {A:0, B:1} and apps A, C, the list is reranked to A→0, C→1.
template <typename Text>
std::vector<int> ranksOf(
    const QList<AppItem> &apps, const QHash<QString, int> &table, Text text, const NameComparison &collation)
{
    std::vector<int> out;
    out.reserve(size_t(apps.size()));
    for (const auto &app : apps) {
        auto it = table.constFind(text(app));
        if (it == table.constEnd()) {
            // Not from the current scan: rank this list on its own.
            QStringList texts;
            texts.reserve(apps.size());
            for (const auto &a : apps) {
                texts << text(a);
            }
            const auto local = collationRanks(texts, collation);
            out.clear();
            for (const auto &a : apps) {
                // Every text of the list was ranked just above, so value never falls back to its
                // default here.
                out.push_back(local.value(text(a)));
            }
            return out;
        }
        out.push_back(*it);
    }
    return out;
}

// Returns indexes 0..n-1 stable-sorted by key, so equal keys keep the list's order; keys {5, 2, 5}
// give 1, 0, 2.
std::vector<quint32> keyOrder(const std::vector<qint64> &keys)
{
    std::vector<quint32> order(keys.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    return order;
}

QList<AppItem> inKeyOrder(const QList<AppItem> &apps, const std::vector<qint64> &keys)
{
    QList<AppItem> out;
    out.reserve(apps.size());
    for (const quint32 i : keyOrder(keys)) {
        out << apps[i];
    }
    return out;
}

const QString &nameOf(const AppItem &a)
{
    return a.name();
}

const QString &categoryOf(const AppItem &a)
{
    return a.category();
}

} // namespace

// Dense ranks from 0: distinct texts are sorted by collation sort key, and texts whose keys
// compare equal share a rank. For example, x, y, x with y before x gives y→0, x→1. An empty list
// gives an empty hash.
QHash<QString, int> collationRanks(const QStringList &texts, const NameComparison &collation)
{
    QStringList distinct;
    distinct.reserve(texts.size());
    QSet<QString> seen;
    seen.reserve(texts.size());
    for (const auto &t : texts) {
        if (!seen.contains(t)) {
            seen.insert(t);
            distinct << t;
        }
    }
    // Each distinct text gets its sort key once, and the sort compares the keys, not the strings.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(distinct.size()));
    for (const auto &t : distinct) {
        keys.push_back(collation.sortKey(t));
    }
    std::vector<int> order(size_t(distinct.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });

    QHash<QString, int> ranks;
    ranks.reserve(distinct.size());
    int rank = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank only advances when a key differs from the one before it in sorted order.
        if (i == 0 || keys[order[i]].compare(keys[order[i - 1]]) != 0) {
            ++rank;
        }
        ranks.insert(distinct[order[i]], rank);
    }
    return ranks;
}

// Fast path for texts that are already in collation order: only neighbours are compared, n−1
// comparisons in all, and equal neighbours share a rank. The first pair out of order returns an
// empty hash, which Ranks::of reads as "sort fully".
QHash<QString, int> orderedCollationRanks(const QStringList &texts, const NameComparison &collation)
{
    QHash<QString, int> ranks;
    ranks.reserve(texts.size());
    int rank = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            const int order = collation.compare(texts[i - 1], texts[i]);
            if (order > 0) {
                return {};
            }
            rank += order < 0 ? 1 : 0;
        }
        ranks.insert(texts[i], rank);
    }
    return ranks;
}

// True only when every app's name and category have a rank; an empty list gives true.
bool Ranks::covers(const QList<AppItem> &apps) const
{
    return std::all_of(apps.begin(), apps.end(), [this](const AppItem &app) {
        return names.contains(app.name()) && categories.contains(app.category());
    });
}

Ranks Ranks::of(const QList<AppItem> &apps, const NameComparison &collation)
{
    QStringList names;
    QStringList categories;
    names.reserve(apps.size());
    categories.reserve(apps.size());
    for (const auto &app : apps) {
        names << app.name();
        categories << app.category();
    }
    Ranks ranks;
    ranks.names = orderedCollationRanks(names, collation);
    // Empty when the names were out of order (or there were none); the full ranking is used then.
    // Categories always take the full ranking.
    if (ranks.names.isEmpty()) {
        ranks.names = collationRanks(names, collation);
    }
    ranks.categories = collationRanks(categories, collation);
    return ranks;
}

std::vector<int> nameRanks(const QList<AppItem> &apps, const Ranks &ranks, const NameComparison &collation)
{
    return ranksOf(apps, ranks.names, nameOf, collation);
}

std::vector<int> categoryRanks(
    const QList<AppItem> &apps, const Ranks &ranks, const NameComparison &collation)
{
    return ranksOf(apps, ranks.categories, categoryOf, collation);
}

QList<AppItem> sorted(const QList<AppItem> &apps, AppSortOption option, const QSet<QString> &recentUrlTexts,
    const Ranks &ranks, const NameComparison &collation)
{
    QList<AppItem> out;
    out.reserve(apps.size());
    for (const quint32 i : order(apps, option, recentUrlTexts, ranks, collation)) {
        out << apps[i];
    }
    return out;
}

std::vector<quint32> order(const QList<AppItem> &apps, AppSortOption option,
    const QSet<QString> &recentUrlTexts, const Ranks &ranks, const NameComparison &collation)
{
    return keyOrder(AppSortOptions::keys(option, apps, recentUrlTexts, ranks, collation));
}

// m_position is the inverse permutation: m_position[i] is the place of index i in the order. The
// order must be a permutation of 0..n−1. For example, {2, 0, 1} gives positions {1, 2, 0}.
Positions::Positions(std::vector<quint32> order)
    : m_order(std::move(order))
    , m_position(m_order.size())
{
    for (size_t k = 0; k < m_order.size(); ++k) {
        m_position[m_order[k]] = quint32(k);
    }
}

// Sets one bit per index at its position, then reads the bits from low to high, which yields the
// indexes in order without a sort. Duplicate indexes collapse to one. With order {2, 0, 1} and
// indexes {0, 2}, positions 1 and 0 are marked, and the output is 2, 0.
std::vector<quint32> Positions::arrange(const std::vector<quint32> &indexes) const
{
    std::vector<quint64> marks((m_order.size() + 63) / 64);
    for (const quint32 index : indexes) {
        const quint32 at = m_position[index];
        marks[at / 64] |= quint64(1) << (at % 64);
    }
    std::vector<quint32> out;
    out.reserve(indexes.size());
    for (size_t word = 0; word < marks.size(); ++word) {
        // bits &= bits − 1 clears the lowest set bit; countr_zero gives that bit's place within
        // the word.
        for (quint64 bits = marks[word]; bits != 0; bits &= bits - 1) {
            out.push_back(m_order[word * 64 + size_t(std::countr_zero(bits))]);
        }
    }
    return out;
}

// An empty query matches nothing. Items are deduplicated by id, keeping the first; ids in
// hiddenPaths are skipped; a case-insensitive substring of the name or the category matches.
QList<AppItem> search(const QList<AppItem> &apps, const QSet<QString> &hiddenPaths, const QString &query,
    const Ranks &ranks, const NameComparison &collation)
{
    if (query.isEmpty()) {
        return {};
    }
    QList<AppItem> matches;
    QSet<QString> seen;
    seen.reserve(apps.size());
    for (const auto &app : apps) {
        if (seen.contains(app.id())) {
            continue;
        }
        seen.insert(app.id());
        if (hiddenPaths.contains(app.id())) {
            continue;
        }
        if (app.name().contains(query, Qt::CaseInsensitive)
            || app.category().contains(query, Qt::CaseInsensitive)) {
            matches << app;
        }
    }

    const QString lowerQuery = query.toLower();
    const std::vector<int> names = nameRanks(matches, ranks, collation);
    std::vector<qint64> keys;
    keys.reserve(size_t(matches.size()));
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const QString &name = matches[i].name();
        const bool exact = collation.compare(name, query) == 0;
        const bool prefix
            = name.contains(query, Qt::CaseInsensitive) && name.toLower().startsWith(lowerQuery);
        // Group 0 is a name that collates equal to the query. Group 1 is a name that starts with
        // it, ignoring case. Group 2 is everything else, including matches on the category alone.
        const qint64 group = exact ? 0 : (prefix ? 1 : 2);
        // The group sits above bit 32 and the non-negative name rank below it, so the group
        // decides first. Group 1 with rank 7 gives 4294967303.
        keys.push_back((group << 32) + names[size_t(i)]);
    }
    return inKeyOrder(matches, keys);
}

} // namespace brimlark::CatalogOrdering
