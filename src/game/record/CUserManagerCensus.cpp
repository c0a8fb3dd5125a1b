/*
 * Works out a finished season's result from the snapshot of its score trees. Each league's players
 * are counted first, the cumulative shares turn that count into a limit per bracket, and a walk
 * from the highest score down finds the lowest score of each bracket. The results are gathered
 * apart from the server record and copied into the held old season only when every league has been
 * read. Nothing is written to the cloud here.
 */
#include "game/record/CUserManager.h"

#include "framework/util/StringHelpers.h"
#include "game/record/CloudLog.h"
#include "game/record/ManagerHooks.h"
#include "game/record/NTreeRanking.h"
#include "game/record/ServerReading.h"
#include "platform/cloud/DataSnapshot.h"

#include <array>

using firebase::Variant;
using namespace ServerReading;

namespace {

// The number of node levels below a league. Only nodes at the last level stand for single scores,
// and loadLeagueAllScores verifies that the game's own trees have the same depth.
constexpr int kTreeDepth = 9;
constexpr const char* kNodeLetter = "s";

using Brackets = std::array<int, kRankTypeCount>;

struct LeagueCount {
    int players = 0;
    Brackets lowestScores{};
};

bool isNodeKey(const std::string& key)
{
    return key.find(kNodeLetter) != std::string::npos;
}

// Tells a missing counter from a counter of 0, which counterOf alone cannot do. A counter of any
// other type rejects the whole census.
bool hasCounter(const Variant& node)
{
    const Variant& counter = node.child("c");
    if (!counter.is_null() && !counter.is_int64())
        throw MalformedRecord("a counter is not an integer");
    return counter.is_int64();
}

int counterOf(const Variant& node)
{
    return hasCounter(node) ? static_cast<int>(node.child("c").int64_value()) : 0;
}

// Goes through a league's scores from the highest down, and closes a bracket at the score at which enough players
// have been passed. One score closes one bracket at most, and the lowest bracket stays open for everybody else.
class BracketWalk {
public:
    // Per bracket, the players in it or in a better one.
    explicit BracketWalk(const Brackets& limits) : m_limits(limits) {}

    Brackets findLowestScores(const Variant& league)
    {
        visitChildren(league, 1);
        return m_lowestScores;
    }

private:
    void visitChildren(const Variant& parent, int level)
    {
        // Siblings' names are equally long (9, 99, ... each end a group of three), so their order is the scores'.
        for (auto child = parent.map().rbegin(); child != parent.map().rend(); ++child) {
            const std::string& key = child->first.text();
            // A node's own counter lies among its children under "c", which has no node letter and
            // is passed over here.
            if (!isNodeKey(key))
                continue;
            // Above the last level the walk only descends. A last-level node without a counter is
            // skipped rather than passed with 0 players, because even that call could close a
            // bracket whose limit was met earlier.
            requireMap(key, child->second);
            if (level < kTreeDepth)
                visitChildren(child->second, level + 1);
            else if (hasCounter(child->second))
                passScore(keyNumber(key, kNodeLetter), counterOf(child->second));
        }
    }

    void passScore(int score, int players)
    {
        m_passed += players;
        // With a limit of 5, a score of 900 held by 3 players leaves the bracket open, and 850
        // held by 4 more brings the total to 7 and closes it at 850. Everyone on that score falls
        // into the bracket, even beyond the limit. Brackets still open when the scores run out
        // keep 0.
        if (m_bracket > 0 && m_passed >= m_limits[m_bracket])
            m_lowestScores[m_bracket--] = score;
    }

    Brackets m_limits;
    Brackets m_lowestScores{};
    RankType m_bracket = kRankTypeCount - 1;
    int m_passed = 0;
};

void reportLine(std::string& report, const char* indent, const std::string& line)
{
    report += indent + line;
    cloudLog(DebugLogType::Detail, "%s", line.c_str());
}

LeagueCount countLeague(const Variant& league, const std::map<RankType, float>& cumulativeShares, std::string& report)
{
    LeagueCount count;
    for (const auto& [key, node] : requireMap("a league", league)) {
        if (!isNodeKey(key.text()) || !node.is_map())
            throw MalformedRecord(key.text() + " is no node of a score tree");
        // Only the first level is added up. The limits therefore fit the walk only while each
        // first-level counter equals the sum of the last-level counters below it.
        count.players += counterOf(node);
    }
    if (count.players == 0)
        return count;

    Brackets limits{};
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        // The cast rounds down: a share of 0.25 among 50 players gives 12. A limit of 0 is
        // possible in a small league, and such a bracket closes at the next score that is passed.
        limits[bracket] = static_cast<int>(cumulativeShares.at(bracket) * static_cast<float>(count.players));
        reportLine(report, "", formatA("rank(%d) min_ranking(%d)", bracket, limits[bracket]));
    }
    count.lowestScores = BracketWalk(limits).findLowestScores(league);
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        reportLine(report, "  ", formatA("Rank(%d) min_score(%d)", bracket, count.lowestScores[bracket]));
    return count;
}

std::map<LeagueType, LeagueCount> countLeagues(LeagueKind kind, const firebase::database::DataSnapshot& trees)
{
    // A season that nobody played has no tree, and still needs its result.
    if (!trees.value().is_map())
        return {};
    // Guards against counting one kind's trees into the other kind's result.
    if (trees.key_string() != traitsOf(kind).pathWord)
        throw MalformedRecord("the snapshot is that of " + trees.key_string());

    const auto& shares = managerHooks().leagueShares(kind);
    std::map<LeagueType, LeagueCount> counts;
    std::string report = "[/" + trees.key_string() + "]\n";
    for (const auto& [key, league] : trees.value().map()) {
        report += "  " + key.text() + "\n";
        counts[leagueOfKey(key.text())] = countLeague(league, shares, report);
    }
    debugDumpRecord(report + "\n");
    return counts;
}

} // namespace

void CUserManager::loadLeagueAllScores(LeagueKind kind, const Snapshot* snapshot)
{
    for (const auto& [league, tree] : managerHooks().leagueScoreTrees(kind))
        engine::verify(tree->getMaxTreeDepth() == kTreeDepth);
    logSnapshotType(formatA("loadLeague%sAllScores", traitsOf(kind).name), snapshot->value());

    // Filled by a single assignment after all leagues are counted, so a malformed tree leaves the
    // held old season as it was.
    std::map<LeagueType, LeagueCount> counts;
    if (!readOrStop(formatA("/%s", traitsOf(kind).pathWord), [&] { counts = countLeagues(kind, *snapshot); }))
        return;

    m_serverDb.oldSeasonNo(kind) = m_serverDb.currentSeason(kind).season_no;
    for (int number = 0; number < kLeagueCount; ++number) {
        const auto league = static_cast<LeagueType>(number);
        LeagueOldSeasonDb& result = m_serverDb.oldSeasons(kind)[league];
        // A league without a tree gets an empty count from the map's operator[], so its total and
        // scores are reset to 0 instead of keeping those of an earlier season.
        result.total_user = counts[league].players;
        for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
            result.scores_by_rank[bracket] = counts[league].lowestScores[bracket];
    }
}
