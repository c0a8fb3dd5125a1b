#include "game/record/NTreeRanking.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using testing::UnorderedElementsAre;

TEST(NTreeRankingTest, NamesInnerNodesByIndexAndLeavesByScore)
{
    const NTreeRanking tree(3, 2, "P", "c");
    std::set<std::string> nodes;
    EXPECT_TRUE(tree.getNodesToUpdateScore(nodes, 5));
    EXPECT_THAT(nodes, UnorderedElementsAre("P/s1/c", "P/s1/s5/c"));
    EXPECT_TRUE(tree.getNodesToFindRank(nodes, 4));
    EXPECT_THAT(nodes, UnorderedElementsAre("P/s1/s5/c", "P/s1/s6/c", "P/s2/c"));

    EXPECT_FALSE(tree.getNodesToUpdateScore(nodes, 0));
    EXPECT_FALSE(tree.getNodesToUpdateScore(nodes, 10));
    EXPECT_FALSE(tree.getNodesToFindRank(nodes, 9));
    EXPECT_TRUE(nodes.empty());
}

TEST(NTreeRankingTest, TheCountersGiveThePlayersAboveEveryScore)
{
    const NTreeRanking tree(3, 3, "P", "c");
    std::map<std::string, int> counters;
    std::set<std::string> added, removed;
    // Three players, who end at 27, 14 and 14.
    for (const auto& [from, to] : {std::pair{0, 1}, {1, 27}, {0, 13}, {13, 14}, {0, 14}}) {
        ASSERT_TRUE(tree.getNodesToUpdateScore(added, removed, to, from));
        for (const std::string& path : added)
            ++counters[path];
        for (const std::string& path : removed)
            --counters[path];
    }

    for (int score = 0; score < tree.getMaxScore(); ++score) {
        std::set<std::string> nodes;
        tree.getNodesToFindRank(nodes, score);
        int above = 0;
        for (const std::string& path : nodes)
            above += counters[path];
        EXPECT_EQ(above, score < 14 ? 3 : 1) << score;
    }
}

} // namespace
