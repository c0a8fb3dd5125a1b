#pragma once

#include "game/data/DataBase.h"
#include "game/data/RankingType.h"

#include <deque>

// One ranking. The server keeps a counter per score bucket, so that the players above a score can be counted
// without reading them all.
class DataRanking final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataRanking)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    // The first bucket whose bound is at least the score, or the one past the last bound.
    int getBucketIndex(int score) const;

    Util::String name_g;
    int maxBucket = 100;
    int showTopN = 10;

    RankingType _rankingType = RankingType::None;
    RankingGroup _rankingGroup = RankingGroup::None;
    std::deque<int> _bucketBounds;

private:
    int groupType = 0;
    Util::String scoreRange;
};
