#pragma once

#include "game/data/GameMode.h"
#include "game/online/RankingQueryType.h"
#include "game/record/CloudGateway.h"
#include "game/record/LeagueKind.h"
#include "platform/cloud/DataSnapshot.h"
#include "platform/cloud/ModuleInitializer.h"
#include "platform/protocol/Errors.h"

#include <deque>
#include <map>
#include <set>

// The game's one front end to the cloud database: it starts reads, queues writes, and polls both every frame. It is
// idle until the login screen starts it. Nothing here waits and nothing is tried twice: an answer goes to its loader
// and is then announced by a scene message, whose failure form carries the error's code and text.
//
// Until the player's record has been read, everything that changes the database is refused. A path that a caller
// gives must begin with "/", and "$uid" in it stands for the player's user id. Main thread only.
class FirebaseDbManager : public CloudGateway {
public:
    FirebaseDbManager();
    ~FirebaseDbManager() override;

    // Leads to "firebase_module_initialized" or "need_to_retry_login". Every sign-in may call it: a manager that is
    // running already only announces itself again.
    void lazyInit();
    void update(float dt);

    bool isRunning() const { return _state == State::Running; }
    bool didFullQuery() const { return _didFullQuery; }
    bool hasPendingWrites() const { return !_isWriteIdle || !_writeQueue.empty(); }

    // --- Single reads. A new one replaces an unanswered one of its kind.

    // Once in a run: "user_db_is_loaded", "failed_to_load_user_db", or after 30 s "time_out_for_full_query".
    void queryEntireUserData();
    // "<what>_db_is_loaded" or "failed_to_load_<what>_db", with coupon, mailbox, notice or server_common.
    void queryCouponData();
    void queryMailboxData() override;
    void queryNoticeData();
    void queryServerCommonData();
    // The same, with the kind's path word followed by _current_season, _old_season or _all_score.
    void queryLeagueCurrentSeasonData(LeagueKind kind, bool commonOnly);
    void queryLeagueOldSeasonData(LeagueKind kind, int seasonNo);
    void queryLeagueAllScoreData(LeagueKind kind);

    // --- Rankings. A request is dropped while the same one is unanswered.

    // "loaded_best_ranking", "loaded_zero_bucket_ranking" or "loaded_next_bucket_ranking", with the type.
    void queryRankingData(RankingType type, RankingQueryType kind, int bucketIndex);
    // Adds up the counters of NTreeRanking::getNodesToFindRank into the rank of the player's league entry:
    // "loaded_<path word>_real_ranking", with the league.
    void queryLeagueRealRanking(LeagueKind kind, LeagueType league, const std::set<std::string>& nodePaths);

    // --- Writes, sent one at a time in the order given. "firebase_set" tells of each whether it was stored.

    void setValue(std::string path, firebase::Variant value) override;
    void updateChildren(const std::map<std::string, firebase::Variant>& valuesByPath);
    void updateChildren(std::shared_ptr<FirebaseDbEntry> entry) override;

    // --- Counters that many players change. Each change is a transaction, and no answer is awaited.

    void increaseRankingBucket(RankingType type, int bucketIndex) override;
    void decreaseCouponAmount(const std::string& code) override;
    // Moves the player within a league's score tree; an old score of 0 enters them. False when refused.
    bool updateLeagueScore(LeagueKind kind, LeagueType league, int newScore, int oldScore);

    // --- The league operations by their kind's name

    void queryLeagueRankCurrentSeasonData(bool commonOnly);
    void queryLeagueRankOldSeasonData(int seasonNo);
    void queryLeagueRankAllScoreData();
    void queryLeagueRankRealRanking(LeagueType league, const std::set<std::string>& nodePaths);
    bool updateLeagueRankScore(LeagueType league, int newScore, int oldScore);
    void queryLeagueInfiniteCurrentSeasonData(bool commonOnly);
    void queryLeagueInfiniteOldSeasonData(int seasonNo);
    void queryLeagueInfiniteAllScoreData();
    void queryLeagueInfiniteRealRanking(LeagueType league, const std::set<std::string>& nodePaths);
    bool updateLeagueInfiniteScore(LeagueType league, int newScore, int oldScore);

    // --- For the developer overlay. What the first three find goes to the debug log only.

    void queryValue(std::string path);
    void addListener(std::string path);
    void push(std::string path);
    void goOffline();
    void goOnline();
    void signOut();

    // --- Services

    static void replaceToReservedString(std::string& text);
    // As the player's record holds it.
    static std::string getCurrentUserId();
    // The device's local time; the server is not asked.
    static std::string getServerTimeStampAsString();
    // Keeps a simple value in the key-value store, in place of the cloud. Null removes it.
    static void setDataForWin32(std::string path, const firebase::Variant& value);
    static void setFakeFullQueryOkForWin32() {}
    // Whether a failed request's error says that the server answered and refused it, rather than that no answer came
    // (the link down or the request timed out).
    static bool isRefusal(int error);

private:
    enum class State : int { Idle = 0, Initializing = 1, Running = 2 };

