#include "game/online/FirebaseDbManager.h"

#include "game/online/CloudLog.h"
#include "game/online/FirebaseDbValueListener.h"
#include "game/online/Polling.h"
#include "game/record/CUserManager.h"
#include "game/shell/SceneMessage.h"
#include "platform/cloud/Database.h"

namespace {

using firebase::database::DataSnapshot;

// How the answer to the read of a server record is told.
struct ServerRead {
    std::string subject;  // in the scene messages
    std::string received; // in the debug line before the loader
    std::string applied;  // in the one after it
};

std::string seasonsPath(LeagueKind kind)
{
    return std::string("/server/") + traitsOf(kind).pathWord;
}

void reportFailedRead(const std::string& subject, const firebase::Future<DataSnapshot>& answer)
{
    cloudLog(DebugLogType::Error, "ERROR: Could not FULL query. Error %d: %s", answer.error(), answer.error_message());
    postMessage("failed_to_load_" + subject + "_db", answer.error(), answer.error_message());
}

template <class Loader>
void applyServerRead(const firebase::Future<DataSnapshot>& answer, const ServerRead& read, Loader load)
{
    if (answer.error() != 0)
        return reportFailedRead(read.subject, answer);

    FirebaseDbValueListener::logDataSnapshot(*answer.result());
    cloudLog(DebugLogType::Info, "received %s", read.received.c_str());
    load(answer.result());
    cloudLog(DebugLogType::Info, "applied %s query to local db", read.applied.c_str());
    postMessage(read.subject + "_db_is_loaded");
}

void pollRecordRead(firebase::Future<DataSnapshot>& future, const char* subject, const char* words,
                    const char* loaderWord, void (CUserManager::*loader)(const DataSnapshot*))
{
    if (const auto answer = takeAnswer(future)) {
        const std::string received = std::string(words) + " query and called load" + loaderWord + "DataFromServerDb()";
        applyServerRead(*answer, {subject, received, words},
                        [loader](const DataSnapshot* snapshot) { (userStore().*loader)(snapshot); });
    }
}

template <class Loader>
void pollLeagueRead(firebase::Future<DataSnapshot>& future, LeagueKind kind, const char* subject, const char* words,
                    Loader load)
{
    if (const auto answer = takeAnswer(future)) {
        const std::string pathWord = traitsOf(kind).pathWord;
        const std::string league = kind == LeagueKind::Rank ? "league rank " : "league infinite ";
        applyServerRead(*answer, {pathWord + "_" + subject, league + words + " query", std::string("league ") + words},
                        load);
    }
}

} // namespace

FirebaseDbManager::Read FirebaseDbManager::startRead(const std::string& path)
{
    cloudLog(DebugLogType::Detail, "Querying path `%s`.", path.c_str());
    return _database->GetReference(path).GetValue();
}

void FirebaseDbManager::queryValue(std::string path)
{
    if (requireFullQuery("Query", path) && resolvePath(path))
        _valueQueryFuture = startRead(path);
}

void FirebaseDbManager::queryEntireUserData()
{
    // Armed for a refused request too, so that whoever waits for the record is not left waiting.
    _fullQueryTimeout = kAnswerTimeout;
    if (!requireDatabase("Full Query"))
        return;
    if (_didFullQuery)
        return cloudLog(DebugLogType::Error, "Full Query FAIL: Already did full query!");

    cloudLog(DebugLogType::Notice, "Attempt to full query...");
    _fullQueryFuture = startRead("/users/" + getCurrentUserId());
}

void FirebaseDbManager::queryCouponData()
{
    if (!requireDatabase("Coupon Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query coupon data...");
    _couponQueryFuture = startRead("/server/coupon");
}

void FirebaseDbManager::queryMailboxData()
{
    if (!requireDatabase("Mailbox Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query mailbox data...");
    _mailboxQueryFuture = startRead("/server/mailbox/" + userStore().common.language);
}

void FirebaseDbManager::queryNoticeData()
{
    if (!requireDatabase("Notice Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query notice data...");
    _noticeQueryFuture = startRead("/server/notice/" + userStore().common.language);
}

void FirebaseDbManager::queryServerCommonData()
{
    if (!requireDatabase("Full Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query server common data...");
    _serverCommonQueryFuture = startRead("/server/common");
}

void FirebaseDbManager::queryLeagueCurrentSeasonData(LeagueKind kind, bool commonOnly)
{
    if (!requireDatabase("Full Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league current season...");
    trafficOf(kind).currentSeason = startRead(seasonsPath(kind) + (commonOnly ? "/cur_season/common" : "/cur_season"));
}

void FirebaseDbManager::queryLeagueOldSeasonData(LeagueKind kind, int seasonNo)
{
    if (!requireDatabase("Full Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league old season %d...", seasonNo);
    trafficOf(kind).oldSeason = startRead(seasonsPath(kind) + "/si" + std::to_string(seasonNo));
}

void FirebaseDbManager::queryLeagueAllScoreData(LeagueKind kind)
{
    if (!requireDatabase("Full Query"))
        return;
    cloudLog(DebugLogType::Notice, "Attempt to query league all score data...");
    trafficOf(kind).allScores = startRead(std::string("/") + traitsOf(kind).pathWord);
}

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
    pollRecordRead(_couponQueryFuture, "coupon", "coupon", "Coupon", &CUserManager::loadCouponDataFromServerDb);
    pollRecordRead(_mailboxQueryFuture, "mailbox", "mailbox", "Mailbox", &CUserManager::loadMailboxDataFromServerDb);
    pollRecordRead(_noticeQueryFuture, "notice", "notice", "Notice", &CUserManager::loadNoticeDataFromServerDb);
    pollRecordRead(_serverCommonQueryFuture, "server_common", "server common", "ServerCommon",
                   &CUserManager::loadServerCommonDataFromServerDb);
    for (const LeagueKind kind : kLeagueKinds)
        pollLeagueReads(kind);
}

void FirebaseDbManager::pollFullQuery()
{
    const auto answer = takeAnswer(_fullQueryFuture);
    if (!answer)
        return;
    _fullQueryTimeout = 0;
    if (answer->error() != 0)
        return reportFailedRead("user", *answer);

    FirebaseDbValueListener::logDataSnapshot(*answer->result());
    cloudLog(DebugLogType::Info, "query success : user data");
    // Before the loader, which may have a new player's record to write. It announces the record itself.
    _didFullQuery = true;
    userStore().loadDataFromServerDb(answer->result());
}

void FirebaseDbManager::pollLeagueReads(LeagueKind kind)
{
    LeagueTraffic& traffic = trafficOf(kind);
    pollLeagueRead(traffic.currentSeason, kind, "current_season", "cur season", [kind](const Snapshot* snapshot) {
        if (snapshot->key_string() == "cur_season")
            userStore().loadLeagueCurrentSeason(kind, snapshot);
        else if (snapshot->key_string() == "common")
            userStore().loadLeagueCurrentSeasonCommon(kind, snapshot);
    });
    pollLeagueRead(traffic.oldSeason, kind, "old_season", "old season",
                   [kind](const Snapshot* snapshot) { userStore().loadLeagueOldSeason(kind, snapshot); });
    pollLeagueRead(traffic.allScores, kind, "all_score", "all score",
                   [kind](const Snapshot* snapshot) { userStore().loadLeagueAllScores(kind, snapshot); });
}
