/*
 * Maps each residual category to a fixed row of id, display title, icon name and colour, held in
 * an array indexed by the enum's value, so enum order is row order. A compile-time check rejects
 * any row left empty. allCases lists the indices in that order, the accessors read one field of a
 * row, and fromId searches the ids linearly.
 */
#include "uninstaller/ResidualCategory.h"

#include <array>

namespace brimlark {

namespace {
struct Row
{
    const char *id;
    const char *title;
    const char *icon;
    const char *color;
};

// Sized by the enum: a category added without its row leaves an empty row,
// which the check below refuses.
constexpr std::array<Row, size_t(ResidualCategory::count)> s_rows = { {
    { "appBundle", "Application", "app.fill", "#FF3B30" },
    { "preferences", "Preferences", "slider.horizontal.3", "#007AFF" },
    { "appSupport", "Application Support", "folder.fill", "#5856D6" },
    { "caches", "Caches", "internaldrive.fill", "#FF9500" },
    { "logs", "Logs", "doc.text.fill", "#34C759" },
    { "containers", "Containers", "shippingbox.fill", "#30B0C7" },
    { "groupContainers", "Group Containers", "square.grid.2x2.fill", "#30B0C7" },
    { "launchAgents", "Launch Agents & Daemons", "bolt.fill", "#FF2D55" },
    { "crashReports", "Crash Reports", "exclamationmark.triangle.fill", "#FF6B35" },
    { "savedState", "Saved State", "externaldrive.badge.timemachine", "#8E8E93" },
    { "extensions", "Extensions", "puzzlepiece.extension.fill", "#AF52DE" },
    { "receipts", "Receipts", "doc.badge.checkmark", "#32ADE6" },
    { "other", "Other", "archivebox.fill", "#8E8E93" },
} };

// Evaluated at compile time: an enum value with no initialiser gets a zero-filled row, whose null
// pointers fail here.
constexpr bool everyCategoryHasARow()
{
    for (const Row &r : s_rows) {
        if (r.id == nullptr || r.title == nullptr || r.icon == nullptr || r.color == nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(everyCategoryHasARow(), "each residual category needs its row");

// The category must be below count; count itself has no row.
const Row &row(ResidualCategory category)
{
    return s_rows[size_t(category)];
}
} // namespace

const QList<ResidualCategory> &ResidualCategories::allCases()
{
    // Built once on first call; the order is the enum's, so index 0 is appBundle and the last is
    // other.
    static const QList<ResidualCategory> all = [] {
        QList<ResidualCategory> list;
        for (size_t i = 0; i < s_rows.size(); ++i) {
            list.append(ResidualCategory(i));
        }
        return list;
    }();
    return all;
}

QString ResidualCategories::title(ResidualCategory category)
{
    return QString::fromUtf8(row(category).title);
}

QString ResidualCategories::systemIconName(ResidualCategory category)
{
    return QString::fromUtf8(row(category).icon);
}

QString ResidualCategories::accentColor(ResidualCategory category)
{
    return QString::fromUtf8(row(category).color);
}

QString ResidualCategories::id(ResidualCategory category)
{
    // Ids are plain ASCII and read as Latin-1; titles, icons and colours go through UTF-8.
    return QString::fromLatin1(row(category).id);
}

std::optional<ResidualCategory> ResidualCategories::fromId(const QString &id)
{
    for (size_t i = 0; i < s_rows.size(); ++i) {
        // Exact, case-sensitive match: "caches" finds caches, "Caches" gives nullopt.
        if (id == QLatin1String(s_rows[i].id)) {
            return ResidualCategory(i);
        }
    }
    return std::nullopt;
}

} // namespace brimlark
