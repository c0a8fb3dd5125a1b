/*
 * Carries a battle through pausing, revival and its end. The outcome is shared through runState in
 * the game status and the dungeon state held by gameRule, and the other methods read these to
 * decide what may still happen. A fall goes to procGameOver, which revives the player, offers a
 * revival, clears an endless event or loses the game. Winning, losing and quitting each set
 * runState, switch off the exit buttons and start an effect, while showGameResult pauses the
 * battle and opens the result layer.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/LayerManager.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/UiCommonInGameMessage.h"
#include "game/screens/operator/LayerCheatAnywhere.h"
#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"
#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

namespace {

constexpr float kQuitResultDelay = 0.5f;
constexpr float kZoomKeyStep = 0.1f;

template <class Playing>
void setPaused(Playing& playing, bool paused)
{
    paused ? playing.pause() : playing.resume();
}

} // namespace

// The flag is written before the early return, so it holds even when there is no player yet and
// nothing else to pause.
void LayerInGameVexloDefense::setGamePaused(bool paused)
{
    gameStatus().paused = paused;
    // A popup may come and go while the stage is still loading.
    if (!player)
        return;
    setUnitsPaused(paused);
    for (const auto& banner : {commonMessage, commonAlarm, specialAlarm})
        setPaused(*banner, paused);
    setPaused(*luckyFx, paused);
    // The timeline is looked up only for groups whose selection effect is in use; the other groups
    // are left alone.
    for (const auto& [group, ui] : masterTowerGroupUis) {
        if (ui.active)
            setPaused(*engine::Timeline::of(ui.selectionFx), paused);
    }
}

void LayerInGameVexloDefense::setUnitsPaused(bool paused)
{
    // One member function pointer serves the player and all the objects, so both loops of pausing
    // and resuming stay the same. The player is dereferenced unchecked: setGamePaused() has
    // already returned if there is none.
    const auto tell = paused ? &CUnitBase::willPauseGame : &CUnitBase::willResumeGame;
    (*player.*tell)();
    for (const auto& [kind, unit] : objects)
        (*unit.*tell)();
}

void LayerInGameVexloDefense::onButtonPause()
{
    if (isPvp() || !engine::verify(!isTutorialRunning()))
        return;
    pauseGame();
    LayerManager::Show("LayerPause", nullptr, LayerZOrderPriority::Pause);
}

// Resuming also settles a pending revival offer. While another popup is visible, or once
// quitRequested is set, the battle stays paused and the offer stays open.
void LayerInGameVexloDefense::OnResume()
{
    if (isTutorialRunning())
        TutorialManager::getInstance()->PostTutorialStepEndMessage("CLOSE_SKILL_CHOICE_POPUP");
    if (!gameRule || gameRule->quitRequested || GetScene()->HasVisiblePopup())
        return;
    resumeGame();
    if (gameStatus().runState != RunState::RevivalOffered)
        return;

    // One purchase is one revival.
    if (const float strength = std::exchange(characterDetail->skill42Value, 0.0f); strength > 0)
        revive(strength);
    else
        procGameOver();
}

// A popup that answers the back key with its own control has taken the key before it comes here. Any other shown
// popup is hidden as at home, when it may be left so; only a battle with nothing over it is paused.
void LayerInGameVexloDefense::onKeyReleased(engine::Key key)
{
    // HideTopPopup() runs only for a back key, because the first test ends the condition for other
    // keys.
    if (!GetBackClicked(key) || HideTopPopup())
        return;
    const CGameStatus& status = gameStatus();
    if (!isTutorialRunning() && !status.paused && status.runState == RunState::Running)
        onButtonPause();
}

void LayerInGameVexloDefense::onKeyPressed(engine::Key key)
{
    const LayerCheatAnywhere* console = GetScene()->GetCheatAnywhereLayer();
    // These keys act only for a master account, once the player exists, and not while the cheat
    // console is visible.
    if (!player || !userStore().isMasterAccount() || (console && console->isCheatLayerVisible()))
        return;
    CGameStatus& status = gameStatus();
    switch (engine::characterOfKey(key)) {
    case '+': setZoom(status.zoom + kZoomKeyStep); break;
    case '-': setZoom(status.zoom - kZoomKeyStep); break;
    case 'm':
    case 'M': status.invincible = !status.invincible; break;
    default: break;
    }
}

// The order sets the priority: a strength already held in skill43Value is spent first, then a
// revival is offered from stock, and only then does the game end. The exchange zeroes the value,
// so the same strength cannot revive twice.
void LayerInGameVexloDefense::procGameOver()
{
    if (const float strength = std::exchange(characterDetail->skill43Value, 0.0f); strength > 0) {
        revive(strength);
    } else if (gameRule->hasRemainedSkillStock(SkillType::Revival) && !isTutorialRunning()) {
        offerRevival();
    } else if (inGameInfo->eventRule != GameRule::None && isInfiniteWave(gameRule->getDungeonState())) {
        // An event's endless waves have no other end.
        hideBossWarning();
        gameRule->setDungeonState(DungeonState::CLEAR);
    } else {
        loseGame();
    }
}

void LayerInGameVexloDefense::offerRevival()
{
    // OnResume() looks for this state when the battle resumes, and loseGame() reads it to know
    // that the death has already been played.
    gameStatus().runState = RunState::RevivalOffered;
    playSound("player_death_0.mp3");
    player->die(false, nullptr);
    pauseGame();
    LayerManager::Show("LayerShopRevival");
}

void LayerInGameVexloDefense::revive(float strength)
{
    gameStatus().runState = RunState::Running;
    gameRule->lapPastTheLimit = false;
    player->revivePlayer(strength);
    removeEnemiesForRevival();
}

void LayerInGameVexloDefense::removeEnemiesForRevival()
{
    // The cast drops the fraction: a limit of 75 and a share of 0.5 give 37.5, so at most 37
    // enemies are removed.
    const int count = static_cast<int>(static_cast<float>(gameRule->maxEnemyCount) *
                                       ResourceManager::GetConstantFloat("REDUCE_ENEMY_FOR_VEXLO_REVIVAL"));
    int removed = 0;
    // Enemies that are off the field are passed over and do not use up the count. die() is called
    // during the walk, so it must not erase the entry from objects there.
    for (auto [at, end] = objects.equal_range(enObjectType::PathEnemy); at != end && removed < count; ++at) {
        const UnitPtr& enemy = at->second;
        if (!isOnField(*enemy))
            continue;
        // The old value of removed is compared, so with 5 effects and 8 removals the first 5
        // enemies get one and the rest die without.
        if (removed++ < std::ssize(enemyDieFxs))
            showEnemyDieAction(enemy);
        enemy->die(true, nullptr);
    }
}

void LayerInGameVexloDefense::loseGame()
{
    // After a declined offer the player has already died in offerRevival(), so the sound and the
    // death are not repeated.
    if (gameStatus().runState != RunState::RevivalOffered) {
        playSound("player_death_1.mp3");
        player->die(false, nullptr);
    }
    showDefeat();
    UserInfoManager::getPhotonManager()->gameEnd();

    // showResultAfter() does nothing in a tutorial, so the way out of the battle is scheduled
    // here.
    if (isTutorialRunning()) {
        const auto leave = [] {
            TutorialManager::getInstance()->DefeatOnInGame();
            MyApplication::ChangeState(ENUM_SCENE::OutGame);
        };
        CallFuncAfterDelay(leave, kResultDelay, true);
    }
}

void LayerInGameVexloDefense::showDefeat()
{
    playSound("game_over.mp3");
    gameStatus().runState = RunState::Ended;
    gameRule->setDungeonState(DungeonState::DEFEAT);
    recordPvpPlace();
    disableExitButtons();
    showGameDefeatEffect(kResultDelay);
}

void LayerInGameVexloDefense::procGameClear()
{
    if (gameStatus().runState == RunState::Cleared)
        return;
    // For a PvP game this field holds the final place, so a winner gets 1.
    if (isPvp())
        gameRule->roomPlayerCount = 1;
    winGame();
}

void LayerInGameVexloDefense::winGame()
{
    playSound("player_victory.mp3");
    playSound("game_clear.mp3");
    gameStatus().runState = RunState::Cleared;
    disableExitButtons();
    showGameClearEffect(kResultDelay);
    UserInfoManager::getPhotonManager()->gameEnd();
}

void LayerInGameVexloDefense::quitGame()
{
    // Makes OnResume() return early, so closing a popup does not set the battle going again.
    gameRule->quitRequested = true;
    gameStatus().runState = RunState::Ended;
    gameRule->setDungeonState(DungeonState::DEFEAT);
    disableExitButtons();
    showGameDefeatEffect(kQuitResultDelay);
    if (isPvp()) {
        // Whoever quits takes the last place: with four entries in the player map, that is 4.
        gameRule->roomPlayerCount = static_cast<int>(photonManager->getAllPlayerDatas().size());
        // The game has ended here, so that a leave or a ban that comes before the result changes nothing.
        photonManager->gameEnd();
    }
}

void LayerInGameVexloDefense::disableExitButtons()
{
    // Either button may be null, as a battle need not have both.
    for (engine::ui::Widget* button : {pauseButton, surrenderButton}) {
        if (button)
            button->setEnabled(false);
    }
}

// A tutorial ends its game in its own way. A game has one result, however many ends are reported.
void LayerInGameVexloDefense::showResultAfter(float delay)
{
    // The exchange is reached only outside a tutorial. The first call finds false and schedules
    // the result; a later one finds true and does nothing.
    if (!isTutorialRunning() && !std::exchange(resultScheduled, true))
        CallFuncAfterDelay([this] { showGameResult(); }, delay, true);
}

// RevivalOffered does not count as settled, since the player may still come back from it.
bool LayerInGameVexloDefense::isOutcomeSettled() const
{
    const RunState state = gameStatus().runState;
    return state == RunState::Ended || state == RunState::Cleared;
}

void LayerInGameVexloDefense::showGameResult()
{
    pauseGame();
    hideBossWarning();
    gameRule->dropBonusEquipment();
    LayerManager::Show("LayerGameResult");
}
