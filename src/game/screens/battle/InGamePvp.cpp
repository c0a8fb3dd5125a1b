/*
 * Runs the PvP side of the battle screen. The bind methods find the HUD nodes and must come before
 * the updates that write to them. On each step updatePvp() advances the opponents' small boards,
 * drains the events each opponent has sent and passes them to applyPlayerEvent(), which drops
 * those that isPlayerEventSound() refuses. Elites and skills aimed at the local player then change
 * its own battle, while its gauges go out to the others on a timer. The last methods end the game
 * on a disconnection, a ban or a surrender.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/core/LayerManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/pvp/PhotonManager.h"
#include "game/pvp/RealtimePlayerData.h"
#include "game/screens/battle/PlayerMiniView.h"
#include "game/screens/battle/TooltipWaveInfo.h"
#include "game/screens/battle/WaitingInactivePlayer.h"
#include "game/screens/battle/WaitingRoom.h"
#include "game/versus/PlayerUnitPvp.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/NicknameText.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::Node;
using engine::ui::Text;
using engine::ui::Widget;

namespace {

constexpr int kMiniViewCount = 3;
// The HUD shows what the first three skills did; the fourth shrinks the enemy limit, which shows by itself.
constexpr int kShownPvpDebuffs = 3;
// A cost of 10 is still written as a number; from 11 on the button shows "M".
constexpr int kHighestShownCost = 10;
constexpr int kDebuffFxZ = 14;
constexpr float kStageCountDown = 3.9f;
constexpr float kBattleMessageTime = 2;
constexpr float kSentEliteHpShare = 0.8f;
constexpr float kDebuffPerLevel = 0.01f;
// Keeps a sum of debuffs from being shown one too low.
constexpr float kRounding = 0.0000001f;
// What a banner keeps clear of the opponents' boards.
constexpr float kBannerGap = 12;

// Hides all the children of the seat but the cross, which it shows, and the background, which it
// leaves as it is.
void showAsEmptySeat(const Node& view)
{
    for (Node* child : view.getChildren()) {
        if (child->getName() != "bg_player_info")
            child->setVisible(child->getName() == "icon_x");
    }
}

} // namespace

void LayerInGameVexloDefense::bindPvpTopBar()
{
    Node* room = find("csb_ingame_lobby");
    // The offset is added to the current position, so binding twice would move the room twice.
    room->setPosition(room->getPosition() + CEnv::getInstance()->getLayerOriginOffsetForInGame());
    waitingRoom = std::make_shared<WaitingRoom>();
    waitingRoom->init(room, this);
    // A game goes on without a player who is away, so nobody waits for one.
    find("csb_player_drop")->removeFromParent();

    const Node* corner = requireChild(uiRootNode, "auto_pos_rt");
    // Kept in a member because disableExitButtons() switches it off when the game ends.
    surrenderButton = requireChild<Widget>(corner, "btn_surrender");
    SetButtonClickCallback(surrenderButton, "surrender");
    SetButtonClickCallback(requireChild(corner, "btn_chat"), "chat_list");
    chatListNode = requireChild(corner, "node_chat_list");
    chatListNode->setVisible(false);
    // Buttons are numbered from 0 and the count stops at the first missing number. With btn_chat_0
    // to btn_chat_5 emojiCount becomes 6, and isPlayerEventSound() then accepts emojis 0 to 5 from
    // other players.
    for (; Node* button = chatListNode->findChild(formatText("btn_chat_%d", emojiCount)); ++emojiCount)
        SetButtonClickCallback(button, "chat", emojiCount);

    // The size of the list is the next number to look for, so the emplace_back below is also what
    // moves the loop on.
    while (Node* node = uiRootNode->findChild(formatText("node_battle_log_%zu", battleMessageUis.size()))) {
        BattleMessageUi& line = battleMessageUis.emplace_back();
        line.node = node;
        line.background = requireChild(node, "bg");
        line.icon = requireChild<engine::ui::ImageView>(node, "battle_icon");
        line.text = requireChild<Text>(node, "text");
        // The room that the layout leaves around the text. A background of 200 and a text of 160
        // give 40, and showBattleMessage() adds this to the width of each new text.
        line.padding = line.background->getSize().width - line.text->getSize().width;
        node->setVisible(false);
    }

    Node* debuffs = requireChild(uiRootNode, "node_pvp_debuff");
    for (int skill = 0; skill < kShownPvpDebuffs; ++skill) {
        pvpDebuffTexts.push_back(requireChild<Text>(debuffs, formatText("text_debuff_%d", skill)));
        // The node only marks where the effect goes, so its position is read before it is removed.
        Node* place = requireChild(debuffs, formatText("node_fx_%d", skill));
        pvpDebuffFxs.push_back(CSpriteAnimation::create(debuffs, SpriteAniType::PvpDebuff, 20, kDebuffFxZ));
        pvpDebuffFxs.back()->setPosition(place->getPosition());
        place->removeFromParent();
    }
}

void LayerInGameVexloDefense::bindMana()
{
    const Node* mana = requireChild(uiRootNode, "node_mana");
    manaGauge = requireChild<engine::ui::LoadingBar>(mana, "mana_guage");
    manaGauge->setPercent(0);
    manaText = requireChild<Text>(mana, "text_mana");
    manaText->setText("0");
    // The sheet is reset together with the display, so that updateMana() starts from an empty
    // gauge.
    characterDetail->pvpSkillPoints = 0;
    characterDetail->pvpSkillGauge = 0;
}

void LayerInGameVexloDefense::bindPvpSkillButton(const CommandButtonUi& ui, int slot)
{
    Text* costText = requireChild<Text>(ui.button, "text_mana");
    costText->setText("1");
    // The handler tells bindSkillPress() whether the skill was used. The cost is read after the
    // use, so the label shows what the skill costs from then on; a refused press leaves it as it
    // was.
    bindSkillPress(ui.button, [this, slot, costText] {
        if (!player->usePvpSkill(slot))
            return false;
        const int cost = characterDetail->pvpSkills.at(slot).cost;
        costText->setText(cost > kHighestShownCost ? "M" : std::to_string(cost));
        return true;
    });
}

void LayerInGameVexloDefense::bindPlayerMiniViews()
{
    // Only players who are active, not banned and not local get a seat, in the order of the map.
    std::vector<int> opponents;
    for (const auto& [number, data] : photonManager->getAllPlayerDatas()) {
        if (data->active && !data->banned && !data->isLocal)
            opponents.push_back(number);
    }
    const Node* corner = requireChild(uiRootNode, "auto_pos_rt");
    for (int seat = 0; seat < kMiniViewCount; ++seat) {
        Node* node = requireChild(corner, formatText("csb_player_%d", seat));
        // With two opponents, seats 0 and 1 get a view and seat 2 is shown as empty.
        if (seat >= std::ssize(opponents)) {
            showAsEmptySeat(*node);
            continue;
        }
        // Views are keyed by player number and not by seat, because updatePvp() uses the key to
        // find the player's data and to name the sender of an event.
        const auto view = playerMiniViews[opponents[seat]] = std::make_shared<PlayerMiniView>();
        view->init(node, this);
        view->setPlayer(opponents[seat]);
    }
}

// The banners stand over the player's own board, which is narrower than the screen, and as wide as it at most, so that
// none of them covers the opponents' boards in the column beside it.
void LayerInGameVexloDefense::keepBannersOverOwnBoard(float boardCentreX)
{
    const Node* column = requireChild(requireChild(uiRootNode, "csb_player_0"), "bg_player_info");
    // Twice the distance from the board's centre to the column, less the gap, so a centred banner
    // stops short of the column. With the column's left edge at 900 and the centre at 400 the
    // width is 2 * (900 - 12 - 400) = 976.
    const float width = 2 * (column->getWorldBox().minX() - kBannerGap - boardCentreX);
    for (const char* name : {"node_common_msg_effect", "node_common_alarm"}) {
        Node* banners = requireChild(uiRootNode, name);
        const engine::Vec2 centre = banners->getWorldPosition();
        // The centre is given in world coordinates, while a position is relative to the parent, so
        // it is converted first. Only x is changed.
        banners->setPositionX(banners->getParent()->toLocal({boardCentreX, centre.y}).x);
    }
    Node* message = requireChild(requireChild(uiRootNode, "csb_common_msg_effect"), "line");
    requireChild<Text>(message, "text")->setMaxWidth(width);
    Node* glow = requireChild(message, "glow");
    // The glow is only ever narrowed; one that already fits keeps its width.
    glow->setSize({std::min(glow->getSize().width, width), glow->getSize().height});
}

void LayerInGameVexloDefense::updateWaitingPanels(float dt)
{
    // Either panel may be absent.
    if (waitingInactivePlayer)
        waitingInactivePlayer->autoUpdate(dt);
    if (waitingRoom)
        waitingRoom->autoUpdate(dt);
}

// The gauge is the source and the points are worked out from it again on each step, so whatever
// spends mana has to lower the gauge; lowering the points alone would be undone here. With 5 gauge
// units to a point, a gauge of 12 gives 2 points.
void LayerInGameVexloDefense::updateMana(float step)
{
    CharacterDetail& sheet = *characterDetail;
    sheet.pvpSkillGauge = std::min(sheet.pvpSkillGauge + step * gameRule->timeSpeed, sheet.pvpSkillGaugeMax);
    sheet.pvpSkillPoints = static_cast<int>(sheet.pvpSkillGauge / sheet.pvpSkillGaugePerPoint);
    // Stores the new count and compares the old one, so the text is rewritten only when the whole
    // number changes.
    if (std::exchange(shownManaCount, sheet.pvpSkillPoints) != sheet.pvpSkillPoints)
        manaText->setText(std::to_string(shownManaCount));
    manaGauge->setPercent(sheet.pvpSkillGauge / sheet.pvpSkillGaugeMax * 100);
}

void LayerInGameVexloDefense::updatePvp(float step)
{
    for (const auto& [number, view] : playerMiniViews) {
        view->autoUpdate(step);
        // The board of a player who is out stands still, but the events that this player sent are
        // still drained below.
        if (!view->isPlayerOut())
            view->getPlayerUnit()->autoUpdate(step);
        const auto& players = photonManager->getAllPlayerDatas();
        // A view can outlast its player's entry in the map, so the entry is looked up on each
        // step.
        if (const auto data = players.find(number); data != players.end())
            data->second->drainEvents([&](const PlayerEventData& event) { applyPlayerEvent(number, *view, event); });
    }
    if (runsOut(boardStateSendTimer, step)) {
        boardStateSendTimer = kBoardStateInterval;
        // The order of the values matters: the receiving side hands the first three to setGuage()
        // as they come.
        photonManager->sendEvent(PlayerEventType::BoardState, gameRule->getTimerGagePercent(), manaGauge->getPercent(),
                                 gameOverGageBar->getPercent(), 0);
    }
    for (BattleMessageUi& line : battleMessageUis) {
        if (runsOut(line.remaining, step))
            line.node->setVisible(false);
    }
}

// What another player sends may be anything: an event that this game cannot show is dropped.
bool LayerInGameVexloDefense::isPlayerEventSound(const PlayerUnitPvp& board, const PlayerEventData& event) const
{
    // The values have no fixed meaning; each case reads them as applyPlayerEvent() will use them
    // for that type.
    const auto value = [&event](int index) { return event.values[index].asInt(); };
    switch (event.type()) {
    case PlayerEventType::BoardState:
    // The reserved types are let through without a warning, and applyPlayerEvent() then does
    // nothing with them.
    case PlayerEventType::Reserved19:
    case PlayerEventType::Reserved20: return true;
    case PlayerEventType::TowerBuilt: return board.canBuildTower(value(0), value(1));
    case PlayerEventType::EnemySummoned: return board.canSummonEnemy(value(0), value(1));
    case PlayerEventType::EnemyState: return board.canUpdateEnemy(value(0), value(1));
    case PlayerEventType::EliteSent:
        // The key has to lie in the elite range, because applyPlayerEvent() subtracts the first
        // key to get a slot from 0 up. The health must be at least 1 and the armor not negative.
        return value(1) >= kFirstEliteEnemyKey && value(1) < kFirstEliteEnemyKey + kEliteEnemyCount && value(2) >= 1 &&
               value(3) >= 0;
    case PlayerEventType::PvpSkill:
        // The skill number is checked before the cap is looked up with it, and it later serves as
        // an index into the debuffs received.
        return value(1) >= 0 && value(1) < kPvpSkillCount && value(2) >= 0 &&
               value(2) <= highestPvpSkillLevel(static_cast<PvpSkillType>(value(1)));
    case PlayerEventType::Chat: return value(1) >= 0 && value(1) < emojiCount;
    default: return false;
    }
}

// A player sends a skill at the level that it had before its use, which stays below the cap that every board has.
int LayerInGameVexloDefense::highestPvpSkillLevel(PvpSkillType skill) const
{
    // A skill without an entry has a cap of 0, so only level 0 is accepted for it.
    const auto cap = player->maxUpgradeLevels.find(InGameCommandType::PvpSkill0 + toInt(skill));
    return cap == player->maxUpgradeLevels.end() ? 0 : cap->second;
}

void LayerInGameVexloDefense::applyPlayerEvent(int sender, PlayerMiniView& view, const PlayerEventData& event)
{
    PlayerUnitPvp& board = *view.getPlayerUnit();
    if (!isPlayerEventSound(board, event)) {
        debugLog(DebugLogType::Warning, SubDebugLogType::PHOTON, "dropped event %d of player %d", event.eventCode,
                 sender);
        return;
    }
    const auto whole = [&event](int index) { return event.values[index].asInt(); };
    const auto real = [&event](int index) { return event.values[index].asFloat(); };
    const auto local = photonManager->getLocalPlayerData();
    // Used for elites and skills only, where the first value is the target's number; in other
    // events that value means something else. Without local player data nothing counts as aimed
    // here.
    const bool isAimedHere = local && whole(0) == local->actorNo;

    switch (event.type()) {
    case PlayerEventType::BoardState: view.setGuage(real(0), real(1), real(2)); break;
    case PlayerEventType::TowerBuilt: board.buildTower(whole(0), whole(1), whole(2) != 0); break;
    case PlayerEventType::EnemySummoned: board.summonEnemy(whole(0), whole(1), whole(2), real(3)); break;
    case PlayerEventType::EnemyState: board.updateEnemy(whole(0), whole(1), real(2), whole(3) != 0); break;
    case PlayerEventType::EliteSent:
        // The message appears whoever the target is; only the summoning depends on being the
        // target. The skill case works the same way.
        showBattleMessage(sender, whole(0), event.type(), whole(1) - kFirstEliteEnemyKey);
        if (isAimedHere)
            summonEliteEnemyByOtherPlayer(whole(1), whole(2), whole(3));
        break;
    case PlayerEventType::PvpSkill:
        showBattleMessage(sender, whole(0), event.type(), whole(1));
        if (isAimedHere)
            applyPvpSkillByOtherPlayer(static_cast<PvpSkillType>(whole(1)), whole(2));
        break;
    case PlayerEventType::Chat: view.showChat(whole(0), whole(1)); break;
    default: break;
    }
}

// The values go out as target, enemy key, health and armor, the order in which applyPlayerEvent()
// reads them. The elite is sent with 80% of its health: 1000 becomes 800.
void LayerInGameVexloDefense::sendEliteToOpponent(int slot, const EnemyDetail& elite)
{
    const int target = photonManager->getRandomOtherPlayerNo();
    photonManager->sendEvent(PlayerEventType::EliteSent, static_cast<float>(target),
                             static_cast<float>(kFirstEliteEnemyKey + slot), kSentEliteHpShare * elite.maxHp,
                             elite.armor);
    // bindPlayerMiniViews() makes no view for the local player, so updatePvp() does not bring this
    // event back and the line is written here.
    showBattleMessage(photonManager->getLocalPlayerData()->actorNo, target, PlayerEventType::EliteSent, slot);
}

void LayerInGameVexloDefense::applyPvpSkillByOtherPlayer(PvpSkillType skill, int level)
{
    const int index = toInt(skill);
    if (!engine::verify(index >= 0 && index < kPvpSkillCount))
        return;
    // A running sum over all the hits of this skill: whole enemies for EnemyLimit, a fraction for
    // the others.
    float& total = characterDetail->pvpDebuffsReceived[index];
    if (skill == PvpSkillType::EnemyLimit) {
        // Half the level, rounded up: levels 1 and 2 cost one enemy, levels 3 and 4 cost two.
        const int penalty = (level + 1) / 2;
        total += static_cast<float>(penalty) + kRounding;
        gameRule->penalizeByPvpSkill(penalty);
        // EnemyLimit is the fourth skill and only three texts are bound, so the size decides
        // whether there is a text to write. The effect below is checked in the same way.
        if (index < std::ssize(pvpDebuffTexts))
            pvpDebuffTexts[index]->setText(formatText("-%d", static_cast<int>(total)));
    } else {
        const float base = skill == PvpSkillType::EnemyShield ? 0.02f : 0.04f;
        // At level 3 a shield debuff adds 0.03 + 0.02 = 0.05, shown as 5%, and any other adds 0.03
        // + 0.04 = 0.07.
        total += static_cast<float>(level) * kDebuffPerLevel + base + kRounding;
        // The call names the skill but no amount, so the total is raised before it.
        player->applyPvpSkillToAliveEnemies(skill);
        pvpDebuffTexts[index]->setText(formatText("%d%%", static_cast<int>(total * 100)));
        waveInfoTooltip->updateWaveInfo();
    }
    if (index < std::ssize(pvpDebuffFxs))
        pvpDebuffFxs[index]->playOnce();
    playSound("pvp_debuff.mp3");
}

void LayerInGameVexloDefense::showBattleMessage(int sender, int target, PlayerEventType event, int value)
{
    const bool elite = event == PlayerEventType::EliteSent;
    // The target may be nobody (-1 travels as 0), or a number that another player made up.
    const auto& players = photonManager->getAllPlayerDatas();
    const auto from = players.find(sender);
    const auto to = players.find(target);
    // Both players must be in the map, because their nicknames are read below. The value picks a
    // picture, and two lines are needed as each kind of event has its own.
    if ((!elite && event != PlayerEventType::PvpSkill) || from == players.end() || to == players.end() || value < 0 ||
        value >= kCommandFamilySize || battleMessageUis.size() < 2)
        return;

    BattleMessageUi& line = battleMessageUis.at(elite ? 1 : 0);
    line.icon->setPicture(elite ? formatText("game_object/player/image/%d.png", value)
                                : formatText("in_game/image/common2/icon_pvp_skill_%d.png", value));
    line.text->setText(
        formatText("%s >> %s", shownNickname(from->second->nickname), shownNickname(to->second->nickname)));
    // Measured after the text is set, since the background's width and the icon's place both
    // follow the new text.
    const engine::Rect text = line.text->getBoundingBox();
    line.background->setSize({text.size.width + line.padding, line.background->getSize().height});
    line.icon->setPositionX(text.minX());
    line.node->setVisible(true);
    line.remaining = kBattleMessageTime;
}

void LayerInGameVexloDefense::startStageCountDown()
{
    // bindPvpTopBar() creates the waiting room, so it has to run first.
    waitingRoom->startCountDown(kStageCountDown);
}

void LayerInGameVexloDefense::showDropPopup()
{
    // The battle is paused even when there is no panel to show; hideDropPopup() resumes it under
    // the same rule.
    pauseGame();
    if (waitingInactivePlayer)
        waitingInactivePlayer->show();
}

void LayerInGameVexloDefense::hideDropPopup()
{
    if (waitingInactivePlayer)
        waitingInactivePlayer->hide();
    resumeGame();
}

// The rule keeps the player's place where it kept the size of the room.
void LayerInGameVexloDefense::recordPvpPlace()
{
    // The callers do this before gameEnd(), so the ranking is read while the game is still on.
    if (isPvp())
        gameRule->roomPlayerCount = photonManager->getMyRanking();
}

// Once a game has been won or lost, that stands: a leave or a ban that comes while its result is on the way changes
// nothing.
void LayerInGameVexloDefense::victoryByAllPlayerDisconnected()
{
    // Pausing comes before the check, so the battle stops even if its outcome already stands.
    pauseGame();
    if (isOutcomeSettled())
        return;
    recordPvpPlace();
    // winGame() sets only runState, so the dungeon state has to be set here.
    gameRule->setDungeonState(DungeonState::CLEAR);
    winGame();
}

void LayerInGameVexloDefense::defeatByBan()
{
    pauseGame();
    if (isOutcomeSettled())
        return;
    // Goes straight to the defeat, with no revival offer and no death of the player's unit, and
    // records the place before the game is ended.
    showDefeat();
    photonManager->gameEnd();
}

void LayerInGameVexloDefense::onButtonSurrender()
{
    // The game goes on behind the question and may have ended by the time it is answered.
    const auto surrender = [this] {
        // Checked when the player answers and not when the question opens, so a late yes cannot
        // turn a finished game into a defeat.
        if (!isFinal(gameRule->getDungeonState()) && !isOutcomeSettled())
            quitGame();
    };
    LayerManager::ShowPopup("do_you_want_to_surrender", surrender, {}, "UI_YES", "UI_NO");
}

void LayerInGameVexloDefense::onButtonChatList()
{
    chatListNode->setVisible(!chatListNode->isVisible());
}

void LayerInGameVexloDefense::onButtonChat(int emoji)
{
    playSound(formatText("emoji_%d.mp3", emoji));
    // The emoji travels as the second value, which is where isPlayerEventSound() checks it and
    // showChat() gets it from.
    photonManager->sendEvent(PlayerEventType::Chat, 0, static_cast<float>(emoji), 0, 0);
    chatListNode->setVisible(false);
}
