#include "game/online/FirebaseDbManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/SceneMessage.h"
#include "game/online/FirebaseDbValueListener.h"
#include "game/online/Polling.h"
#include "game/record/CUserManager.h"
#include "game/record/CloudLog.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Database.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"

namespace {

// Where the module initialisers put what they find.
struct Modules {
    firebase::auth::Auth*& auth;
    firebase::database::Database*& database;
};

firebase::InitResult initializeAuth(firebase::App* app, void* modules)
{
    cloudLog(DebugLogType::Detail, "Attempt to initialize Firebase Auth.");
    firebase::InitResult result{};
    static_cast<Modules*>(modules)->auth = firebase::auth::Auth::GetAuth(app, &result);
    return result;
}

firebase::InitResult initializeDatabase(firebase::App* app, void* modules)
{
    cloudLog(DebugLogType::Detail, "Attempt to initialize Firebase Database.");
    firebase::InitResult result{};
    static_cast<Modules*>(modules)->database = firebase::database::Database::GetInstance(app, &result);
    return result;
}

} // namespace

FirebaseDbManager::FirebaseDbManager() = default;
FirebaseDbManager::~FirebaseDbManager() = default;

void FirebaseDbManager::lazyInit()
{
    // A sign-in is repeated when the record could not be read after the first one.
    if (_state == State::Running)
        return postMessage("firebase_module_initialized");
    if (_state == State::Initializing)
        return;

    cloudLog(DebugLogType::Detail, "Initializing the Database with Firebase API.");
    Modules modules{_auth, _database};
    const firebase::ModuleInitializer::InitializerFn steps[] = {initializeAuth, initializeDatabase};
    _moduleInitializer.Initialize(firebase::App::GetInstance(), &modules, steps, std::size(steps));
    cloudLog(DebugLogType::Detail, "Created the Database %x class for the Firebase app.",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(_database)));

    _isInitialized = true;
    _state = State::Initializing;
}

void FirebaseDbManager::update(float dt)
{
    if (_state == State::Initializing)
        _state = updateInitialize();
    else if (_state == State::Running)
        updateRun(dt);
}

FirebaseDbManager::State FirebaseDbManager::updateInitialize()
{
    const auto result = _moduleInitializer.InitializeLastResult();
    if (result.status() != firebase::kFutureStatusComplete)
        return State::Initializing;

    if (result.error() != 0) {
        cloudLog(DebugLogType::Error, "Failed to initialize Firebase libraries: %s", result.error_message());
        postMessage("need_to_retry_login");
        return State::Idle;
    }
    cloudLog(DebugLogType::Detail, "Successfully initialized Firebase Auth and Firebase Database.");
    postMessage("firebase_module_initialized");
    return State::Running;
}

void FirebaseDbManager::updateRun(float dt)
{
    // A request that has timed out goes on, and its late answer is handled like any other.
    if (countDown(_writeTimeout, dt))
        showNetworkAlarm();
    if (countDown(_fullQueryTimeout, dt)) {
        cloudLog(DebugLogType::Error, "TIMEOUT: FULL query");
        postMessage("time_out_for_full_query");
    }

    startNextWrite();
    pollSingleReads();
    pollWrite();
    for (const auto kind : {RankingQueryType::BestList, RankingQueryType::ZeroBucket, RankingQueryType::NextBucket})
        pollRankingReads(kind);
    for (const LeagueKind kind : kLeagueKinds)
        pollRankChains(kind);
}

FirebaseDbManager::LeagueTraffic FirebaseDbManager::trafficOf(LeagueKind kind)
{
    if (kind == LeagueKind::Rank)
        return {_leagueRankCurrentSeasonQueryFuture, _leagueRankOldSeasonQueryFuture, _leagueRankAllScoreQueryFuture,
                _leagueRankRealRankingFutures,       _leagueRankRealRankingPaths,     _leagueRankRealRankingSums,
                _leagueRankRealRankingPending,       leagueRankTransactionSerial};
    return {_leagueInfiniteCurrentSeasonQueryFuture, _leagueInfiniteOldSeasonQueryFuture,
            _leagueInfiniteAllScoreQueryFuture,      _leagueInfiniteRealRankingFutures,
            _leagueInfiniteRealRankingPaths,         _leagueInfiniteRealRankingSums,
            _leagueInfiniteRealRankingPending,       leagueInfiniteTransactionSerial};
}

FirebaseDbManager::RankingTraffic FirebaseDbManager::trafficOf(RankingQueryType kind)
{
    switch (kind) {
    case RankingQueryType::BestList: return {_bestRankingFutures, _bestRankingPending};
    case RankingQueryType::ZeroBucket: return {_zeroBucketRankingFutures, _zeroBucketRankingPending};
    case RankingQueryType::NextBucket: break;
    }
    return {_nextBucketRankingFutures, _nextBucketRankingPending};
}

bool FirebaseDbManager::requireDatabase(const char* refusal) const
{
    if (_isInitialized && _database)
        return true;
    cloudLog(DebugLogType::Error, refusal);
    return false;
}

bool FirebaseDbManager::requireFullQuery(const char* refusal, const std::string& path) const
{
    if (!_didFullQuery)
        cloudLog(DebugLogType::Error, refusal, path.c_str());
    return _didFullQuery;
}

bool FirebaseDbManager::requireFullQuery(const char* refusal) const
{
    if (!_didFullQuery)
        cloudLog(DebugLogType::Error, refusal);
    return _didFullQuery;
}

bool FirebaseDbManager::resolvePath(std::string& path)
{
    if (!path.starts_with('/')) {
        engine::stopApplication("the database path \"" + path + "\" does not begin with a slash");
        return false;
    }
    replaceToReservedString(path);
    return true;
}

void FirebaseDbManager::replaceToReservedString(std::string& text)
{
    replaceA(text, "$uid", getCurrentUserId());
}

void FirebaseDbManager::addListener(std::string path)
{
    if (!requireFullQuery("AddListener FAIL: need first full query. (path: %s)", path) || !resolvePath(path) ||
        !_listenedPaths.insert(path).second)
        return;

    // It has no state, so one serves every path; it outlives the database client.
    static FirebaseDbValueListener listener;
    cloudLog(DebugLogType::Detail, "Adding ValueListener to path `%s`.", path.c_str());
    _database->GetReference(path).AddValueListener(&listener);
}

void FirebaseDbManager::goOffline()
{
    if (engine::verify(_database))
        _database->GoOffline();
}

void FirebaseDbManager::goOnline()
{
    if (engine::verify(_database))
        _database->GoOnline();
}

void FirebaseDbManager::signOut()
{
    if (engine::verify(_auth))
        _auth->SignOut();
}

std::string FirebaseDbManager::getCurrentUserId()
{
    return userStore().common.uid;
}

std::string FirebaseDbManager::getServerTimeStampAsString()
{
    return __UsefulFunction::getCurrentTimeStringAsSimpleFormat();
}

void FirebaseDbManager::setDataForWin32(std::string path, const firebase::Variant& value)
{
    if (!resolvePath(path))
        return;
    replaceA(path, "/", "SS");

    auto& store = engine::KeyValueStore::instance();
    if (value.is_null())
        store.remove(path);
    else if (value.is_int64())
        store.setInt(path, static_cast<int>(value.int64_value()));
    else if (value.is_double())
        store.setDouble(path, value.double_value());
    else if (value.is_bool())
        store.setBool(path, value.bool_value());
    else if (value.is_string())
        store.setString(path, value.text());
    else
        engine::stopApplication("the key-value store takes simple values only");
}
