#pragma once

#include <set>
#include <string>
#include <vector>

// Names the counters of a league's score tree in the cloud database. Each node covers a range of scores and counts
// the players whose best score lies in it, so a rank costs a handful of reads however many players there are.
// Inner nodes are called "s<child index>", leaves "s<score>". Every operation clears the sets that it fills.
class NTreeRanking {
public:
    NTreeRanking(int branchingFactor, int depth, const std::string& pathPrefix, const std::string& counterName);

    int getMinScore() const { return kMinScore; }
    int getMaxScore() const { return m_maxScore; }
    int getMaxTreeDepth() const { return m_depth; }

    // The counters that a score lies under, one per level; false for a score out of range.
    bool getNodesToUpdateScore(std::set<std::string>& nodes, int score) const;
    // The counters to raise and to lower when a best score rises. An old score of 0 means that there was none.
    bool getNodesToUpdateScore(std::set<std::string>& added, std::set<std::string>& removed, int newScore,
                               int oldScore) const;
    // The counters whose sum is the number of players above a score; false when nobody can be.
    bool getNodesToFindRank(std::set<std::string>& nodes, int score) const;

private:
    static constexpr int kMinScore = 1;

    // One level of the way from the root to a score: the number in the child's name, and that of its last sibling.
    struct Turn {
        std::string parentPath;
        int child;
        int lastSibling;
    };

    std::vector<Turn> wayTo(int score) const;
    std::string counterPath(const std::string& parentPath, int child) const;

    std::string m_pathPrefix;
    std::string m_counterName;
    int m_branchingFactor;
    int m_depth;
    int m_maxScore = 1;
};
