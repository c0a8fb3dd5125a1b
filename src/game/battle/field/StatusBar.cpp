/*
 * Shows the state of a running game in the nodes of the screen: phase, hit points, timer, score
 * and combo. The constructor looks the nodes up by name and keeps null for those a screen lacks,
 * which the small helpers then pass over. After init has supplied the rule, updateDungeonGage
 * reads phase, hit points and timer from it at each call. Score and combo are handed in by the
 * caller instead.
 */
#include "game/battle/field/StatusBar.h"

#include "game/battle/board/PlayerBase.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/InGameMinimap.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/InGameObjectInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::Node;
using engine::ui::LoadingBar;
using engine::ui::Text;

namespace {

// Each of these lets a node be absent.
template <class T = Node>
T* find(const Node* parent, std::string_view name)
{
    // A null parent gives null, so lookups can be nested without a test at each level.
    return parent ? parent->findChild<T>(name) : nullptr;
}

void show(Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

void write(Text* label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void fill(LoadingBar* bar, float percent)
{
    if (bar)
        bar->setPercent(percent);
}

} // namespace

StatusBar::StatusBar(Node* uiRoot, Node* comboRoot)
{
    bindStatus(find(uiRoot, "node_status"));
    bindCombo(comboRoot);
    bindVsHp(find(uiRoot, "node_vs_hp"));
    minimapNode = find(uiRoot, "csb_minimap");
    if (minimapNode)
        minimap = std::make_shared<InGameMinimap>(minimapNode);
}

StatusBar::~StatusBar() = default;

void StatusBar::bindStatus(Node* status)
{
    textTitle = find<Text>(status, "text_title");
    textPhase = find<Text>(status, "text_phase");
    write(textPhase, "0");

    // The gold that a game has gained is shown only with its result.
    if (auto* gold = find<Text>(status, "text_gold")) {
        gold->setText("0");
        for (const char* name : {"text_gold", "gold_bg", "gold_icon"})
            show(find(status, name), false);
    }

    scoreBoard = find(status, "csb_score_board");
    // The timeline is asked for only when there is a board to take it from.
    scoreBoardTimeline = scoreBoard ? engine::Timeline::of(scoreBoard) : nullptr;
    textScore = find<Text>(scoreBoard, "text_score");
    progressTimer = find<LoadingBar>(find(status, "node_timer"), "progress_timer");
}

void StatusBar::bindCombo(Node* comboRoot)
{
    gageUp = {find<LoadingBar>(comboRoot, "gage_up"), find(comboRoot, "gage_point_up")};
    gageDown = {find<LoadingBar>(comboRoot, "gage_down"), find(comboRoot, "gage_point_down")};
    show(gageDown.bar, false);
    show(gageDown.pointer, false);
    textComboCount = find<Text>(comboRoot, "text_combo_count");
    // The box is measured once, here, and updateComboGage later places the pointers of both gauges
    // by it.
    if (gageUp.bar)
        gageUpRect = gageUp.bar->getBoundingBox();
    const Node* background = find(comboRoot, "bg_gage");
    // Without a background the gauge itself limits the pointers.
    gageBackgroundRect = background ? background->getBoundingBox() : gageUpRect;
}

void StatusBar::bindVsHp(Node* vsHp)
{
    nodeVsHp = vsHp;
    textPlayerHp = find<Text>(vsHp, "text_player_hp");
    textEnemyHp = find<Text>(vsHp, "text_enemy_hp");
    progressHpGreen = find<LoadingBar>(vsHp, "progress_hp_green");
    progressHpRed = find<LoadingBar>(vsHp, "progress_hp_red");
    progressHpBlue = find<LoadingBar>(vsHp, "progress_hp_blue");
    // Blue stands for a shield, so it stays hidden until showEnemyHp meets an enemy that has one.
    show(progressHpBlue, false);
}

bool StatusBar::init(std::shared_ptr<GameRuleBase> rule)
{
    gameRule = std::move(rule);
    write(textTitle, uiText("INGAME_GAGE_FIRST_TITLE"));
    setScoreVisible(true);
    return true;
}

void StatusBar::updateDungeonGage()
{
    // Before init there is no rule to read, and the call does nothing.
    if (!gameRule)
        return;
    // Compares with the state of the last call and stores the new one in the same step, so the
    // phase texts are written only when the state changes.
    if (const DungeonState state = gameRule->getDungeonState(); state != std::exchange(lastDungeonState, state))
        showPhase(state);
    if (nodeVsHp) {
        showEnemyHp();
        showPlayerHp();
    }
    fill(progressTimer, gameRule->getTimerGagePercent());
}

void StatusBar::showPhase(DungeonState state)
{
    const auto showNumbered = [this](PhaseType type) {
        write(textTitle, uiText(formatText("PHASE_TYPE_%d", type)));
        // phaseIndex counts from 0 and the display from 1: index 2 is shown as 3.
        write(textPhase, std::to_string(gameRule->phaseIndex + 1));
    };
    switch (state) {
    case DungeonState::WAVE_GAGE_CHARGING: showNumbered(PhaseType::Wave); break;
    case DungeonState::BOSS_COMBAT: showNumbered(PhaseType::Boss); break;
    case DungeonState::PATTERN_BEGAN: showNumbered(PhaseType::Pattern); break;
    case DungeonState::INFINITE_WAVE_BEGAN:
        write(textTitle, uiText("INFINITE_WAVE_S"));
        write(textPhase, "-");
        break;
    // Other states leave the texts of the last phase standing.
    default: break;
    }
}

void StatusBar::showEnemyHp()
{
    const auto enemy = gameRule->getVsEnemyObject();
    // Without an enemy this is false, so the red bar is shown and only the number is hidden.
    const bool shield = enemy && enemy->enemyDetail->hpType == EnemyHpType::Shield;
    show(progressHpBlue, shield);
    show(progressHpRed, !shield);
    fill(shield ? progressHpBlue : progressHpRed, gameRule->getVsEnemyHpPercent());
    show(textEnemyHp, enemy != nullptr);
    if (enemy)
        write(textEnemyHp, withCommas(gameRule->getVsEnemyHp()));
}

void StatusBar::showPlayerHp()
{
    const auto player = gameRule->getPlayerUnit();
    const float hp = player ? player->getCurrentHp() : 0;
    const float maxHp = player ? player->getMaxHp() : 0;
    // The test avoids dividing by 0 when there is no player or no maximum; 150 of 600 fills the
    // bar to 25.
    fill(progressHpGreen, maxHp > 0 ? hp / maxHp * 100 : 0);
    show(textPlayerHp, player != nullptr);
    write(textPlayerHp, withCommas(static_cast<int>(hp)));
}

void StatusBar::updateScore(int score)
{
    // An unchanged score returns early, so that the animation does not restart at each call.
    if (!scoreBoard || score == lastScore)
        return;
    lastScore = score;
    write(textScore, withCommas(score));
    if (scoreBoardTimeline)
        scoreBoardTimeline->play("score_up");
}

void StatusBar::setScoreVisible(bool visible)
{
    show(scoreBoard, visible);
}

void StatusBar::updateComboGage(bool down, float percent)
{
    const ComboGauge& gauge = down ? gageDown : gageUp;
    fill(gauge.bar, percent);
    if (!gauge.bar || !gauge.pointer)
        return;
    // The percent is read back from the bar, so the pointer goes by what the bar holds. With a
    // left edge of 100 and a width of 200, 25 percent puts it at 150.
    const float x = gageUpRect.minX() + gageUpRect.size.width * gauge.bar->getPercent() / 100;
    // Keeps the pointer on the background: if that begins at 110, an empty gauge has its pointer
    // there and not at 100.
    gauge.pointer->setPositionX(std::clamp(x, gageBackgroundRect.minX(), gageBackgroundRect.maxX()));
}

void StatusBar::updateComboCount(int count)
{
    write(textComboCount, std::to_string(count));
}

// Only switches which gauge is seen. updateComboGage has its own `down`, which must name the same
// side for the change to be visible.
void StatusBar::swapComboGage(bool down)
{
    show(gageUp.bar, !down);
    show(gageUp.pointer, !down);
    show(gageDown.bar, down);
    show(gageDown.pointer, down);
}

void StatusBar::setMinimapVisible(bool visible)
{
    show(minimapNode, visible);
}
