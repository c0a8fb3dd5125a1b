/*
 * Turns the messages that reach the battle screen into calls on it. HandleMessage offers a message
 * to the popups, then to the base class, and then sends tutorial commands to handleTutorialMessage
 * and the rest to handleSceneMessage. Scene messages start waves, bosses and the end of the game,
 * some of them only by setting a countdown field. Tutorial commands lock buttons, move the board,
 * show map objects or leave a rectangle to highlight, and a command that was known is reported
 * back as a finished step. onLoadingFinished decides what may start the game.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "framework/action_game/NotifyTutorialMessage.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/StatusBar.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataDungeon.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/TutorialManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/VisualTouch.h"
#include "platform/engine/base/Diagnostics.h"

#include <cstdlib>

namespace {

// In seconds, between scheduleStart and startGame.
constexpr float kStartDelay = 1.5f;
constexpr float kWaveCountdown = 5;
constexpr float kInfiniteWaveCountdown = 7;
constexpr float kKillChaserDelay = 1;
constexpr float kPhaseSwitchDelay = 0.001f;
// Around what a tutorial points at.
constexpr float kObjectMargin = 20;
constexpr float kEnemyMargin = 40;

// A tutorial script's arguments are all texts.
int numberArgument(const MessagePtr& message)
{
    // A text that does not begin with a number gives 0 and no error.
    return std::atoi(messageArgument(message, 0).GetString().c_str());
}

} // namespace

// The result is true when the screen knew the message, and false when a popup took it or no name
// matched.
bool LayerInGameVexloDefense::HandleMessage(const MessagePtr& message)
{
    // A message that a popup takes goes no further; even the base class does not see it.
    if (PopupHandleMessage(message))
        return false;
    // The base class's answer is not used, so the screen looks at the message in any case.
    LayerBase::HandleMessage(message);

    // The cast gives null for anything but a tutorial command, and that is what separates the two
    // kinds of message.
    const auto command = std::dynamic_pointer_cast<ActionGame::NotifyTutorialMessage>(message);
    if (!command)
        return handleSceneMessage(message);
    const std::string name = command->name;
    if (!handleTutorialMessage(message, name))
        return false;
    // Sent only after the command has run, so the tutorial does not move on before its effect is
    // there. An unknown name returns above and ends no step.
    TutorialManager::getInstance()->PostTutorialStepEndMessage(name);
    return true;
}

bool LayerInGameVexloDefense::handleSceneMessage(const MessagePtr& message)
{
    const std::string_view name = messageName(message);
    // The written return type keeps this a reference; without it the lambda would return a copy of
    // the Variant.
    const auto argument = [&message](int index) -> const Util::Variant& { return messageArgument(message, index); };

    if (name == "layer_loading_success") {
        onLoadingFinished();
    } else if (name == "START_MULTIPLAY_GAME" && isPvp()) {
        // Reached only in a PvP game. In other games the same name matches no branch and the
        // method returns false.
        photonManager->checkInactivePlayers();
        photonManager->realGameIsStarted(gameRule->getElapsedTime());
        scheduleStart();
    } else if (name == "trigger_by_button") {
        processTriggerByButton(argument(1).GetString());
    } else if (name == "update_visual_touch") {
        // The message carries visibility, touch number and position, in that order. Touch numbers
        // are shifted by one, so touch 0 moves marker 1. Without a touch display the message still
        // counts as handled.
        if (visualTouch)
            visualTouch->setTouchVisible(argument(1).GetInt() + 1, {argument(2).GetFloat(), argument(3).GetFloat()},
                                         argument(0).GetBool());
    } else if (name == "wave_gage_full") {
        killChaserDelay = kKillChaserDelay;
    } else if (name == "prepare_boss") {
        prepareBoss();
        playSound("boss_warning.mp3");
    } else if (name == "prepare_wave") {
        waveCountdown = kWaveCountdown;
        showCommonMessage(uiText("WAVE_ALARM_BEGIN"));
        playSound("phase_change_alarm.mp3");
    } else if (name == "prepare_infinite_wave") {
        infiniteWaveCountdown = kInfiniteWaveCountdown;
        showCommonMessage(uiText("INFINITE_WAVE_ALARM_PREPARE"));
        playSound("phase_change_alarm.mp3");
    } else if (name == "switch_next_phase") {
        phaseSwitchDelay = kPhaseSwitchDelay;
        // A tutorial may be waiting for the wave to end, so it gets a trigger of its own.
        if (isTutorialRunning())
            postMessage("TRIGGER", "end_wave");
    } else if (name == "game_clear") {
        statusBar->updateDungeonGage();
        procGameClear();
    } else if (name == "quit_ingame") {
        quitGame();
    } else if (name == "hide_left_tooltip_buttons") {
        // The flag names the side: true for the left buttons, false for the right ones.
        updateTooltipButtonVisibility(true);
    } else if (name == "hide_right_tooltip_buttons") {
        updateTooltipButtonVisibility(false);
    } else if (name == "set_pause_button_visible") {
        setPauseButtonVisible(argument(0).GetBool());
    } else {
        return false;
    }
    return true;
}

bool LayerInGameVexloDefense::handleTutorialMessage(const MessagePtr& message, std::string_view name)
{
    // Pooled enemies that are not yet summoned are in the objects map too, and the normal ones all
    // carry key 1, so the key alone would also match enemies that are not on the field.
    const auto isLiveEnemyOfKey = [&message](const CUnitBase& enemy) {
        return isOnField(enemy) && enemy.getObjectInfo()->key == numberArgument(message);
    };

    // The first argument changes its meaning with the name: GET_NEAREST_OBJECT_RECT reads it as an
    // object kind, the two enemy commands as an enemy key, and SHOW_OBJECTS and HIDE_OBJECTS as a
    // button key.
    if (name == "INIT_FIRST_INGAME_TUTORIAL")
        lockForFirstTutorial();
    else if (name == "SET_CHARACTER_POS_FROM_NEUTRAL_OBJECT")
        placeBoardAtNeutralObject(message);
    else if (name == "SHOW_COMMON_MESSAGE")
        showCommonMessage(uiText(messageArgument(message, 0).GetString()));
    else if (name == "LOCK_START_INGAME")
        lockStartGameForLazyStart();
    else if (name == "LAZY_START_INGAME")
        lazyStartGame();
    else if (name == "READY_COMMAND_BUTTON")
        readyCommand(static_cast<InGameCommandType>(numberArgument(message)));
    else if (name == "SHOW_OBJECTS" || name == "HIDE_OBJECTS")
        setMapObjectsVisible(numberArgument(message), name == "SHOW_OBJECTS");
    else if (name == "GET_NEAREST_OBJECT_RECT")
        reserveNearestRect(static_cast<enObjectType>(numberArgument(message)), kObjectMargin, &CUnitBase::isVisible);
    else if (name == "GET_NEAREST_ENEMY_RECT")
        reserveNearestRect(enObjectType::PathEnemy, kEnemyMargin, isLiveEnemyOfKey);
    else if (name == "GET_ELITE_ENEMY_RECT")
        reserveNearestRect(enObjectType::EliteEnemy, kEnemyMargin, isLiveEnemyOfKey);
    else
        return false;
    return true;
}

// A tutorial, or the room of a PvP game, says when the game starts.
void LayerInGameVexloDefense::onLoadingFinished()
{
    // Asked before PvP, so a running tutorial takes precedence. This branch schedules no start.
    if (isTutorialRunning()) {
        HidePopup("LayerLoading", false);
        TutorialManager* tutorials = TutorialManager::getInstance();
        // The loading step is closed before the checks look for a tutorial to begin.
        tutorials->SendTutorialStepEndMessage("LOAD_INGAME");
        tutorials->CheckTutorial(TutorialStartType::GameWhileIncomplete, "", false);
        tutorials->CheckTutorial(TutorialStartType::EnterGame, "", false);
        tutorials->CheckTutorial(TutorialStartType::EnterStage, inGameInfo->stageData->_key, false);
    } else if (isPvp()) {
        HidePopup("LayerLoading", false);
        // The start is scheduled later, when START_MULTIPLAY_GAME arrives.
        photonManager->loadedInGame(this);
    } else {
        scheduleStart();
    }
}

void LayerInGameVexloDefense::scheduleStart()
{
    scheduleOnce("start_game", kStartDelay, [this] { startGame(); });
}

bool LayerInGameVexloDefense::processTriggerByButton(const std::string& key)
{
    // The text may stand anywhere in the key, not just at its front; "tuto_region_3" passes and is
    // sent on as a trigger.
    if (key.find("tuto_region_") == std::string::npos)
        return false;
    postMessage("TRIGGER", key);
    return true;
}

void LayerInGameVexloDefense::lockForFirstTutorial()
{
    // Not every button has a lock node, so null is skipped.
    const auto show = [](engine::Node* lock, bool shown) {
        if (lock)
            lock->setVisible(shown);
    };
    setPauseButtonVisible(false);
    for (auto& [group, ui] : buttonGroupUis) {
        // The flag and the icon are set together for each group; only the summon group stays open.
        ui.locked = group != IngameButtonGroupType::Summon;
        show(ui.lockIcon, ui.locked);
    }
    using enum InGameCommandType;
    // Of these four, Luck has its lock taken away and the other three get theirs shown.
    for (const InGameCommandType command : {Luck, SummonTower, UpgradeCritical, UpgradeShieldCritical})
        show(commandButtonUis.at(command).lockButton, command != Luck);
    for (const auto& [type, ui] : tooltipUis)
        ui.button->setVisible(false);
}

void LayerInGameVexloDefense::placeBoardAtNeutralObject(const MessagePtr& message)
{
    // Looks for the neutral object whose trigger key is the message's argument and puts the board
    // on that object's first point. The first match wins.
    for (auto [at, end] = objects.equal_range(enObjectType::NeutralObject); at != end; ++at) {
        // With no argument, or with more than one, nothing matches and the search ends in the stop
        // below.
        if (messageArgumentCount(message) == 1 &&
            at->second->getTriggerKey() == messageArgument(message, 0).GetString()) {
            // The board moves first; zoom and map are brought up to date afterwards, for the new
            // position.
            player->setPosition(at->second->getObjectInfo()->points.at(0));
            updateAutoZoom();
            setInstantZoomToTargetZoom(1);
            updateTilemap();
            return;
        }
    }
    engine::stopApplication("the tutorial names an object that the map lacks");
}

void LayerInGameVexloDefense::setMapObjectsVisible(int group, bool visible)
{
    for (const auto& [kind, unit] : objects) {
        // Enemies, gates and other kinds with the same key are left alone.
        if ((kind == enObjectType::Button || kind == enObjectType::NeutralObject) &&
            unit->getObjectInfo()->btnKey == group)
            unit->setVisible(visible);
    }
}

// Leaves the box of the wanted unit that is nearest to the board with the tutorial, which highlights it.
void LayerInGameVexloDefense::reserveNearestRect(enObjectType kind, float margin,
                                                 const std::function<bool(const CUnitBase&)>& wanted)
{
    const auto distance = [this](const CUnitBase& unit) { return unit.getPosition().distance(player->getPosition()); };
    const CUnitBase* nearest = nullptr;
    for (auto [at, end] = objects.equal_range(kind); at != end; ++at) {
        // The test for null lets the first wanted unit in without a comparison. The strict
        // comparison keeps the earlier of two equally near units: with distances 120, 80 and 80
        // the second is taken.
        if (wanted(*at->second) && (!nearest || distance(*at->second) < distance(*nearest)))
            nearest = at->second.get();
    }
    // stopApplication comes back to its caller, so the return is needed to keep the null pointer
    // from being used below.
    if (!nearest) {
        engine::stopApplication("the tutorial points at something that is not on the field");
        return;
    }
    const engine::Vec2 centre = tilemapNode->toWorld(nearest->getPosition());
    // A radius of 30 with a margin of 40 gives a reach of 70: the box begins 70 left of and below
    // the centre and is 140 wide and high.
    const float reach = nearest->getRadius() + margin;
    auto& box = TutorialManager::getInstance()->GetReservedDataMap();
    // Drops what an earlier command left in the map.
    box.Clear();
    box.Add("x", centre.x - reach);
    box.Add("y", centre.y - reach);
    box.Add("width", reach * 2);
    box.Add("height", reach * 2);
}
