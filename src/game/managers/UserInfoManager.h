#pragma once

#include "game/core/CSingletonBase.h"
#include "game/core/ScreenData.h"
#include "game/data/ItemIndex.h"
#include "game/record/LeagueKind.h"

#include <deque>
#include <memory>
#include <set>
#include <string>

class BgmManager;
class CharacterManager;
class FirebaseDbManager;
class ItemManager;
class LeagueManager;
class PhotonManager;
class QuestManager;
class RankingManager;
struct InGameInfo;
struct stReservedShortcutInfo;

// Owns the per-user managers and the small pieces of per-user state that belong to no record: the order for the next
// game, the completed tutorials, the screens reserved to be opened, and the allowances that come back with time.
class UserInfoManager : public CSingletonBase<UserInfoManager> {
public:
    static constexpr int kTicketCap = 5;

    // Creates the managers, all idle: none reads a table or the record yet.
    UserInfoManager();
    virtual ~UserInfoManager();

    // Never empty.
    static std::shared_ptr<RankingManager> getRankingManager();
    static std::shared_ptr<QuestManager> getQuestManager();
    static std::shared_ptr<LeagueManager> getLeagueRankManager();
    static std::shared_ptr<LeagueManager> getLeagueInfiniteManager();
    static std::shared_ptr<LeagueManager> getLeagueManager(LeagueKind kind)
    {
        return kind == LeagueKind::Rank ? getLeagueRankManager() : getLeagueInfiniteManager();
    }
    static std::shared_ptr<BgmManager> getBgmManager();
    static std::shared_ptr<FirebaseDbManager> getFirebaseDbManager();
    static std::shared_ptr<CharacterManager> getCharacterManager();
    static std::shared_ptr<ItemManager> getItemManager();
    static std::shared_ptr<PhotonManager> getPhotonManager();
    // Empty before the first login.
    static std::shared_ptr<InGameInfo> getInGameInfo();

    // After a login has loaded the record: resetFromUserDb, then the PvP manager's timer starts.
    void resetUserInfoManager();
    // Starts a fresh game order and rebuilds the stat sheet, the level and the quests from the record.
    void resetFromUserDb();

    // Completed tutorials, by key. None of these writes to the record.
    void SetCompletedTutorialsFromDb();
    void PrecompleteTutorialBeforeServerNotification(int id) { completedTutorials.insert(id); }
    bool IsCompletedTutorial(int id) const { return completedTutorials.contains(id); }
    void addCompletedTutorialForCheat(int id) { completedTutorials.insert(id); }
    void substractCompletedTutorial(int id) { completedTutorials.erase(id); }

    // Screens reserved to be opened one after the other. A screen that is entered looks at the next entry and pops
    // it if it bears its own name.
    void AddReservedShortcutInfo(bool flag, const std::string& layerName, const ScreenData* data = nullptr);
    void AddReservedShortcutInfo(std::shared_ptr<stReservedShortcutInfo> info);
    std::shared_ptr<stReservedShortcutInfo> GetNextShortcutInfo() const;
    void PopNextShortcutInfo();
    void CleanUpReservedShortcutInfo() { reservedShortcuts.clear(); }

    static int convertBadgeToPoint(ItemIndex badge);

    // The allowances, called once a second. Each saves and announces what it grants.
    void updateTicketTime(int now);
    void updateFreeGreatEquipboxTime(int now);
    void updateFreeEpicEquipboxTime(int now);
    void updateBattlePassSeasonTime(int now);
    void updateDailyQuestTime(int now);

    // Closes a season that is due; on a later day than its last, opens the next one.
    void checkBattlePassSeason(bool flush);

    // Seconds to wait, as of the last update; 0 while the allowance is full.
    int getRemainedTicketGetTime() const;
    int getRemainedFreeGreatEquipboxTime() const;
    int getRemainedFreeEpicEquipboxTime() const;
    int getRemainingBattlePassSeasonTime() const { return remainingBattlePassTime; }

    bool canGetTimeReward() const;
    bool canGetNewBattleAttribute() const;
    bool canGetNewGrowthAttribute() const;

private:
    void createManagers();

    std::set<int> completedTutorials;
    std::deque<std::shared_ptr<stReservedShortcutInfo>> reservedShortcuts;
    std::shared_ptr<InGameInfo> inGameInfo;
    int remainingTicketTime = 0;
    int remainingGreatBoxTime = 0;
    int remainingEpicBoxTime = 0;
    int remainingBattlePassTime = 0;

    std::shared_ptr<RankingManager> _rankingManager;
    std::shared_ptr<QuestManager> _questManager;
    std::shared_ptr<LeagueManager> _leagueRankManager;
    std::shared_ptr<LeagueManager> _leagueInfiniteManager;
    std::shared_ptr<BgmManager> _bgmManager;
    std::shared_ptr<FirebaseDbManager> _firebaseDbManager;
    std::shared_ptr<CharacterManager> _characterManager;
    std::shared_ptr<ItemManager> _itemManager;
    std::shared_ptr<PhotonManager> _photonManager;
};
