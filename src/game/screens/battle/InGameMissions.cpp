/*
 * Counts progress in the missions of a battle and pays for their steps. bindMissions collects the
 * widgets, and initMissionInfo then loads a step's target and rewards; until that has happened,
 * progress for the mission is ignored. Gains arrive through updateMissionDeltaValue or
 * updateMissionConstValue, and one that reaches the target goes to completeMissionStep, which pays
 * and loads the next step. The count runs on from step to step and is not set back.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataIngameMissionList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/screens/battle/TooltipIngameMission.h"
#include "game/screens/battle/TooltipMissionComplete.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

using engine::Node;
using engine::ui::Text;

namespace {

constexpr float kCompletionShowTime = 2;

} // namespace

void LayerInGameVexloDefense::bindMissions()
{
    Node* panels = requireChild(uiRootNode, "node_mission");
    adjustAutoPosition(panels); // the list keeps to the mission button at the bottom edge
    Node* list = requireChild(panels, "csb_tooltip_all");
    missionCompleteTooltip = TooltipMissionComplete::create(requireChild(panels, "csb_tooltip"), this);
    missionCompleteTooltip->hideTooltip();
    missionTooltip = TooltipIngameMission::create(list, this);
    missionTooltip->hideTooltip();

    auto* button = uiRootNode->findChild<engine::ui::Widget>("btn_mission");
    if (!button) {
        engine::stopApplication("the battle screen has no mission button");
        return;
    }
    button->setOnTouch([this](auto*, engine::ui::TouchPhase phase) { onMissionTooltipButtonTouchEvent(phase); });
    // The effect is added to the button's parent because the position copied below is given in
    // that parent's coordinates.
    missionFx = CSpriteAnimation::create(button->getParent(), SpriteAniType::MissionSuccess, 15);
    missionFx->setPosition(button->getPosition());

    for (int mission = 0; mission < kIngameMissionCount; ++mission) {
        const Node* row = requireChild(list, formatText("node_mission_%d", mission));
        // The row's number is also the mission's enum value, so rows and enum must keep the same
        // order.
        MissionUi& ui = missionUis[static_cast<IngameMissionType>(mission)];
        Text* text = requireChild<Text>(row, "text_mission");
        ui.crystal = requireChild<engine::ui::ImageView>(row, "img_mission");
        ui.missionText = UiTextMultiColor::create(text);
        ui.rewardNode = requireChild(row, "node_reward");
        ui.rewardTextNode = requireChild<Text>(row, "reward_0");
        ui.scoreTextNode = requireChild<Text>(row, "reward_1");
        ui.missionTextWidth = text->getBoundingBox().size.width;
        // Measured before initMissionInfo writes a real number, so this is the width that the
        // scene file laid out.
        ui.scoreTextWidth = ui.scoreTextNode->getBoundingBox().size.width;
        // PvP pays mana and other games pay score. initMissionInfo picks the number beside the
        // icon by the same test.
        setChildVisible(row, "icon_mana", isPvp());
        setChildVisible(row, "icon_score", !isPvp());
    }
}

// Loads the step that ui.step points at. The step must lie within the mission's data, since the
// lists are read with at().
void LayerInGameVexloDefense::initMissionInfo(IngameMissionType mission)
{
    MissionUi& ui = missionUis.at(mission);
    if (!ui.missionData)
        ui.missionData = ResourceManager::getInstance()->m_ingameMissionList->getData(mission);
    const DataIngameMission& data = *ui.missionData;

    ui.targetValue = data.completeValues.at(ui.step);
    // These targets are written for a board with all its slots and shrink with the towers that can
    // really be built: at half the slots, 10 becomes 5. Multiplying before dividing matters, as a
    // whole-number division first would give 0 for any smaller board.
    if (mission == IngameMissionType::BuildTowers || mission == IngameMissionType::GainEliteTowers)
        ui.targetValue = player->getMaxRealTowerCount() * ui.targetValue / PlayerUnitVexloDefense::kSlotCount;
    ui.lineText = uiText(formatText("INGAME_MISSION_%d", mission), ui.targetValue);
    ui.descriptionText = uiText("INGAME_MISSION_DESC_FMT", ui.step + 1, ui.lineText);

    // The fraction is kept here and cut off both in the text and in the payment, so the two agree:
    // 25 with a bonus of 0.1 is 27.5, shown and paid as 27.
    ui.spReward = static_cast<float>(data.rewardSps.at(ui.step)) * (1 + characterDetail->missionRewardBonus);
    ui.rewardText = std::to_string(static_cast<int>(ui.spReward));
    ui.rewardTextNode->setText(ui.rewardText);
    ui.manaReward = data.manas.at(ui.step);
    ui.scoreReward = data.scores.at(ui.step);
    ui.scoreText = std::to_string(isPvp() ? ui.manaReward : ui.scoreReward);
    ui.scoreTextNode->setText(ui.scoreText);
    ui.changed = true;
}

// An amount of zero or less has no effect, because the method below accepts only a higher value.
void LayerInGameVexloDefense::updateMissionDeltaValue(IngameMissionType mission, int amount)
{
    updateMissionConstValue(mission, missionUis[mission].currentValue + amount);
}

// Takes the new total and not the gain. After the last step completedStep stays equal to step, and
// from then on further values are dropped.
void LayerInGameVexloDefense::updateMissionConstValue(IngameMissionType mission, int value)
{
    MissionUi& ui = missionUis[mission];
    // One jump may have passed the next step's target as well; that step then completes with the next gain.
    if (!ui.missionData || value <= ui.currentValue || ui.completedStep == ui.step)
        return;
    ui.currentValue = value;
    // Completion comes before the tooltip is refreshed, so an open list already shows the next
    // step.
    if (value >= ui.targetValue)
        completeMissionStep(mission);
    ui.changed = true;
    if (missionTooltip->isShowing())
        missionTooltip->showTooltip();
}

// Pays first and moves on last: initMissionInfo overwrites the rewards and texts in ui with those
// of the next step.
void LayerInGameVexloDefense::completeMissionStep(IngameMissionType mission)
{
    MissionUi& ui = missionUis.at(mission);
    player->gainSp(static_cast<int>(ui.spReward));
    if (isPvp())
        characterDetail->pvpSkillGauge += static_cast<float>(ui.manaReward);
    else
        gameRule->addScore(ui.scoreReward);
    ++gameRule->battleLog->missionCount;

    showMissionCompleteTooltip(mission);
    missionFx->playOnceAndHide();
    playSound("center_get.mp3");

    ui.completedStep = ui.step;
    // With a maxStep of 3 the steps are 0, 1 and 2. After step 2 the index stays, which leaves the
    // mission marked as finished.
    if (ui.step + 1 < ui.missionData->maxStep) {
        ++ui.step;
        initMissionInfo(mission);
    }
}

void LayerInGameVexloDefense::showMissionCompleteTooltip(IngameMissionType mission)
{
    missionCompleteTooltip->updateTooltipText(mission);
    missionCompleteTooltip->showTooltip();
    // Set anew each time, so a second completion gets its full two seconds.
    missionTooltipHideTimer = kCompletionShowTime;
}

void LayerInGameVexloDefense::onMissionTooltipButtonTouchEvent(engine::ui::TouchPhase phase)
{
    // The list is open while the button is held. Moving the finger changes nothing; lifting it or
    // a cancelled touch closes the list.
    if (phase == engine::ui::TouchPhase::Began)
        missionTooltip->showTooltip();
    else if (phase != engine::ui::TouchPhase::Moved)
        missionTooltip->hideTooltip();
}
