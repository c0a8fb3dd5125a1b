/*
 * Compares the hooks in use with a default-constructed set, member by member, to show that the
 * managers have filled them.
 */
#include "game/record/ManagerHooks.h"

#include "game/managers/UserInfoManager.h"

#include "support/game/FilledEntries.h"

#include <gtest/gtest.h>

// A hook that the managers forgot would otherwise answer nothing where the record asks it, and hide the gap.
TEST(ManagerHooks, EveryHookIsEmptyUntilTheManagersFillIt)
{
    const ManagerHooks blank;
    const ManagerHooks& hooks = managerHooks();
    // The checker takes a name for its report and a member pointer to look at in both sets. A hook
    // added to ManagerHooks needs its own line here, or its gap goes unnoticed.
    const auto check = filled(blank, hooks);
    check("cloud", &ManagerHooks::cloud);
    check("makeTodayDailyQuests", &ManagerHooks::makeTodayDailyQuests);
    check("badgePoints", &ManagerHooks::badgePoints);
    check("grantEquipment", &ManagerHooks::grantEquipment);
    check("tutorialStatesRead", &ManagerHooks::tutorialStatesRead);
    check("soundSettingsRead", &ManagerHooks::soundSettingsRead);
    check("leagueShares", &ManagerHooks::leagueShares);
    check("leagueScoreTrees", &ManagerHooks::leagueScoreTrees);
    check("rankingInfo", &ManagerHooks::rankingInfo);
    check("bestRankingRead", &ManagerHooks::bestRankingRead);
    check("bucketRankingRead", &ManagerHooks::bucketRankingRead);
    check("inGameInfo", &ManagerHooks::inGameInfo);
    EXPECT_EQ(hooks.ticketCap, UserInfoManager::kTicketCap);
}
