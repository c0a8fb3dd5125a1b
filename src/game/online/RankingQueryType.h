#pragma once

// What is read of a ranking.
enum class RankingQueryType : int {
    BestList = 0,   // its top entries
    ZeroBucket = 1, // the counter of all its players, asked with bucket index 1
    NextBucket = 2, // the counter of the bucket above the player's
};

inline constexpr int kRankingQueryTypeCount = 3;
