/*
 * Tests a tree of player counters that yields a rank without reading every score. A score change
 * names the nodes to raise and lower, and a rank query names the nodes whose counters add up to
 * the players strictly above a score. The tests keep the counters in a map, apply the named
 * changes and compare the sums with known or sorted results.
 */
#include "game/record/NTreeRanking.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using testing::UnorderedElementsAre;

// With 3 branches and 2 levels the tree holds scores 1 to 9. Node s1 covers 4 to 6, so the players
// above 4 are in leaves 5 and 6 and in s2, which covers 7 to 9. Each call replaces the set's
// contents, and a refused call leaves it empty. The top score 9 can be stored but not queried.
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
        // A from of 0 stands for a player not yet counted. A node on both the old and the new path
        // must end up unchanged, or the player would be counted twice there.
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
        // Ties do not count as above: at 14 the two players on 14 drop out and the one on 27
        // remains.
        EXPECT_EQ(above, score < 14 ? 3 : 1) << score;
    }
}

// The league trees, with thousands of players whose best scores rise at random: the counters agree with a plain
// sort of the scores at every probe, and at the ends of the range.
TEST(NTreeRankingTest, ALeagueTreeRanksAsASortDoes)
{
    const NTreeRanking tree(3, 9, "/league_rank/li0", "c");
    ASSERT_EQ(tree.getMaxScore(), 19683);
    // The fixed seed repeats the same scores on each run with the same standard library.
    std::mt19937 random(20261228);
    std::uniform_int_distribution<int> anyScore(1, tree.getMaxScore());
    std::map<std::string, int> counters;
    std::vector<int> best(4000, 0);
    std::set<std::string> added, removed;
    for (int round = 0; round < 3; ++round) {
        for (int& score : best) {
            const int raised = std::max(score, anyScore(random));
            // An unbeaten best moves no counters.
            if (raised == score)
                continue;
            ASSERT_TRUE(tree.getNodesToUpdateScore(added, removed, raised, score));
            for (const std::string& path : added)
                ++counters[path];
            for (const std::string& path : removed)
                --counters[path];
            score = raised;
        }
    }

    std::vector<int> sorted = best;
    std::sort(sorted.begin(), sorted.end());
    // The top score is left out because a rank query refuses it; the random probes are shifted
    // down by one for the same reason.
    std::vector<int> probes = {0, 1, tree.getMaxScore() - 1};
    for (int i = 0; i < 500; ++i)
        probes.push_back(anyScore(random) - 1);
    // The lowest 50 held scores make sure that ties with real players are probed.
    probes.insert(probes.end(), sorted.begin(), sorted.begin() + 50);
    for (const int score : probes) {
        std::set<std::string> nodes;
        ASSERT_TRUE(tree.getNodesToFindRank(nodes, score)) << score;
        // At most 3 leaves and 2 nodes on each of the 8 levels above them: 3 + 16 = 19.
        EXPECT_LE(nodes.size(), 19u);
        int above = 0;
        for (const std::string& path : nodes)
            above += counters[path];
        const auto higher = sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), score);
        EXPECT_EQ(above, higher) << score;
    }
    // Every level of the tree counts every player.
    EXPECT_EQ(counters["/league_rank/li0/s0/c"] + counters["/league_rank/li0/s1/c"] + counters["/league_rank/li0/s2/c"],
              static_cast<int>(best.size()));
}

} // namespace
