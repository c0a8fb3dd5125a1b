#pragma once

#include "game/core/EnumValue.h"

// A ranking; the key of the ranking table and the number under which the server keeps it.
enum class RankingType : int {
    None = -1,
    NormalProgress = 0,
    HardProgress = 1,
    ExtremeProgress = 2,
    MiniGame1 = 3,
    MiniGame2 = 4,
    Chapter1 = 5,
    Chapter2 = 6,
    Chapter3 = 7,
    Chapter4 = 8,
    Chapter5 = 9,
    Chapter6 = 10,
    Chapter7 = 11,
    Chapter8 = 12,
    RankLeague0 = 13,
    RankLeague1 = 14,
    RankLeague2 = 15,
    Chapter9 = 16,
    Chapter10 = 17,
    Pvp = 18,
    EventShieldOnly = 19,
    EventHpOnly = 20,
    EventMasterTower = 21,
    Chapter11 = 22,
    InfiniteLeague0 = 23,
    InfiniteLeague1 = 24,
    InfiniteLeague2 = 25,
    Chapter12 = 26,
    Chapter13 = 27,
    EventSpeedRun = 28,
    BestWeapon0 = 29,
    BestWeapon1 = 30,
    BestWeapon2 = 31,
    BestWeapon3 = 32,
    BestAccessory = 33,
};

constexpr int kRankingTypeCount = 34;

// The member of a numbered family, as in `RankingType::RankLeague0 + league`.
constexpr RankingType operator+(RankingType first, int offset)
{
    return static_cast<RankingType>(toInt(first) + offset);
}

// The group under which the ranking screens list a ranking.
enum class RankingGroup : int {
    None = -1,
    Progress = 0,
    MiniGame = 1,
    BestItem = 2,
    ChapterScore = 3,
    RankLeague = 4,
    Pvp = 5,
    EventGame = 6,
    InfiniteLeague = 7,
};

constexpr int kRankingGroupCount = 8;
