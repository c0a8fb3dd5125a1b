/*
 * Starts the reads of the player's record, the server records and the league data, and later
 * passes their answers on. A query method builds a path and keeps the future from startRead in the
 * field for its kind; pollSingleReads looks at those fields, and a finished answer goes to a
 * loader of the user store before its scene message is posted. The player's record takes its own
 * route, because it has a timeout and unlocks the operations that depend on it.
 */
#include "game/online/FirebaseDbManager.h"

#include "framework/util/StringHelpers.h"
#include "game/core/SceneMessage.h"
#include "game/online/FirebaseDbValueListener.h"
#include "game/online/Polling.h"
#include "game/record/CUserManager.h"
#include "game/record/CloudLog.h"
#include "platform/cloud/Database.h"

namespace {

using firebase::database::DataSnapshot;

// How the answer to the read of a server record is told.
struct ServerRead {
    const char* received; // the debug line before the loader
    const char* applied;  // the one after it
    const char* loaded;   // the scene messages
    const char* failed;
};

constexpr ServerRead kCouponRead{"received coupon query and called loadCouponDataFromServerDb()",
                                 "applied coupon query to local db", "coupon_db_is_loaded", "failed_to_load_coupon_db"};
constexpr ServerRead kMailboxRead{"received mailbox query and called loadMailboxDataFromServerDb()",
                                  "applied mailbox query to local db", "mailbox_db_is_loaded",
                                  "failed_to_load_mailbox_db"};
constexpr ServerRead kNoticeRead{"received notice query and called loadNoticeDataFromServerDb()",
                                 "applied notice query to local db", "notice_db_is_loaded", "failed_to_load_notice_db"};
constexpr ServerRead kServerCommonRead{"received server common query and called loadServerCommonDataFromServerDb()",
                                       "applied server common query to local db", "server_common_db_is_loaded",
                                       "failed_to_load_server_common_db"};

// The first debug lines of the league reads, by kind.
struct LeagueReadLines {
    const char* currentSeason;
    const char* oldSeason;
    const char* allScore;
};

// In the order of LeagueKind, as pollLeagueReads picks the row by toInt of the kind.
constexpr LeagueReadLines kLeagueReadLines[] = {
    {"received league rank cur season query", "received league rank old season query",
     "received league rank all score query"},
    {"received league infinite cur season query", "received league infinite old season query",
     "received league infinite all score query"},
};

std::string seasonsPath(LeagueKind kind)
{
    return std::string("/server/") + traitsOf(kind).pathWord;
}

// Serves the player's record as well as the server and league reads, with one log line for all;
// which read failed shows in the name of the scene message.
void reportFailedRead(const char* failed, const firebase::Future<DataSnapshot>& answer)
{
    cloudLog(DebugLogType::Error, "ERROR: Could not FULL query. Error %d: %s", answer.error(), answer.error_message());
    postMessage(failed, answer.error(), answer.error_message());
}

// The order matters: the loader runs only on an answer without an error, and the message goes out
// only after the loader, so a scene that hears it finds the data already loaded. A path that holds
// nothing is no error to the database, so a loader can be given an empty snapshot.
template <class Loader>
void applyServerRead(firebase::Future<DataSnapshot>& future, const ServerRead& read, Loader load)
{
    const auto answer = takeAnswer(future);
    if (!answer)
        return;
    if (answer->error() != 0)
        return reportFailedRead(read.failed, *answer);

    FirebaseDbValueListener::logDataSnapshot(*answer->result());
    cloudLog(DebugLogType::Info, read.received);
    load(answer->result());
    cloudLog(DebugLogType::Info, read.applied);
    postMessage(read.loaded);
}

void pollRecordRead(firebase::Future<DataSnapshot>& future, const ServerRead& read,
                    void (CUserManager::*loader)(const DataSnapshot*))
{
    applyServerRead(future, read, [loader](const DataSnapshot* snapshot) { (userStore().*loader)(snapshot); });
}

} // namespace

// Takes the path as it is, without expanding $uid, and uses the database without a test, so
// callers must have passed requireDatabase or requireFullQuery first.
FirebaseDbManager::Read FirebaseDbManager::startRead(const std::string& path)
{
    cloudLog(DebugLogType::Detail, "Querying path `%s`.", path.c_str());
    return _database->GetReference(path).GetValue();
}

void FirebaseDbManager::queryValue(std::string path)
{
    // The checks run from left to right, so a call that comes too early is refused before
    // resolvePath sees its path.
    if (requireFullQuery("Query FAIL: need first full query. (path: %s)", path) && resolvePath(path))
        _valueQueryFuture = startRead(path);
}

void FirebaseDbManager::queryEntireUserData()
{
    // Armed for a refused request too, so that whoever waits for the record is not left waiting.
    _fullQueryTimeout = kAnswerTimeout;
    if (!requireDatabase(kNotInitialized))
        return;
    // Only a successful read sets this flag, so after a failure the query can be sent again.
    if (_didFullQuery)
        return cloudLog(DebugLogType::Error, "Full Query FAIL: Already did full query!");

    cloudLog(DebugLogType::Notice, "Attempt to full query...");
    _fullQueryFuture = startRead("/users/" + getCurrentUserId());
}

