#pragma once

#include "game/core/EnumValue.h"

enum class QuestCategory : int {
    None = -1,
    General = 0,
    Achievement = 1,
    Mission = 2,
    BattlePass = 3,
    Daily = 4,
    DailyBonus = 5,
};

constexpr int kQuestCategoryCount = 6;

// The event that advances a quest.
enum class QuestCompleteType : int {
    None = -1,
    PlayerLevel = 1,
    GamesPlayed = 2,
    EnemiesKilled = 3,
    GoldGained = 4,
    EquipmentBoxesOpened = 5, // the argument is 0 for great boxes, 1 for epic ones
    EquipmentFused = 6,
    ItemUpgraded = 7,
    TutorialsCompleted = 8,
    RankLeagueGames = 9,

    // The argument is the chapter, for the two Ranking values the ranking, for EventGameWaves the event rule.
    NormalChapterPhases = 101,
    HardChapterPhases = 102,
    ExtremeChapterPhases = 103,
    RankingProgress = 104,
    ChapterKills = 111,
    NormalChapterCleared = 121,
    HardChapterCleared = 122,
    ExtremeChapterCleared = 123,
    RankingScore = 144,
    EventGameWaves = 151,

    BattlePassPhases = 300,

    DailyAttendance = 3000,
    DailyTimeReward = 3001,
    DailyRankLeaguePlayed = 3002,
    DailyRankLeagueCleared = 3003,
    DailyEquipmentUpgraded = 3004,
    DailyEquipmentFused = 3005,
    DailyChapterPlayed = 3006,
    DailyChapterCleared = 3007,
    DailyEventGamePlayed = 3008,
    DailyShieldOnlyCleared = 3009,
    DailyHpOnlyCleared = 3010,
    DailyKillsInOneGame = 3011,
    DailyMissionsInOneGame = 3012,
    DailyFusionRank = 3013,
    DailyCriticalLevel = 3014,
    DailyEliteTowersSummoned = 3015,
    DailyNormalTowersSummoned = 3016,
    DailyLuckyBonuses = 3017,
    DailyShopPurchase = 3018,
    DailyMasterTowerCleared = 3019,
    DailySpeedRunCleared = 3020,

    DailyQuestsClaimed = 4000,
};

// The quests that a new battle-pass season resets. The first holds the rewards.
constexpr int kBattlePassQuestKey = 2001;
constexpr int kSecondBattlePassQuestKey = 2002;
