#pragma once

#include "game/record/UserDb.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class DataItem;
class DataRanking;

// One line of a best list. A line that nobody holds has the score 0.
struct BestRankingInfoBase {
    virtual ~BestRankingInfoBase() = default;

    // Turns `data` into the fields of the derived kind.
    virtual void parseData() {}

    std::string userId;
    std::string nick;
    int score = 0;
    std::string data;
};

// A line of a score ranking, with the game and the character that made the score.
struct BestScoreRankingInfo : BestRankingInfoBase {
    // Texts of older versions are shorter; the fields that they do not reach keep their values.
    void parseData() override;

    int level = 0;
    int chapter = 0;
    int reachedWave = 0;
    int infiniteWaveKillCount = 0;
    int totalKillCount = 0;
    int eliteKillCount = 0;
    int missionClearCount = 0;
    std::array<ItemDb, kEquipmentPositionCount> equipments; // data_index, rank, level and item_data only
    ItemDb attributeLevels;                                 // the levels of the battle attributes
    bool hasEquipment = false;
    // Shown beside the score where a ranking has a second measure; no line of the server carries one yet.
    int subScore = 0;
    std::shared_ptr<DataItem> avatar;
};

// A line of a best-item ranking.
struct BestItemRankingInfo : BestRankingInfoBase {
    void parseData() override { item.initFromString(data); }

    ItemDb item;
};

// The cloud-database manager moves a query on; a screen sets it back to Idle once it has used the answer.
enum class RankingQueryState : int { Idle = 0, Sent = 1, Answered = 2 };

// What the client knows of one server-wide ranking.
struct RankingInfo {
    int zeroBucketQueryTime = 0;
    RankingQueryState zeroBucketState = RankingQueryState::Idle;
    int zeroBucketCount = 0; // players in this ranking

    int nextBucketQueryTime = 0;
    RankingQueryState nextBucketState = RankingQueryState::Idle;
    int nextBucketCount = 0; // players in the buckets above the player's

    std::shared_ptr<DataRanking> rankingData;

    int bestQueryTime = 0;
    RankingQueryState bestState = RankingQueryState::Idle;
    std::deque<std::shared_ptr<BestRankingInfoBase>> bestList; // always showTopN lines, the best first

    // The whole percent, 0 to 99, of the counted players that a best beats; none where a share would say nothing: for a
    // player without a best, or with nobody counted beside the player. The count may be read before a first best has
    // been added to it, and then one other player cannot be told from none, so that case has no share either.
    std::optional<int> shareBeatenBy(int ownBest) const;
};
