/*
 * Takes the player from the lobby into a game, a league, a PvP match or the master tower. The play
 * button charges a ticket and starts an animation; shatterBoss then breaks the portrait and calls
 * startGame, which writes the order and the progress before entering the battle. A league is
 * entered in two halves: onButtonLeague notes the request in m_leagueRequests and sends a query,
 * and checkLeagueSeason decides what to show once the season data has arrived.
 */
#include "game/screens/lobby/LayerLobby.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataDungeonList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/FirebaseDbManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/GameStart.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ShatterSprite.h"
#include "platform/engine/ui/ImageView.h"

#include <algorithm>

namespace {

constexpr float kShatterSeconds = 4;
// Shorter than the shattering, so startGame runs while the shards are still flying.
constexpr float kDelayBeforeGame = 1.5f;
constexpr float kChapterDifficultyOffset = -0.1f;
constexpr float kPvpDifficultyOffset = 0.02f;
// PvP is on trial, and open during this season of the rank league only.
constexpr int kPvpSeason = 5;
// The infinite league's reward is master equipment, for which this leaves room.
constexpr int kMasterItemLimitForReward = 70;

const DataDungeonList& stageTable()
{
    return *ResourceManager::getInstance()->m_dungeonList;
}

int masterItemCount()
{
    return UserInfoManager::getItemManager()->getTotalMasterTowerEquipmentCount();
}

bool isSeasonRewardDue(LeagueKind kind, int currentSeason)
{
    // One entry is enough. In season 5, an entry of season 4 with a score of 120 and no reward yet
    // is due; with a score of 0 it is not.
    return std::ranges::any_of(userStore().leagueEntries(kind), [currentSeason](const auto& league) {
        const LeagueUserDb& entry = league.second;
        return entry.season_no < currentSeason && entry.score > 0 && !entry.is_rewarded;
    });
}

void showSeasonOver(LeagueKind kind)
{
    if (kind == LeagueKind::Rank)
        LayerManager::Show("LayerLeagueRankSeasonOver");
    else if (masterItemCount() < kMasterItemLimitForReward)
        LayerManager::Show("LayerLeagueInfiniteSeasonOver");
    else
        LayerManager::ShowPopup("empty_master_inventory_to_get_item",
                                formatText("(%d / %d)", masterItemCount(), kMasterItemSlotCount));
}

// Moves the player's entries to the current season. Run it only when no reward is due:
// isSeasonRewardDue recognises an old season by season_no, which is overwritten here.
void enterLeague(LeagueKind kind, int currentSeason)
{
    bool changed = false;
    for (auto& [league, entry] : userStore().leagueEntries(kind)) {
        // The exchange writes the new number and returns the old one, so an entry already in this
        // season is skipped and not sent again.
        if (std::exchange(entry.season_no, currentSeason) == currentSeason)
            continue;
        userStore().stackDataToFlush(traitsOf(kind).pathWord, league, "season_no");
        changed = true;
    }
    // The changes were stacked one by one and go out in a single flush; without changes nothing is
    // sent.
    if (changed)
        userStore().flushStackedDbEntry();
    LayerManager::Show(kind == LeagueKind::Rank ? "LayerLeagueRankLobby" : "LayerLeagueInfiniteLobby");
}

} // namespace

void LayerLobby::onButtonPlay()
{
    // During a tutorial the second half is not evaluated, so the game costs no ticket and the
    // master inventory is not checked.
    if (!TutorialManager::getInstance()->IsTutorialInProcessing() && !payForGame())
        return;

    playSound("launch_game.mp3");
    m_home->Play("close");
    m_home->SetTouchBlockerVisible(true, "close");
    Play("start_game");
}

bool LayerLobby::payForGame()
{
    if (!GameStart::checkMasterInventory())
        return false;
    if (userStore().stack_item[ItemId::Ticket].amount <= 0) {
        playSound("launch_game.mp3");
        LayerManager::Show("LayerShopTicket");
        return false;
    }
    // Spent last, after each check that could still refuse the game. A player without a ticket is
    // sent to the shop and has to press play again.
    GameStart::spendTickets(1);
    return true;
}

void LayerLobby::shatterBoss()
{
    if (!engine::verify(isChapterMode(m_selectedMode)))
        return;

    // The shards take the portrait's parent, position and scale, so they cover it exactly at the
    // moment it is hidden.
    auto* shards = m_boss->getParent()->add<engine::ShatterSprite>(m_boss->getPicture());
    shards->setName("boss_shards");
    shards->setPosition(m_boss->getPosition());
    shards->setScale(m_boss->getScale());
    shards->runAction(engine::act::shatter(kShatterSeconds));
    m_boss->setVisible(false);
    CallFuncAfterDelay([this] { startGame(); }, kDelayBeforeGame, true);
}

