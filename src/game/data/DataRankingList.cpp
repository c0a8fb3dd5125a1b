/*
 * Expands each ranking's listed score bounds into buckets and finds the buckets that a rising
 * score passes into. Install has to run first, as the bucket search reads the expanded bounds.
 */
#include "game/data/DataRankingList.h"

#include "framework/util/UsefulFunction.h"
#include "game/data/DataTableSupport.h"

#include <algorithm>

DEFINE_PROPERTIES(DataRanking)
{
    PROPERTY(groupType);
    PROPERTY(name_g);
    PROPERTY(scoreRange);
    PROPERTY(maxBucket);
    PROPERTY(showTopN);
}

void DataRanking::Install()
{
    _rankingGroup = static_cast<RankingGroup>(groupType);
    __UsefulFunction::extractNumbersFromString(scoreRange, _bucketBounds);

    // The listed bounds go on at the pace of their last two.
    if (_bucketBounds.size() < 2)
        return;
    // Bounds 100, 200, 350 with a maxBucket of 5 have a pace of 150 and grow by 500 and 650.
    const int pace = _bucketBounds.back() - _bucketBounds[_bucketBounds.size() - 2];
    while (std::ssize(_bucketBounds) < maxBucket)
        _bucketBounds.push_back(_bucketBounds.back() + pace);
}

int DataRanking::getBucketIndex(int score) const
{
    // More bounds may be listed than maxBucket allows; those beyond it are ignored.
    const int boundCount = std::min(maxBucket, static_cast<int>(_bucketBounds.size()));
    int index = 0;
    // The search relies on ascending bounds. A score equal to a bound stays in its bucket: with
    // 100, 200, 350 a score of 200 gives 1, and 201 gives 2.
    while (index < boundCount && _bucketBounds[index] < score)
        ++index;
    return index;
}

void DataRanking::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, groupType, scoreRange, maxBucket, showTopN);
}

DEFINE_DATA_LIST(DataRankingList)

void DataRankingList::Install()
{
    installEach([](int key, const auto& ranking) {
        ranking->Install();
        ranking->_rankingType = static_cast<RankingType>(key);
    });
}

std::deque<int> DataRankingList::getRankingIndexToUpdate(RankingType type, int oldScore, int newScore) const
{
    std::deque<int> buckets;
    if (oldScore >= newScore)
        return buckets;

    const int last = getNextBucketIndex(type, newScore);
    // The old score's bucket is excluded. With bounds 100, 200, 350, 500, rising from 150 to 400
    // goes from bucket 1 to 3 and gives 2 and 3.
    for (int bucket = getNextBucketIndex(type, oldScore) + 1; bucket <= last; ++bucket)
        buckets.push_back(bucket);
    return buckets;
}

int DataRankingList::getNextBucketIndex(RankingType type, int score) const
{
    const auto ranking = getData(type);
    return ranking ? ranking->getBucketIndex(score) : 0;
}

int DataRankingList::getMaxTopN() const
{
    int most = 0;
    for (const auto& [key, ranking] : List)
        most = std::max(most, ranking->showTopN);
    return most;
}
