/*
 * Checks how gameplay tables turn short text rows into lookups by enum value, score, experience or
 * chapter. Each test installs the tables it needs and asks them through their getters. Whether a
 * miss is silent or stops the application differs by table, and takeStop tells these apart, while
 * takeProblems collects reports on the rows themselves.
 */
#include "TableTest.h"

#include "game/data/DataDungeonCommonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataGameMatchList.h"
#include "game/data/DataIngameLevelList.h"
#include "game/data/DataIngameMissionList.h"
#include "game/data/DataSkillList.h"
#include "game/data/DataUiStringList.h"

using namespace testing;

using GameplayTablesTest = TableTest;

TEST_F(GameplayTablesTest, EnemiesGetTheirKindsAndBothSkillTexts)
{
    // The texts go in before the enemy that names them: skillDesc STUN is looked up as STUN and as
    // STUN_S.
    installTable(tables().m_uiStringList, {"STUN: Explain_g=Stuns a tower", "STUN_S: Explain_g=Stun"});
    const auto& enemies =
        installTable(tables().m_enemyList, {"1:", "1001: enemyType=2; hpType=1; skillType=2; skillDesc=STUN"});

    const DataEnemy& boss = *enemies.getData(1001);
    EXPECT_THAT(std::tie(boss.key, boss.kind, boss.hpKind, boss.skillKind, boss.skillText, boss.skillShortText),
                FieldsAre(1001, EnemyType::Boss, EnemyHpType::Shield, EnemySkillType::Stun, "Stuns a tower", "Stun"));
    // An enemy without a skillDesc gets an empty text, not the bare suffix _S.
    EXPECT_EQ(enemies.getData(1)->skillShortText, "");
}

TEST_F(GameplayTablesTest, AnAbsentModeStopsButAnAbsentEventGameDoesNot)
{
    const auto& modes = installTable(tables().m_dungeonCommonList, {"2: enemyRange=1~3 5; bossRange=-4,7"});
    // The tilde is just another separator: 1~3 5 gives 1, 3 and 5, without a 2. In the boss range
    // the minus stays part of its number.
    EXPECT_THAT(modes.GetData(GameMode::Hard)->enemies, ElementsAre(1, 3, 5));
    EXPECT_THAT(modes.GetData(GameMode::Hard)->bosses, ElementsAre(-4, 7));

    const auto& games =
        installTable(tables().m_eventGameList, {"5: gameTrialItemKey=155; rewardRatio0=0.5; rewardRatio2=2"});
    EXPECT_EQ(games.getData(GameRule::EventHpOnly)->trialItem, 155);
    // The missing rewardRatio1 keeps its place as 0.
    EXPECT_THAT(games.getData(GameRule::EventHpOnly)->rewardRatios, ElementsAre(0.5f, 0, 2));
    EXPECT_FALSE(games.getData(GameRule::None));
    EXPECT_FALSE(takeStop());

    EXPECT_FALSE(modes.GetData(GameMode::Pvp));
    EXPECT_TRUE(takeStop());
}

TEST_F(GameplayTablesTest, MatchRangesIncludeTheirBoundsAndComeLargestStepFirst)
{
    auto& ranges = installTable(tables().m_gameMatchList, {"6/2: minScore=900; maxScore=999", "6/1: maxScore=100",
                                                           "6/2: minScore=50; maxScore=200"});

    EXPECT_THAT(ranges.getMatchRange(GameMode::Pvp, 50), ElementsAre(2, 1));
    EXPECT_THAT(ranges.getMatchRange(GameMode::Pvp, 200), ElementsAre(2));
    // The later 6/2 row replaced the earlier one, so the range 900 to 999 is gone.
    EXPECT_THAT(ranges.getMatchRange(GameMode::Pvp, 950), IsEmpty());
    EXPECT_THAT(ranges.getMatchRange(GameMode::Normal, 50), IsEmpty());
}

TEST_F(GameplayTablesTest, LevelsFollowTheRunningTotal)
{
    const auto& levels =
        installTable(tables().m_ingameLevelList, {"1: requiredExp=10", "2: requiredExp=20", "4: requiredExp=30"});

    EXPECT_EQ(levels.getMaxLevel(), 3);
    // The running totals are 10, 30 and 60. At 29.9 the level is still 1; at 30 it jumps to 3, one
    // below the key 4 of the next row.
    for (const auto& [exp, level] : {std::pair{-1.0f, 0}, {9.5f, 0}, {10, 1}, {29.9f, 1}, {30, 3}, {1000, 3}})
        EXPECT_EQ(levels.getLevel(exp), level) << exp;
}

TEST_F(GameplayTablesTest, TheFirstMissionOfAKindServesAndShortListsAreReported)
{
    const auto& missions = installTable(
        tables().m_ingameMissionList,
        {"6: missionType=2", "4: missionType=2; maxStep=2; completeValue=10|20; rewardSp=1 2; score=100; mana=3,4"});

    // Row 4 has a maxStep of 2 but a single score, which is reported. It serves although row 6 is
    // listed first, because the lower key comes first.
    EXPECT_THAT(takeProblems(), SizeIs(1));
    const DataIngameMission& mission = *missions.getData(IngameMissionType::ClearWaves);
    EXPECT_THAT(mission.completeValues, ElementsAre(10, 20));
    EXPECT_THAT(mission.rewardSps, ElementsAre(1, 2));
    EXPECT_THAT(mission.scores, ElementsAre(100));
    EXPECT_THAT(mission.manas, ElementsAre(3, 4));
    EXPECT_FALSE(missions.getData(IngameMissionType::UseSkills));
}

TEST_F(GameplayTablesTest, TheLastSkillOfATypeServesAndLeaguesGoByTheOpeningValue)
{
    auto& skills = installTable(tables().m_skillList, {"9: skillType=2; skillGroup=1; openChapterNo=35",
                                                       "5: skillType=2; skillGroup=1; openChapterNo=36"});

    // Rows sort by key, so the last of the type is 9, not 5: it opens at 35 and is Second, while
    // 36 makes row 5 First.
    EXPECT_EQ(skills.getData(SkillType::SpPerWave)->getLeagueType(), LeagueType::Second);
    EXPECT_EQ(skills.skillsByGroup.count(kLeagueSkillGroup), 2u);
    EXPECT_THAT(skills.getNewSkillsByChapterNo(7), IsEmpty());
    EXPECT_EQ(skills.getNewSkillsByChapterNo(36).at(0)->getLeagueType(), LeagueType::First);
    EXPECT_THAT(takeProblems(), SizeIs(1));
}
