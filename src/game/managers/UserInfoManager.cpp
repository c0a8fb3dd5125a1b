/*
 * Builds the per-user managers once, in the constructor, and hands them out through static getters
 * that go through the singleton. resetUserInfoManager and resetFromUserDb bring that state in line
 * with the loaded user record, so the record must be there before they run. The file also copies
 * completed tutorials from the record into a set for quick lookup, and keeps a first-in, first-out
 * queue of reserved screens in which each entry knows the name of its successor.
 */
#include "game/managers/UserInfoManager.h"

#include "game/managers/BgmManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/stReservedShortcutInfo.h"
#include "game/online/FirebaseDbManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

UserInfoManager::UserInfoManager()
{
    createManagers();
}

UserInfoManager::~UserInfoManager() = default;

void UserInfoManager::createManagers()
{
    _rankingManager = std::make_shared<RankingManager>();
    _questManager = std::make_shared<QuestManager>();
    // Two instances of one class, told apart by this string; getLeagueManager chooses between them
    // by kind.
    _leagueRankManager = std::make_shared<LeagueManager>("league_rank");
    _leagueInfiniteManager = std::make_shared<LeagueManager>("league_infinite");
    _bgmManager = std::make_shared<BgmManager>();
    _firebaseDbManager = std::make_shared<FirebaseDbManager>();
    _characterManager = std::make_shared<CharacterManager>();
    _itemManager = std::make_shared<ItemManager>();
    _photonManager = std::make_shared<PhotonManager>();
}

// Like the getters below, returns a shared pointer by value, so the caller shares ownership of the
// manager.
std::shared_ptr<RankingManager> UserInfoManager::getRankingManager()
{
    return getInstance()->_rankingManager;
}

std::shared_ptr<QuestManager> UserInfoManager::getQuestManager()
{
    return getInstance()->_questManager;
}

std::shared_ptr<LeagueManager> UserInfoManager::getLeagueRankManager()
{
    return getInstance()->_leagueRankManager;
}

std::shared_ptr<LeagueManager> UserInfoManager::getLeagueInfiniteManager()
{
    return getInstance()->_leagueInfiniteManager;
}

std::shared_ptr<BgmManager> UserInfoManager::getBgmManager()
{
    return getInstance()->_bgmManager;
}

std::shared_ptr<FirebaseDbManager> UserInfoManager::getFirebaseDbManager()
{
    return getInstance()->_firebaseDbManager;
}

std::shared_ptr<CharacterManager> UserInfoManager::getCharacterManager()
{
    return getInstance()->_characterManager;
}

std::shared_ptr<ItemManager> UserInfoManager::getItemManager()
{
    return getInstance()->_itemManager;
}

std::shared_ptr<PhotonManager> UserInfoManager::getPhotonManager()
{
    return getInstance()->_photonManager;
}

std::shared_ptr<InGameInfo> UserInfoManager::getInGameInfo()
{
    return getInstance()->inGameInfo;
}

void UserInfoManager::resetUserInfoManager()
{
    // The record-based state is rebuilt before the PvP manager is started. Callers that must not
    // start it again use resetFromUserDb directly.
    resetFromUserDb();
    _photonManager->init();
}

void UserInfoManager::resetFromUserDb()
{
    // A new object instead of a cleared one: whoever still holds the earlier pointer keeps the old
    // order and does not see later changes.
    inGameInfo = std::make_shared<InGameInfo>();
    // Gives every mode from 0 to kExtraGameModeCount - 1 an explicit false entry.
    for (int mode = 0; mode < kExtraGameModeCount; ++mode)
        inGameInfo->extraModeEnabled[static_cast<ExtraGameMode>(mode)] = false;
    CleanUpReservedShortcutInfo();

    _itemManager->initManager();
    _characterManager->initManager();
    _characterManager->reloadAllCharacterAbility();
    _characterManager->initTargetExp();
    _characterManager->checkLevelUp();
    _rankingManager->resetFromUserDb();
    _questManager->resetFromUserDb();
}

// Only adds. Ids already in the set stay, including those entered ahead of the record by
// PrecompleteTutorialBeforeServerNotification.
void UserInfoManager::SetCompletedTutorialsFromDb()
{
    for (const auto& [id, state] : userStore().common.tutorial_state) {
        if (state == TutorialState::Completed)
            completedTutorials.insert(id);
    }
}

void UserInfoManager::AddReservedShortcutInfo(bool flag, const std::string& layerName, const ScreenData* data)
{
    auto info = std::make_shared<stReservedShortcutInfo>();
    info->flag = flag;
    info->layerName = layerName;
    // The screen data is copied, so the caller's object need not outlive the call; null leaves the
    // entry's data as constructed.
    if (data)
        info->data = *data;
    AddReservedShortcutInfo(std::move(info));
}

// Appends and links. Reserving A and then B gives A the nextLayerName B and isLast false, while B
// gets isLast true. The info must not be null, and since entries are shared, the caller's own
// object is changed too.
void UserInfoManager::AddReservedShortcutInfo(std::shared_ptr<stReservedShortcutInfo> info)
{
    if (!reservedShortcuts.empty()) {
        stReservedShortcutInfo& previous = *reservedShortcuts.back();
        // A successor name that is already set is kept, not overwritten.
        if (engine::verify(previous.nextLayerName.empty()))
            previous.nextLayerName = info->layerName;
        previous.isLast = false;
    }
    info->isLast = true;
    reservedShortcuts.push_back(std::move(info));
}

std::shared_ptr<stReservedShortcutInfo> UserInfoManager::GetNextShortcutInfo() const
{
    // Only looks: the entry stays at the front until PopNextShortcutInfo removes it.
    return reservedShortcuts.empty() ? nullptr : reservedShortcuts.front();
}

void UserInfoManager::PopNextShortcutInfo()
{
    if (engine::verify(!reservedShortcuts.empty()))
        reservedShortcuts.pop_front();
}

int UserInfoManager::convertBadgeToPoint(ItemIndex badge)
{
    // Each badge is worth one point more than the one before.
    constexpr int kFirstBadgePoints = 5;
    // The first badge gives 5 points and the one two places later 5 + 2 = 7; an index that is no
    // badge gives 0.
    return engine::verify(ItemId::isBadge(badge)) ? kFirstBadgePoints + badge - ItemId::FirstBadge : 0;
}
