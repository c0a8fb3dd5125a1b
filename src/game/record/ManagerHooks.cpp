#include "game/record/ManagerHooks.h"

#include "game/core/TableEntries.h"

ManagerHooks& managerHooks()
{
    static ManagerHooks hooks;
    return hooks;
}

std::vector<std::string_view> ManagerHooks::emptyEntries() const
{
    const TableEntry entries[] = {
        {"cloud", bool(cloud)},
        {"ticketCap", ticketCap > 0},
        {"makeTodayDailyQuests", bool(makeTodayDailyQuests)},
        {"badgePoints", bool(badgePoints)},
        {"grantEquipment", bool(grantEquipment)},
        {"tutorialStatesRead", bool(tutorialStatesRead)},
        {"soundSettingsRead", bool(soundSettingsRead)},
        {"leagueShares", bool(leagueShares)},
        {"leagueScoreTrees", bool(leagueScoreTrees)},
        {"rankingInfo", bool(rankingInfo)},
        {"bestRankingRead", bool(bestRankingRead)},
        {"bucketRankingRead", bool(bucketRankingRead)},
        {"inGameInfo", bool(inGameInfo)},
    };
    return ::emptyEntries<ManagerHooks>(entries);
}
