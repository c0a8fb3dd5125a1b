/*
 * Maps a score to the counter paths of a tree in which each level splits its range into equal
 * parts. The update and rank queries both rest on wayTo, which lists the turns from the root to a
 * score's leaf; they differ in which nodes beside that way they take.
 */
#include "game/record/NTreeRanking.h"

#include "game/core/DebugLog.h"

namespace {

std::string childPath(const std::string& parentPath, int child)
{
    return parentPath + "/s" + std::to_string(child);
}

} // namespace

NTreeRanking::NTreeRanking(int branchingFactor, int depth, const std::string& pathPrefix,
                           const std::string& counterName)
    : m_pathPrefix(pathPrefix), m_counterName(counterName), m_branchingFactor(branchingFactor), m_depth(depth)
{
    // Yields the number of leaves: a factor of 10 and a depth of 3 give 1000.
    for (int level = 0; level < depth; ++level)
        m_maxScore *= branchingFactor;
}

bool NTreeRanking::getNodesToUpdateScore(std::set<std::string>& nodes, int score) const
{
    nodes.clear();
    if (score < kMinScore || score > m_maxScore)
        return false;

    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "getNodesToUpdateScore score(%d)", score);
    for (const Turn& turn : wayTo(score))
        nodes.insert(counterPath(turn.parentPath, turn.child));
    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "%s", nodes.rbegin()->c_str());
    return true;
}

bool NTreeRanking::getNodesToUpdateScore(std::set<std::string>& added, std::set<std::string>& removed, int newScore,
                                         int oldScore) const
{
    added.clear();
    removed.clear();
    if (newScore < oldScore)
        return false;
    if (oldScore == 0)
        return getNodesToUpdateScore(added, newScore);

    // With factor 10 and depth 3, going from 257 to 263 shares s2, so s2/s6 and its leaf s263 are
    // raised while s2/s5 and its leaf s257 are lowered. Equal scores leave both sets empty.
    getNodesToUpdateScore(added, newScore);
    getNodesToUpdateScore(removed, oldScore);
    // The ancestors that both scores share keep their counts.
    std::erase_if(added, [&](const std::string& path) { return removed.erase(path) > 0; });
    return true;
}

bool NTreeRanking::getNodesToFindRank(std::set<std::string>& nodes, int score) const
{
    nodes.clear();
    if (score < kMinScore - 1 || score >= m_maxScore)
        return false;

    // Follows the way to the next score and takes all later siblings, plus that leaf itself. For
    // 256 in a 1000-leaf tree of factor 10, these are s3 to s9, s2/s6 to s2/s9 and the leaves 257
    // to 260.
    const std::vector<Turn> way = wayTo(score + 1);
    for (const Turn& turn : way) {
        for (int sibling = turn.child + 1; sibling <= turn.lastSibling; ++sibling)
            nodes.insert(counterPath(turn.parentPath, sibling));
    }
    nodes.insert(counterPath(way.back().parentPath, way.back().child));
    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "total node count: %d", static_cast<int>(nodes.size()));
    return true;
}

std::vector<NTreeRanking::Turn> NTreeRanking::wayTo(int score) const
{
    std::vector<Turn> way;
    std::string path = m_pathPrefix;
    for (int span = m_maxScore / m_branchingFactor; span >= 1; span /= m_branchingFactor) {
        // For 257 the spans 100, 10 and 1 give the indexes 2, 5 and 6.
        const int index = (score - kMinScore) / span % m_branchingFactor;
        // Leaves carry the score itself, so the last step is s257 and its last sibling 257 + 9 - 6
        // = 260.
        const int child = span == 1 ? score : index;
        way.push_back({path, child, child + m_branchingFactor - 1 - index});
        path = childPath(path, child);
    }
    return way;
}

std::string NTreeRanking::counterPath(const std::string& parentPath, int child) const
{
    return childPath(parentPath, child) + "/" + m_counterName;
}
