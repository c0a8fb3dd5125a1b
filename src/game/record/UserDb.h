#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/GameMode.h"
#include "game/data/ItemDb.h"
#include "game/data/ItemIndex.h"
#include "game/data/RankingType.h"
#include "game/record/CommonDb.h"
#include "game/record/LeagueKind.h"
#include "game/record/RankingDb.h"

#include <array>
#include <map>

inline constexpr int kItemSlotCount = 1000;
inline constexpr int kMasterItemSlotCount = 100;

// The rankings that the server keeps lists for: all that come before the best-item rankings.
inline constexpr int kListedRankingCount = toInt(RankingType::BestWeapon0);

// The check boxes of the pause screen.
enum class SettingCheckState : int { SkipCountdown = 0, HideLeftTooltip = 1, HideRightTooltip = 2 };
inline constexpr int kSettingCheckCount = 3;

struct SettingDb {
    bool bgm_on = true;
    bool effect_on = true;
    int bgm_volume = 100;    // 0 to 100
    int effect_volume = 100; // 0 to 100
    std::map<SettingCheckState, bool> check_state;
};

struct StackableItemDb {
    int amount = 0;
};

enum class QuestState : int { InProgress = 0, RewardWaiting = 1, Finished = 2 };

struct QuestDb {
    int step = 0;
    int value = 0;
    QuestState state = QuestState::InProgress;
};

struct CharacterDb {
    CharacterDb() { equipped.fill(kNoSlot); }

    int level = 0;
    float exp = 0;                                     // towards the next level; saved as its whole part
    std::array<int, kEquipmentPositionCount> equipped; // per position a slot of UserDb::item, or kNoSlot
    ItemDb ability;                                    // the battle attributes
    ItemDb ability2;                                   // the growth attributes
    ItemDb mission;                                    // the mission attributes
};

struct MasterTowerDb {
    MasterTowerDb() { equipped.fill(kNoSlot); }

    std::array<int, kMasterPositionCount> equipped; // per position a slot of UserDb::item2, or kNoSlot
};

// Progress in one game mode.
struct DungeonDb {
    int max_chapter = 0;      // the highest chapter cleared
    int max_phase = 0;        // the phases passed in the chapter after it
    int selected_chapter = 1; // the lobby's choice; not saved
};

// The player's entry in one league.
struct LeagueUserDb {
    int season_no = 0;
    int score = 0;
    bool is_rewarded = false; // the reward of that season was taken
    int max_difficulty = 0;
    int rank = 0; // the player's place, from 1; 0 until it has been read. Not saved
};

// Items by slot, for a collection apart from the record's fixed slots.
struct InventoryDb {
    std::map<int, ItemDb> items;
};

// Everything that the game keeps for the signed-in account. Code changes the fields in place and then stages the
// changed keys with CUserManager::stackDataToFlush. The maps are read with [], which gives an entry that was never
// written its defaults. Each member is saved as the section of the same name.
struct UserDb {
    UserDb() = default;
    UserDb(const UserDb&) = delete;
    UserDb& operator=(const UserDb&) = delete;

    bool is_loaded = false;
    CommonDb common;
    SettingDb setting;
    std::map<ItemIndex, StackableItemDb> stack_item;
    std::array<ItemDb, kItemSlotCount> item;        // equipment and runestones
    std::array<ItemDb, kMasterItemSlotCount> item2; // master equipment
    std::map<int, QuestDb> quest;                   // by quest key
    CharacterDb character;
    MasterTowerDb master_tower;
    std::map<GameMode, DungeonDb> dungeon;
    std::map<RankingType, RankingDb> ranking;
    std::map<LeagueType, LeagueUserDb> league_rank;
    std::map<LeagueType, LeagueUserDb> league_infinite;

    std::map<LeagueType, LeagueUserDb>& leagueEntries(LeagueKind kind)
    {
        return kind == LeagueKind::Rank ? league_rank : league_infinite;
    }

    // The item at a position; null when the position is empty or names no slot that holds an item.
    ItemDb* equippedItem(EquipmentIndex position);
    ItemDb* equippedMasterItem(MasterEquipmentIndex position);
};
