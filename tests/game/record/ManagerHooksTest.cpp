#include "game/record/ManagerHooks.h"

#include "game/managers/UserInfoManager.h"

#include <gtest/gtest.h>

// A hook that the managers forgot would otherwise answer nothing where the record asks it, and hide the gap.
TEST(ManagerHooks, EveryHookIsEmptyUntilTheManagersFillIt)
{
    const ManagerHooks blank;
    const ManagerHooks& hooks = managerHooks();
    const auto filled = [&](const char* name, const auto hook) {
        EXPECT_FALSE(blank.*hook) << name;
        EXPECT_TRUE(hooks.*hook) << name;
    };
    filled("cloud", &ManagerHooks::cloud);
    filled("makeTodayDailyQuests", &ManagerHooks::makeTodayDailyQuests);
    filled("badgePoints", &ManagerHooks::badgePoints);
    filled("grantEquipment", &ManagerHooks::grantEquipment);
    filled("tutorialStatesRead", &ManagerHooks::tutorialStatesRead);
    filled("soundSettingsRead", &ManagerHooks::soundSettingsRead);
    filled("leagueShares", &ManagerHooks::leagueShares);
    filled("leagueScoreTrees", &ManagerHooks::leagueScoreTrees);
    filled("rankingInfo", &ManagerHooks::rankingInfo);
    filled("bestRankingRead", &ManagerHooks::bestRankingRead);
    filled("bucketRankingRead", &ManagerHooks::bucketRankingRead);
    filled("inGameInfo", &ManagerHooks::inGameInfo);
    EXPECT_EQ(hooks.ticketCap, UserInfoManager::kTicketCap);
}
