#pragma once

#include "game/data/GameMode.h"
#include "game/data/GameRule.h"
#include "game/data/RankingType.h"
#include "game/record/RankingInfo.h"

#include <map>
#include <memory>

namespace firebase {
class Variant;
namespace database {
class DataSnapshot;
}
} // namespace firebase

// Holds what the client knows of the server-wide rankings, and records the player's own results in them. Every proc
// operation answers whether the record changed, and saves by itself.
class RankingManager {
public:
    // Builds the infos, once the tables have loaded.
    void initAfterLoadingScript();
    // The infos belong to no account, so a login leaves them as they are.
    void resetFromUserDb() {}
    void loadFromUserDb() {}

    // Empty for a ranking without a list.
    std::shared_ptr<RankingInfo> getRankingInfo(RankingType type) const;

    // The ranking that a game's score competes in, or None.
    static RankingType getScoreRankingType(GameMode mode, GameRule eventRule, int chapter, LeagueType league);
    // For a game that no ranking takes: logs what was wrong with it, then that it goes unrecorded (two assertion
    // lines).
    static void reportUnranked(GameMode mode, GameRule eventRule);

    // Answers of the cloud database.
    void loadBestRankingDataFromServerDb(RankingType type, const firebase::database::DataSnapshot* snapshot);
    void loadBestRankingDataFromServerDb(RankingType type, const firebase::Variant& answer);
    void loadBucketRankingDataFromServerDb(RankingType type, const firebase::database::DataSnapshot* snapshot,
                                           bool zeroBucket);
    void loadBucketRankingDataFromServerDb(RankingType type, const firebase::Variant& answer, bool zeroBucket);
    void convertRawDataToValuableData(RankingType type);

    bool procScore(GameMode mode, GameRule eventRule, int score, int chapter, int reachedWave, int totalKillCount,
                   int eliteKillCount, int missionClearCount, int infiniteWaveKillCount);
    // The rating is stored whenever it changes, also when it falls.
    bool procScoreForPvp(GameMode mode, int pvpScore, int chapter, int reachedWave, int totalKillCount,
                         int eliteKillCount, int missionClearCount);
    bool procClearedChapterAndPhase(GameMode mode, int chapter, int phase, int phaseCount);
    void gotNewItem(const ItemDb& item);

private:
    bool earnsPlaceInBestList(RankingType type, int score) const;

    std::map<RankingType, std::shared_ptr<RankingInfo>> infos;
};