void LayerLobby::startGame()
{
    GameStart::order(m_selectedMode, m_selectedChapter, kChapterDifficultyOffset);
    m_game->countExtraModes();
    if (engine::verify(isChapterMode(m_selectedMode)))
        m_game->difficultyLevel = m_selectedMode == GameMode::Extreme ? 3 : m_selectedMode == GameMode::Hard ? 2 : 1;

    // The other modes will open on their next chapter.
    for (const auto& [mode, row] : m_gameModeRows) {
        DungeonDb& progress = userStore().dungeon[mode];
        // With 4 chapters cleared this gives 5. With all of 10 cleared it gives min(11, 10) = 10,
        // so it does not point past the last chapter.
        progress.selected_chapter = std::min(progress.max_chapter + 1, stageTable().getMaxChapterNo(mode));
    }
    // The loop has overwritten the played mode as well, so its real chapter is put back
    // afterwards.
    userStore().dungeon[m_selectedMode].selected_chapter = m_selectedChapter;

    GameStart::enterBattle();
}

void LayerLobby::onButtonLeague(LeagueKind kind)
{
    playButtonSound();
    SetNetworkingLayerVisible(true);
    // Noted before the query is sent, so the answer finds the request however soon it comes.
    m_leagueRequests.insert(kind);
    UserInfoManager::getFirebaseDbManager()->queryLeagueCurrentSeasonData(kind, true);
}

bool LayerLobby::endLeagueRequest(LeagueKind kind)
{
    // erase returns how many it removed. Zero means the player did not ask for this league, and
    // the networking layer is left as it is.
    if (m_leagueRequests.erase(kind) == 0)
        return false;
    SetNetworkingLayerVisible(false);
    return true;
}

void LayerLobby::checkLeagueSeason(LeagueKind kind)
{
    const LeagueCurrentSeasonDb& season = userStore().getServerDb()->currentSeason(kind);
    // Done before the branches, so the networking layer comes down whichever of them is taken.
    const bool wasAsked = endLeagueRequest(kind);

    // The order of the tests matters. A due reward comes before the season's state, so it is shown
    // in a paused season too. Data that nobody asked for can show a due reward but opens nothing
    // else: no version warning, no league lobby and no notice.
    if (wasAsked && MyApplication::getAppVersion() < season.min_app_ver)
        LayerManager::ShowPopup("need_latest_ver_app");
    else if (isSeasonRewardDue(kind, season.season_no))
        showSeasonOver(kind);
    else if (!engine::verify(season.state <= LeagueSeasonState::SEASON_READY_TO_REWARD) || !wasAsked)
        return;
    else if (season.state == LeagueSeasonState::SEASON_ON)
        enterLeague(kind, season.season_no);
    else if (season.state == LeagueSeasonState::SEASON_PAUSED)
        LayerManager::ShowPopup("league_season_paused");
    else
        LayerManager::ShowPopup("league_season_end");
}

void LayerLobby::onButtonLeaguePvp()
{
    if (userStore().getServerDb()->leagueRankCurrentSeason.season_no != kPvpSeason) {
        playButtonSound();
        LayerManager::ShowPopup("pvp_beta_paused");
        return;
    }

    playSound("launch_game.mp3");
    GameStart::order(GameMode::Pvp, 1, kPvpDifficultyOffset);
    m_game->pvpScore = userStore().ranking[RankingType::Pvp].score;
    if (gameStatus().offlinePlay)
        UserInfoManager::getPhotonManager()->loadInGameForOffline();
    else
        LayerManager::Show("LayerMatchGame");
}

bool LayerLobby::isMasterTowerLocked()
{
    // max_chapter + 1 is the chapter now open. With a constant of 5, 3 cleared chapters give 4 <
    // 5, locked, and 4 give 5 < 5, unlocked.
    return userStore().dungeon[GameMode::Normal].max_chapter + 1 <
           ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER");
}

void LayerLobby::onButtonMasterTower()
{
    // The tutorial's OPEN_MASTER_TOWER comes through here as well, so the lock holds for it too.
    if (isMasterTowerLocked()) {
        playSound("button_warning_s.mp3");
        LayerManager::ShowPopup("master_tower_is_locked",
                                ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER"));
    } else {
        playButtonSound();
        LayerManager::Show("LayerMasterTowerInfoPopup");
    }
}
