#include "game/record/ManagerHooks.h"

#include "game/core/TableEntries.h"

ManagerHooks& managerHooks()
{
    static ManagerHooks hooks;
    return hooks;
}

std::vector<std::string_view> ManagerHooks::emptyEntries() const
{
    // In the order of the fields.
    static constexpr std::string_view names[] = {
        // The user store
        "cloud",
        "ticketCap",
        "makeTodayDailyQuests",
        "badgePoints",
        "grantEquipment",
        "tutorialStatesRead",
        "soundSettingsRead",
        // Leagues and rankings
        "leagueShares",
        "leagueScoreTrees",
        "rankingInfo",
        "bestRankingRead",
        "bucketRankingRead",
        // The PvP manager
        "inGameInfo",
    };
    return ::emptyEntries(*this, names);
}
