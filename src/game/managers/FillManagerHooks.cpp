/*
 * Fills the hooks with callbacks that lead to the per-user managers, so that code holding the
 * hooks can use those managers without knowing their classes. The lambdas look their manager up at
 * each call instead of keeping a pointer, so the wiring can be done before the managers are in
 * use. Filling the hooks runs none of the callbacks.
 */
#include "game/managers/FillManagerHooks.h"

#include "game/core/CEnv.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/online/FirebaseDbManager.h"
#include "game/record/ManagerHooks.h"
#include "game/record/RecordReader.h"
#include "game/record/UserDb.h"

namespace {

void fillUserStore(ManagerHooks& hooks)
{
    hooks.cloud = []() -> std::shared_ptr<CloudGateway> { return UserInfoManager::getFirebaseDbManager(); };
    hooks.ticketCap = UserInfoManager::kTicketCap;
    hooks.makeTodayDailyQuests = [](std::deque<int>& quests, std::deque<int>& rewards) {
        UserInfoManager::getQuestManager()->makeTodayDailyQuestKeys(quests, rewards);
    };
    hooks.badgePoints = UserInfoManager::convertBadgeToPoint;
    hooks.grantEquipment = UserManagerHelper::saveEquipmentItemData;
    hooks.tutorialStatesRead = [] { UserInfoManager::getInstance()->SetCompletedTutorialsFromDb(); };
    hooks.soundSettingsRead = [](const SettingDb& setting, const RecordReader& keys) {
        // The settings come from the record that was just read, so the setters are told not to
        // save them again.
        constexpr bool kSave = false;
        CSoundManager* sound = CEnv::getInstance()->soundManager;
        if (!sound)
            return;
        // A setting is applied only if its key was in the record. When just bgm_volume was read,
        // the other three keep the sound manager's present state instead of taking whatever the
        // SettingDb holds for them.
        if (keys.has("bgm_on"))
            sound->setBgmOn(setting.bgm_on, kSave);
        if (keys.has("effect_on"))
            sound->setEffectOn(setting.effect_on, kSave);
        if (keys.has("bgm_volume"))
            sound->setBgmVolume(setting.bgm_volume, kSave);
        if (keys.has("effect_volume"))
            sound->setEffectVolume(setting.effect_volume, kSave);
    };
}

void fillRankings(ManagerHooks& hooks)
{
    // Hands out a reference into the league manager, not a copy, so it is good only while that
    // manager exists. The return type must be spelt out, since a lambda would otherwise return by
    // value.
    hooks.leagueShares = [](LeagueKind kind) -> const ManagerHooks::Shares& {
        return UserInfoManager::getLeagueManager(kind)->cumulativeShares;
    };
    hooks.leagueScoreTrees = [](LeagueKind kind) -> const ManagerHooks::ScoreTrees& {
        return UserInfoManager::getLeagueManager(kind)->scoreTrees;
    };
    hooks.rankingInfo = [](RankingType type) { return UserInfoManager::getRankingManager()->getRankingInfo(type); };
    hooks.bestRankingRead = [](RankingType type, const firebase::database::DataSnapshot* answer) {
        UserInfoManager::getRankingManager()->loadBestRankingDataFromServerDb(type, answer);
    };
    hooks.bucketRankingRead = [](RankingType type, const firebase::database::DataSnapshot* answer, bool zeroBucket) {
        UserInfoManager::getRankingManager()->loadBucketRankingDataFromServerDb(type, answer, zeroBucket);
    };
}

} // namespace

void fillManagerHooks(ManagerHooks& hooks)
{
    fillUserStore(hooks);
    fillRankings(hooks);
    hooks.inGameInfo = UserInfoManager::getInGameInfo;
}
