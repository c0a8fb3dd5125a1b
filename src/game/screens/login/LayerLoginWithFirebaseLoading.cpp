#include "game/screens/login/LayerLoginWithFirebase.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/data/DataRankingList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/BgmManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/AdmobBridge.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/login/EmailForm.h"
#include "game/screens/login/LoginRepairs.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/KeyValueStore.h"

namespace {

constexpr float kDelayAfterSeasons = 0.2f;
constexpr float kDelayAfterPatchNotes = 0.7f;
constexpr float kDelayBeforeLeaving = 0.5f;

FirebaseDbManager& database()
{
    return *UserInfoManager::getFirebaseDbManager();
}

const DataRankingList& rankingTable()
{
    return *ResourceManager::getInstance()->m_rankingList;
}

// A failed read counts too: the lobby reads a season again before it lets the player into its league.
bool isSeasonAnswer(std::string_view message)
{
    for (const LeagueKind kind : kLeagueKinds) {
        const LeagueReadMessages& season = traitsOf(kind).currentSeason;
        if (message == season.loaded || message == season.failed)
            return true;
    }
    return false;
}

// Counts the player into the lowest bucket of each ranking that the record did not have.
void enterNewRankings()
{
    bool hasEntered = false;
    for (auto& [type, entry] : userStore().ranking) {
        if (!std::exchange(entry.no_score, false))
            continue;
        database().increaseRankingBucket(type, 0);
        userStore().stackDataToFlush("ranking", type, "score");
        hasEntered = true;
    }
    if (hasEntered)
        userStore().flushStackedDbEntry();
}

// The counters from which the player's place in each ranking is estimated. Nothing waits for them.
void queryRankingBuckets()
{
    for (int index = 0; index < kListedRankingCount; ++index) {
        const auto type = static_cast<RankingType>(index);
        if (type == RankingType::Pvp)
            continue;
        const int nextBucket = rankingTable().getNextBucketIndex(type, userStore().ranking[type].score);
        database().queryRankingData(type, RankingQueryType::ZeroBucket, 1);
        database().queryRankingData(type, RankingQueryType::NextBucket, nextBucket);
    }
}

void leaveForHome()
{
    UserInfoManager::getBgmManager()->initBgmList();
    AdmobBridge* ads = AdmobBridge::getInstance();
    debugLog(DebugLogType::Detail, SubDebugLogType::ADMOB, "version(%s)", ads->getVersion().c_str());
    ads->cache();
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
}

} // namespace

bool LayerLoginWithFirebase::HandleMessage(const MessagePtr& message)
{
    // Only as the scene's base screen does it offer messages to the popups first: shown as a popup itself, it would
    // be offered its own messages again and again.
    if (IsBaseLayer() && PopupHandleMessage(message))
        return false;
    LayerBase::HandleMessage(message);

    const std::string_view name = messageName(message);
    if (name == "firebase_module_initialized") {
        onDatabaseReady();
    } else if (name == "user_db_is_loaded") {
        onUserDbLoaded(messageArgument(message, 0).GetBool());
    } else if (name == "user_joined") {
        writeJoinLog();
    } else if (name == "failed_to_load_user_db" || name == "time_out_for_full_query") {
        abandonLoading(LOGIN_UI_ALL_METHODS);
    } else if (name == "need_to_retry_login") {
        if (_currentLoginUi == LOGIN_UI_EMAIL_LOGIN)
            emailLoginUi().showEmailError(uiText("NEED_MANUAL_LOGIN"));
        abandonLoading(_fallbackLoginUi);
    } else if (name == "loaded_best_ranking" || name == "failed_to_load_best_ranking") {
        if (--_pendingBestRankingCount <= 0)
            loadedRankingData();
    } else if (isSeasonAnswer(name)) {
        onSeasonAnswered();
    } else if (name == "item_get_layer_is_closed") {
        _gauge.raiseTo(LoginProgress::Done);
    } else if (name == "patch_note_popup_closed") {
        engine::KeyValueStore::instance().setInt("last_patch_note_version", MyApplication::getAppVersion());
        CallFuncAfterDelay([this] { showNextLayer(); }, kDelayAfterPatchNotes);
    } else if (name == "layer_loading_success") {
        CallFuncAfterDelay(leaveForHome, kDelayBeforeLeaving, true);
    } else {
        return false;
    }
    return true;
}

void LayerLoginWithFirebase::onDatabaseReady()
{
    // The record is read once in a run, however often the player has signed in.
    if (database().didFullQuery())
        return;
    database().queryServerCommonData();
    database().queryEntireUserData();
    _gauge.raiseTo(LoginProgress::DatabaseReady);
}

void LayerLoginWithFirebase::abandonLoading(LoginUiType panel)
{
    _isLoadingAbandoned = true;
    SetTouchBlockerVisible(false, kLoginBlocker);
    goToLoginUi(panel);
}

void LayerLoginWithFirebase::writeJoinLog() const
{
    const bool hasMethod = engine::verify(_loginMethod != LOGIN_METHOD_NONE);
    userStore().writeUserJoinLogToServer(!hasMethod ? "none" : _loginMethod == LOGIN_METHOD_EMAIL ? "email" : "gpg");
}

void LayerLoginWithFirebase::onUserDbLoaded(bool isNewRecord)
{
    // An answer that comes after the time-out takes the choice of methods away again.
    if (std::exchange(_isLoadingAbandoned, false))
        goToLoginUi(LOGIN_UI_PROGRESS);

    _gauge.raiseTo(LoginProgress::RecordLoaded);
    if (isNewRecord)
        userStore().flushStackedDbEntry();

    queryBestRankings();
    enterNewRankings();
    queryRankingBuckets();
    if (_pendingBestRankingCount < 1)
        loadedRankingData();
}

void LayerLoginWithFirebase::queryBestRankings()
{
    _pendingBestRankingCount = 0;
    for (int index = 0; index < kListedRankingCount; ++index) {
        const auto type = static_cast<RankingType>(index);
        const auto ranking = rankingTable().getData(type);
        if (!ranking || ranking->showTopN < 1)
            continue;
        database().queryRankingData(type, RankingQueryType::BestList, 1);
        ++_pendingBestRankingCount;
    }
}

void LayerLoginWithFirebase::loadedRankingData()
{
    _gauge.raiseTo(LoginProgress::RankingsLoaded);
    _pendingSeasonCount = std::ssize(kLeagueKinds);
    for (const LeagueKind kind : kLeagueKinds)
        database().queryLeagueCurrentSeasonData(kind, false);
}

void LayerLoginWithFirebase::onSeasonAnswered()
{
    if (--_pendingSeasonCount <= 0)
        CallFuncAfterDelay([this] { showNextLayer(); }, kDelayAfterSeasons);
}

void LayerLoginWithFirebase::showNextLayer()
{
    UserInfoManager::getInstance()->resetUserInfoManager();
    if (LoginRepairs(userStore()).runAll(static_cast<int>(__UsefulFunction::getCurrentTime()))) {
        // The gauge waits until the player has closed the gift. The gift's caption stands where the panel's
        // lines do, so the panel steps aside until then.
        _blockTouchOnResume = true;
        SetTouchBlockerVisible(false, kLoginBlocker);
        find("login_status")->setVisible(false);
        LoginRepairs::showReleaseReward();
    } else {
        _gauge.raiseTo(LoginProgress::Done);
    }
    userStore().flushStackedDbEntry();
}
