#pragma once

#include <array>
#include <cstddef>

// The Library folders the residual scan reads, in step order. The root helper
// removes only below these (and bundles in the application folders), so this
// one list is the trust boundary as well as the scan's: both read it. No Qt:
// the helper links none.
namespace brimlark {

enum class ResidualFolder {
    homePreferences,
    systemPreferences,
    appSupport,
    caches,
    logs,
    containers,
    groupContainers,
    homeLaunchAgents,
    systemLaunchAgents,
    launchDaemons,
    crashReports,
    savedState,
    extensions,
    receipts,
    // Not a folder: how many there are. New folders go above.
    count,
};

struct ResidualFolderPlace
{
    ResidualFolder folder;
    // Below the account's home; otherwise below the system root.
    bool inHome;
    const char *relative;
};

// Sized by the enum: a folder added without its row leaves an empty row,
// which the check below refuses.
inline constexpr std::array<ResidualFolderPlace, std::size_t(ResidualFolder::count)> s_residualFolders = { {
    { ResidualFolder::homePreferences, true, "Library/Preferences" },
    { ResidualFolder::systemPreferences, false, "Library/Preferences" },
    { ResidualFolder::appSupport, true, "Library/Application Support" },
    { ResidualFolder::caches, true, "Library/Caches" },
    { ResidualFolder::logs, true, "Library/Logs" },
    { ResidualFolder::containers, true, "Library/Containers" },
    { ResidualFolder::groupContainers, true, "Library/Group Containers" },
    { ResidualFolder::homeLaunchAgents, true, "Library/LaunchAgents" },
    { ResidualFolder::systemLaunchAgents, false, "Library/LaunchAgents" },
    { ResidualFolder::launchDaemons, false, "Library/LaunchDaemons" },
    { ResidualFolder::crashReports, true, "Library/Logs/DiagnosticReports" },
    { ResidualFolder::savedState, true, "Library/Saved Application State" },
    { ResidualFolder::extensions, true, "Library/Extensions" },
    { ResidualFolder::receipts, false, "Library/Receipts" },
} };

// The row of a folder: rows stand in the enum's order (checked below).
constexpr const ResidualFolderPlace &residualFolder(ResidualFolder folder)
{
    return s_residualFolders[static_cast<std::size_t>(folder)];
}

namespace residual_folders_detail {
constexpr bool eachFolderOnce()
{
    for (std::size_t i = 0; i < s_residualFolders.size(); ++i) {
        if (static_cast<std::size_t>(s_residualFolders[i].folder) != i || !s_residualFolders[i].relative) {
            return false;
        }
    }
    return true;
}
static_assert(eachFolderOnce(), "one row per folder, in the enum's order");
} // namespace residual_folders_detail

} // namespace brimlark
