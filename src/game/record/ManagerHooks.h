#pragma once

#include "game/data/GameMode.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/data/RankingType.h"
#include "game/record/LeagueKind.h"
#include "game/record/LeagueSeasonDb.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class CloudGateway;
class NTreeRanking;
class RecordReader;
struct InGameInfo;
struct RankingInfo;
struct SettingDb;
namespace firebase::database {
class DataSnapshot;
}

// What the rooms below the per-user managers (the record, the cloud manager, the PvP manager) ask of them. The
// managers fill every entry (fillManagerHooks) when the start-up wires the game, before anything asks it. An entry
// that nobody filled is empty, and calling it throws std::bad_function_call, so that a missing hook fails where it is
// asked for instead of doing nothing.
struct ManagerHooks {
    using ScoreTrees = std::map<LeagueType, std::shared_ptr<NTreeRanking>>;
    using Shares = std::map<RankType, float>;

    // --- The user store
    // The cloud manager, through which CUserManager writes unless it is handed another.
    std::function<std::shared_ptr<CloudGateway>()> cloud;
    // How many tickets a new record starts with.
    int ticketCap = 0;
    // Draws today's daily quests and their rewards.
    std::function<void(std::deque<int>& quests, std::deque<int>& rewards)> makeTodayDailyQuests;
    std::function<int(ItemIndex badge)> badgePoints;
    // Puts a new item into the first free slot; false when all are taken.
    std::function<bool(ItemIndex index, ItemRank rank)> grantEquipment;
    // After the record's tutorial states were read, and its sound settings, with the keys that the reader met.
    std::function<void()> tutorialStatesRead;
    std::function<void(const SettingDb& setting, const RecordReader& keys)> soundSettingsRead;

    // --- Leagues and rankings
    // Of a league kind: the share of the players in each bracket or a better one, and the score tree of each league.
    std::function<const Shares&(LeagueKind kind)> leagueShares;
    std::function<const ScoreTrees&(LeagueKind kind)> leagueScoreTrees;
    std::function<std::shared_ptr<RankingInfo>(RankingType type)> rankingInfo;
    // Takes the answer of a query of the best players, or of a bucket.
    std::function<void(RankingType type, const firebase::database::DataSnapshot* answer)> bestRankingRead;
    std::function<void(RankingType type, const firebase::database::DataSnapshot* answer, bool zeroBucket)>
        bucketRankingRead;

    // --- The PvP manager
    // The game that the player is setting up.
    std::function<std::shared_ptr<InGameInfo>()> inGameInfo;

    // The names of the entries that nobody filled; a ticket cap of 0 counts as none.
    std::vector<std::string_view> emptyEntries() const;
};

ManagerHooks& managerHooks();
