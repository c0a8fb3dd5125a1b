#pragma once

#include "game/data/DataListForms.h"
#include "game/data/DataRanking.h"

#include <deque>

// The ranking table, by RankingType.
class DataRankingList final : public KeyedDataList<int, DataRanking> {
    DECLARE_CLASS_WITH_PROPERTIES(DataRankingList)

    void Install();

    std::shared_ptr<DataRanking> getData(RankingType type) const { return KeyedDataList::getData(toInt(type)); }
    // The buckets that a score enters by rising, ascending.
    std::deque<int> getRankingIndexToUpdate(RankingType type, int oldScore, int newScore) const;
    int getNextBucketIndex(RankingType type, int score) const;
    int getMaxTopN() const;
};
