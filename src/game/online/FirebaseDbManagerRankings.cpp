/*
 * Reads ranking lists and buckets, works out the player's league rank, and changes the shared
 * counters through transactions. A query stores a future and a pending flag; the matching poll
 * method takes the finished answer, clears the flag, hands the data on and posts a scene message.
 * A league rank is no single read: the counters of a set of tree nodes are read one after another
 * and summed, with the chain's state kept per league in the manager's fields. Counter changes are
 * sent without waiting for their result and are refused until the player's record has been read.
 */
#include "game/online/FirebaseDbManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataRanking.h"
#include "game/online/FirebaseDbValueListener.h"
#include "game/online/Polling.h"
#include "game/record/CUserManager.h"
#include "game/record/CloudLog.h"
#include "game/record/ManagerHooks.h"
#include "game/record/NTreeRanking.h"
#include "game/record/RankingInfo.h"
#include "platform/cloud/Database.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

using firebase::database::MutableData;

// What differs between the three reads of a ranking.
struct RankingQueryTraits {
    const char* successLine;
    const char* loaded; // with the ranking type
    const char* failureLine;
    const char* failed; // with the error's code and text
    RankingQueryState RankingInfo::*state;
    int RankingInfo::*time;
};

// Indexed by toInt of the RankingQueryType, so the rows must follow the order of that enum; a
// misplaced row would update another kind's state and announce the wrong message.
constexpr RankingQueryTraits kRankingQueries[kRankingQueryTypeCount] = {
    {"query success : best ranking", "loaded_best_ranking", "ERROR: query fail(1) : Error %d: %s",
     "failed_to_load_best_ranking", &RankingInfo::bestState, &RankingInfo::bestQueryTime},
    {"query success : zero bucket ranking", "loaded_zero_bucket_ranking", "ERROR: query fail(2) : Error %d: %s",
     "failed_to_load_zero_bucket_ranking", &RankingInfo::zeroBucketState, &RankingInfo::zeroBucketQueryTime},
    {"query success : next bucket ranking", "loaded_next_bucket_ranking", "ERROR: query fail(3) : Error %d: %s",
     "failed_to_load_next_bucket_ranking", &RankingInfo::nextBucketState, &RankingInfo::nextBucketQueryTime},
};

// Type 2 with bucket 5 gives /ranking/ri2/bucket/bi5. The read and the increment both build their
// path here, so they address the same counter.
std::string bucketPath(RankingType type, int bucketIndex)
{
    return formatA("/ranking/ri%d/bucket/bi%d", toInt(type), bucketIndex);
}

// The state becomes Answered after a failure as well, so it tells that the wait is over and not
// that data came; which of the two happened shows in the scene message.
void applyRankingAnswer(RankingType type, RankingQueryType kind,
                        const firebase::Future<firebase::database::DataSnapshot>& answer)
{
    const RankingQueryTraits& query = kRankingQueries[toInt(kind)];
    ManagerHooks& managers = managerHooks();
    if (answer.error() != 0) {
        cloudLog(DebugLogType::Error, query.failureLine, answer.error(), answer.error_message());
        postMessage(query.failed, answer.error(), answer.error_message());
    } else {
        FirebaseDbValueListener::logDataSnapshot(*answer.result());
        cloudLog(DebugLogType::Info, query.successLine);
        if (kind == RankingQueryType::BestList)
            managers.bestRankingRead(type, answer.result());
        else
            managers.bucketRankingRead(type, answer.result(), kind == RankingQueryType::ZeroBucket);
        postMessage(query.loaded, type);
    }
    (*managers.rankingInfo(type)).*query.state = RankingQueryState::Answered;
}

// The players that one counter of a rank chain adds.
int playersIn(const firebase::Variant& counter)
{
    const auto players = static_cast<int>(counter.int64_value());
    if (counter.is_null())
        cloudLog(DebugLogType::Detail, "query success : real ranking (null)");
    else if (counter.is_int64())
        cloudLog(DebugLogType::Detail, "query success : real ranking (%d)", players);
    else
        cloudLog(DebugLogType::Warning, "query success : but type (%d)", toInt(counter.type()));
    return players;
}

// An absent counter is at 0.
int countOf(const MutableData* counter)
{
    return static_cast<int>(counter->value().AsInt64().int64_value());
}