void FirebaseDbManager::queryCouponData()
{
    if (!requireDatabase("Coupon Query FAIL: FirebaseDbManager not inited!"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query coupon data...");
    _couponQueryFuture = startRead("/server/coupon");
}

void FirebaseDbManager::queryMailboxData()
{
    if (!requireDatabase("Mailbox Query FAIL: FirebaseDbManager not inited!"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query mailbox data...");
    // The language is read at the moment of the call: "en" leads to /server/mailbox/en, and a
    // later change of language needs a new query.
    _mailboxQueryFuture = startRead("/server/mailbox/" + userStore().common.language);
}

void FirebaseDbManager::queryNoticeData()
{
    if (!requireDatabase("Notice Query FAIL: FirebaseDbManager not inited!"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query notice data...");
    _noticeQueryFuture = startRead("/server/notice/" + userStore().common.language);
}

void FirebaseDbManager::queryServerCommonData()
{
    if (!requireDatabase(kNotInitialized))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query server common data...");
    _serverCommonQueryFuture = startRead("/server/common");
}

void FirebaseDbManager::queryLeagueCurrentSeasonData(LeagueKind kind, bool commonOnly)
{
    if (!requireDatabase(kNotInitialized))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league current season...");
    // Both forms share one future, so asking for the common part replaces an unanswered read of
    // the whole season. The last word of the path comes back as the snapshot's key, by which
    // pollLeagueReads chooses the loader; a change to the path here needs the same change there.
    trafficOf(kind).currentSeason = startRead(seasonsPath(kind) + (commonOnly ? "/cur_season/common" : "/cur_season"));
}

void FirebaseDbManager::queryLeagueOldSeasonData(LeagueKind kind, int seasonNo)
{
    if (!requireDatabase(kNotInitialized))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league old season %d...", seasonNo);
    // Season 3 is read from the child si3 of the kind's node under /server.
    trafficOf(kind).oldSeason = startRead(formatA("%s/%s%d", seasonsPath(kind).c_str(), "si", seasonNo));
}

void FirebaseDbManager::queryLeagueAllScoreData(LeagueKind kind)
{
    if (!requireDatabase(kNotInitialized))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league all score data...");
    // The scores lie at the top level under the kind's path word, not below /server as the seasons
    // do, so seasonsPath does not fit here.
    trafficOf(kind).allScores = startRead(std::string("/") + traitsOf(kind).pathWord);
}

// A future without an answer is passed over, so a slow read does not hold up the others. The
// player's record is polled before the server and league records, so when several answers are
// ready in the same call it is loaded first.
void FirebaseDbManager::pollSingleReads()
{
    if (const auto answer = takeAnswer(_valueQueryFuture)) {
        if (answer->error() == 0)
            FirebaseDbValueListener::logDataSnapshot(*answer->result());
        else
            cloudLog(DebugLogType::Error, "ERROR: Could not query value. Error %d: %s", answer->error(),
                     answer->error_message());
    }
    pollFullQuery();
    pollRecordRead(_couponQueryFuture, kCouponRead, &CUserManager::loadCouponDataFromServerDb);
    pollRecordRead(_mailboxQueryFuture, kMailboxRead, &CUserManager::loadMailboxDataFromServerDb);
    pollRecordRead(_noticeQueryFuture, kNoticeRead, &CUserManager::loadNoticeDataFromServerDb);
    pollRecordRead(_serverCommonQueryFuture, kServerCommonRead, &CUserManager::loadServerCommonDataFromServerDb);
    for (const LeagueKind kind : kLeagueKinds)
        pollLeagueReads(kind);
}

void FirebaseDbManager::pollFullQuery()
{
    const auto answer = takeAnswer(_fullQueryFuture);
    if (!answer)
        return;
    // Disarmed for a failure as well, or the timeout could follow the failure message with one of
    // its own.
    _fullQueryTimeout = 0;
    if (answer->error() != 0)
        return reportFailedRead("failed_to_load_user_db", *answer);

    FirebaseDbValueListener::logDataSnapshot(*answer->result());
    cloudLog(DebugLogType::Info, "query success : user data");
    // Before the loader, which may have a new player's record to write. It announces the record itself.
    _didFullQuery = true;
    userStore().loadDataFromServerDb(answer->result());
}

void FirebaseDbManager::pollLeagueReads(LeagueKind kind)
{
    // The references lead to the manager's own futures, so taking an answer acts on the field
    // itself and not on a copy.
    const LeagueTraffic traffic = trafficOf(kind);
    const LeagueKindTraits& league = traitsOf(kind);
    const LeagueReadLines& lines = kLeagueReadLines[toInt(kind)];
    // Joins the debug lines kept here with the scene messages from the kind's traits, so that
    // league reads can go through applyServerRead like the server records.
    const auto serverRead = [](const char* received, const char* applied, const LeagueReadMessages& messages) {
        return ServerRead{received, applied, messages.loaded, messages.failed};
    };

    // The answer tells by its key whether the whole season or only its common part was asked.
    applyServerRead(
        traffic.currentSeason,
        serverRead(lines.currentSeason, "applied league cur season query to local db", league.currentSeason),
        [kind](const Snapshot* snapshot) {
            if (snapshot->key_string() == "cur_season")
                userStore().loadLeagueCurrentSeason(kind, snapshot);
            else if (snapshot->key_string() == "common")
                userStore().loadLeagueCurrentSeasonCommon(kind, snapshot);
        });
    applyServerRead(traffic.oldSeason,
                    serverRead(lines.oldSeason, "applied league old season query to local db", league.oldSeason),
                    [kind](const Snapshot* snapshot) { userStore().loadLeagueOldSeason(kind, snapshot); });
    applyServerRead(traffic.allScores,
                    serverRead(lines.allScore, "applied league all score query to local db", league.allScore),
                    [kind](const Snapshot* snapshot) { userStore().loadLeagueAllScores(kind, snapshot); });
}