    using Snapshot = firebase::database::DataSnapshot;
    using Read = firebase::Future<Snapshot>;

    // The fields of one league kind, so that both kinds share one implementation.
    struct LeagueTraffic {
        Read& currentSeason;
        Read& oldSeason;
        Read& allScores;
        // The rank chains: the one counter read in flight, the paths still to read, the sum so far, and whether a
        // chain runs, each by league.
        std::map<LeagueType, Read>& chainFutures;
        std::map<LeagueType, std::set<std::string>>& chainPaths;
        std::map<LeagueType, int>& chainSums;
        std::map<LeagueType, bool>& chainPending;
        int& transactionSerial;
    };

    // The fields of one kind of ranking read, by ranking type.
    struct RankingTraffic {
        std::map<RankingType, Read>& futures;
        std::map<RankingType, bool>& pending;
    };

    static constexpr float kAnswerTimeout = 30; // seconds of frame time
    // How most reads are refused before the manager has started.
    static constexpr const char* kNotInitialized = "Full Query FAIL: FirebaseDbManager not inited!";

    State updateInitialize();
    void updateRun(float dt);

    // Each logs the refusal given, the second with the path.
    bool requireDatabase(const char* refusal) const;
    bool requireFullQuery(const char* refusal, const std::string& path) const;
    bool requireFullQuery(const char* refusal) const;
    // Expands a caller's path. One that is not absolute stops the application.
    static bool resolvePath(std::string& path);

    LeagueTraffic trafficOf(LeagueKind kind);
    RankingTraffic trafficOf(RankingQueryType kind);
    Read startRead(const std::string& path);
    void pollSingleReads();
    void pollFullQuery();
    void pollLeagueReads(LeagueKind kind);
    void pollRankingReads(RankingQueryType kind);
    void pollRankChains(LeagueKind kind);
    // False once the chain has ended, with a rank or with a failure.
    void advanceRankChain(LeagueKind kind, LeagueType league);
    void readNextCounter(const LeagueTraffic& traffic, LeagueType league);

    void enqueue(std::shared_ptr<FirebaseDbEntry> entry);
    void startNextWrite();
    void pollWrite();
    // An answer that refused the request, for a bound of the server, an access right or its shape.
    static void showNetworkAlarm(int error = firebase::database::kErrorNetworkError);

    bool _isInitialized = false;
    bool _didFullQuery = false;
    State _state = State::Idle;
    firebase::ModuleInitializer _moduleInitializer;
    firebase::auth::Auth* _auth = nullptr;
    firebase::database::Database* _database = nullptr;

    Read _valueQueryFuture;
    Read _fullQueryFuture;
    Read _couponQueryFuture;
    Read _mailboxQueryFuture;
    Read _noticeQueryFuture;
    Read _serverCommonQueryFuture;
    Read _leagueRankCurrentSeasonQueryFuture;
    Read _leagueRankOldSeasonQueryFuture;
    Read _leagueRankAllScoreQueryFuture;
    Read _leagueInfiniteCurrentSeasonQueryFuture;
    Read _leagueInfiniteOldSeasonQueryFuture;
    Read _leagueInfiniteAllScoreQueryFuture;

    std::map<LeagueType, Read> _leagueRankRealRankingFutures;
    std::map<LeagueType, std::set<std::string>> _leagueRankRealRankingPaths;
    std::map<LeagueType, int> _leagueRankRealRankingSums;
    std::map<LeagueType, bool> _leagueRankRealRankingPending;
    std::map<LeagueType, Read> _leagueInfiniteRealRankingFutures;
    std::map<LeagueType, std::set<std::string>> _leagueInfiniteRealRankingPaths;
    std::map<LeagueType, int> _leagueInfiniteRealRankingSums;
    std::map<LeagueType, bool> _leagueInfiniteRealRankingPending;

    std::map<RankingType, Read> _bestRankingFutures;
    std::map<RankingType, Read> _zeroBucketRankingFutures;
    std::map<RankingType, Read> _nextBucketRankingFutures;
    std::map<RankingType, bool> _bestRankingPending;
    std::map<RankingType, bool> _zeroBucketRankingPending;
    std::map<RankingType, bool> _nextBucketRankingPending;

    firebase::Future<void> _writeFuture;
    std::set<std::string> _listenedPaths;
    std::deque<std::shared_ptr<FirebaseDbEntry>> _writeQueue;
    bool _isWriteIdle = true;
    // The write last taken from the queue, kept until the next one is taken.
    std::shared_ptr<FirebaseDbEntry> _currentWrite;
    float _writeTimeout = 0;     // armed while above 0
    float _fullQueryTimeout = 0; // armed while above 0
    int _writeIndex = 0;

    // Number the counter transactions in the debug log.
    int rankingBucketTransactionSerial = 0;
    int leagueRankTransactionSerial = 0;
    int leagueInfiniteTransactionSerial = 0;
};