// The transaction that moves one counter of a score tree a step up or down, never below 0.
auto stepLeagueCounter(int serial, int score, int step)
{
    // Captures by value, because the database may call the function after updateLeagueScore has
    // returned, and again if another player changed the counter meanwhile. It must therefore work
    // from the counter it is given and keep no state; a repeated call also repeats the log line.
    return [=](MutableData* counter) {
        const int count = countOf(counter);
        // A counter at 0 is left as it is and the transaction still succeeds: a step of -1 turns 3
        // into 2, but 0 stays 0.
        if (step < 0 && count <= 0) {
            cloudLog(DebugLogType::Warning, "T%d user_count < 0", serial);
        } else {
            counter->set_value(count + step);
            cloudLog(DebugLogType::Notice, "T%d newScore(%d): count(%d -> %d)", serial, score, count, count + step);
        }
        return firebase::database::kTransactionResultSuccess;
    };
}

} // namespace

// Marks the ranking as asked, then starts the read unless one of the same type and kind is under
// way. In that case the answer to the earlier read is what moves the state on from Sent.
void FirebaseDbManager::queryRankingData(RankingType type, RankingQueryType kind, int bucketIndex)
{
    if (!requireDatabase(kNotInitialized))
        return;
    const auto info = managerHooks().rankingInfo(type);
    if (!engine::verify(info))
        return;

    cloudLog(DebugLogType::Notice, "query ranking: query(%d) ranking(%d)", toInt(kind), toInt(type));
    const RankingQueryTraits& query = kRankingQueries[toInt(kind)];
    (*info).*query.state = RankingQueryState::Sent;
    (*info).*query.time = static_cast<int>(__UsefulFunction::getCurrentTime());

    const RankingTraffic traffic = trafficOf(kind);
    if (traffic.pending[type])
        return;

    std::string path;
    if (kind == RankingQueryType::BestList) {
        // The database cuts the list, so the answer does not grow with the number of players.
        path = formatA("/ranking/ri%d/best", toInt(type));
        // The database sorts by score in ascending order, so the last showTopN entries are the
        // highest: scores 10, 30 and 20 with a limit of 2 give 20 and 30.
        traffic.futures[type] =
            _database->GetReference(path).OrderByChild("score").LimitToLast(info->rankingData->showTopN).GetValue();
    } else {
        path = bucketPath(type, bucketIndex);
        traffic.futures[type] = _database->GetReference(path).GetValue();
    }
    traffic.pending[type] = true;
    cloudLog(DebugLogType::Detail, "Querying path `%s`.", path.c_str());
}

void FirebaseDbManager::pollRankingReads(RankingQueryType kind)
{
    const RankingTraffic traffic = trafficOf(kind);
    for (auto& [type, pending] : traffic.pending) {
        if (!pending)
            continue;
        if (const auto answer = takeAnswer(traffic.futures[type])) {
            // Cleared before the answer is applied, so that a handler reached from there may ask
            // for the same ranking again; clearing it afterwards would wipe out the new request's
            // flag.
            pending = false;
            applyRankingAnswer(type, kind, *answer);
        }
    }
}

void FirebaseDbManager::queryLeagueRealRanking(LeagueKind kind, LeagueType league,
                                               const std::set<std::string>& nodePaths)
{
    if (!requireDatabase(kNotInitialized) || !engine::verify(!nodePaths.empty()))
        return;
    const LeagueTraffic traffic = trafficOf(kind);
    // One chain runs per league and kind. A second request is dropped along with its paths, since
    // mixing them into the running sum would spoil the rank.
    if (traffic.chainPending[league])
        return cloudLog(DebugLogType::Warning, "league real ranking query locked(%d)", toInt(league));

    cloudLog(DebugLogType::Notice, "Attempt to query league real ranking(%d)...", toInt(league));
    traffic.chainSums[league] = 0;
    traffic.chainPaths[league] = nodePaths;
    traffic.chainPending[league] = true;
    readNextCounter(traffic, league);
}

void FirebaseDbManager::readNextCounter(const LeagueTraffic& traffic, LeagueType league)
{
    // The counters are read as the tree names them, with no expansion.
    auto& paths = traffic.chainPaths[league];
    // Taking the path out of the set marks it as read, and an empty set later ends the chain. The
    // set must not be empty here, which both callers check beforehand.
    const std::string path = paths.extract(paths.begin()).value();
    cloudLog(DebugLogType::Detail, "Querying path `%s`.", path.c_str());
    traffic.chainFutures[league] = _database->GetReference(path).GetValue();
}

void FirebaseDbManager::pollRankChains(LeagueKind kind)
{
    const LeagueTraffic traffic = trafficOf(kind);
    for (const auto& [league, pending] : traffic.chainPending) {
        // A running chain moves on by at most one counter per call, so a rank made of 5 counters
        // needs at least 5 polls.
        if (pending)
            advanceRankChain(kind, league);
    }
}

void FirebaseDbManager::advanceRankChain(LeagueKind kind, LeagueType league)
{
    const LeagueTraffic traffic = trafficOf(kind);
    const auto answer = takeAnswer(traffic.chainFutures[league]);
    if (!answer)
        return;

    const LeagueReadMessages& messages = traitsOf(kind).realRanking;
    if (answer->error() != 0) {
        cloudLog(DebugLogType::Error, "ERROR: query fail(1) : Error %d: %s", answer->error(), answer->error_message());
        // One lost counter makes the sum worthless, so the remaining paths are dropped and the
        // stored rank keeps its earlier value. Releasing the flag lets the league be asked again,
        // and that request resets the sum.
        traffic.chainPaths[league].clear();
        traffic.chainPending[league] = false;
        postMessage(messages.failed, answer->error(), answer->error_message(), league);
        return;
    }

    FirebaseDbValueListener::logDataSnapshot(*answer->result());
    int& sum = traffic.chainSums[league];
    sum += playersIn(answer->result()->value());
    if (!traffic.chainPaths[league].empty())
        return readNextCounter(traffic, league);

    // Players with the same best score share a rank.
    sum += 1;
    // Counters of 3, 0 and 4 sum to 7 and give rank 8. The entry is written before the message
    // goes out, so whoever hears it reads the new rank.
    userStore().leagueEntries(kind)[league].rank = sum;
    traffic.chainPending[league] = false;
    postMessage(messages.loaded, league);
}

void FirebaseDbManager::increaseRankingBucket(RankingType type, int bucketIndex)
{
    if (!requireFullQuery("increaseRankingBucket FAIL: need first full query."))
        return;

    const int serial = ++rankingBucketTransactionSerial;
    _database->GetReference(bucketPath(type, bucketIndex)).RunTransaction([=](MutableData* counter) {
        const int count = countOf(counter);
        counter->set_value(count + 1);
        cloudLog(DebugLogType::Notice, "RankingBucket(%d): ri(%d) bi(%d) value(%d -> %d)", serial, toInt(type),
                 bucketIndex, count, count + 1);
        return firebase::database::kTransactionResultSuccess;
    });
}

// True means that the transactions were handed over, not that the server has taken them. The
// checks all come before the first transaction, so after false no counter has changed.
bool FirebaseDbManager::updateLeagueScore(LeagueKind kind, LeagueType league, int newScore, int oldScore)
{
    if (newScore <= oldScore) {
        cloudLog(DebugLogType::Warning, "new(%d) <= old(%d)", newScore, oldScore);
        return false;
    }
    if (!requireFullQuery(kind == LeagueKind::Rank ? "updateLeagueRankScore FAIL: need first full query."
                                                   : "updateLeagueInfiniteScore FAIL: need first full query."))
        return false;

    const auto& trees = managerHooks().leagueScoreTrees(kind);
    if (!engine::verify(trees.contains(league)))
        return false;
    const NTreeRanking& tree = *trees.at(league);
    if (newScore < 0) {
        cloudLog(DebugLogType::Error, "score(%d)", newScore);
        return false;
    }
    if (newScore > tree.getMaxScore()) {
        cloudLog(DebugLogType::Error, "score(%d) max(%d)", newScore, tree.getMaxScore());
        return false;
    }

    std::set<std::string> entered;
    std::set<std::string> left;
    tree.getNodesToUpdateScore(entered, left, newScore, oldScore);
    // A reference, so the manager's own number moves on: from 10, two entered nodes and one left
    // node are logged as T11, T12 and T13.
    int& serial = trafficOf(kind).transactionSerial;
    for (const std::string& path : entered)
        _database->GetReference(path).RunTransaction(stepLeagueCounter(++serial, newScore, +1));
    for (const std::string& path : left)
        _database->GetReference(path).RunTransaction(stepLeagueCounter(++serial, oldScore, -1));
    return true;
}
