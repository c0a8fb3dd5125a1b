/*
 * Runs the stage list screen, turning button taps and tutorial messages into the same difficulty
 * handlers. The left arrow plays prev_0 and then prev_1 behind a touch blocker, while a tap on the
 * right arrow opens the locked-difficulty popup. The pair next_0 and next_1 starts from
 * onButtonRightArrowBegin instead. OnAniEnded drives each sequence onward, lifts the blocker and
 * tells the tutorial that the step is over, so SetupKanvoScene has to register the animation names
 * before anything plays.
 */
#include "game/reserve/LayerStageList.h"

#include "framework/util/UsefulFunction.h"
#include "game/managers/TutorialManager.h"

REGISTER_SCREEN(LayerStageList);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kLowerStep = "MAKE_LOWER_STAGE_DIFFICULTY";
constexpr const char* kHigherStep = "MAKE_HIGHER_STAGE_DIFFICULTY";
constexpr const char* kLockedStageTouch = "locked_stage_touch_";

} // namespace

void LayerStageList::SetupKanvoScene()
{
    if (engine::Node* dummy = find("dummy_asset_ui"))
        dummy->removeFromParent();
    m_leftArrow = find("btn_left_arrow");
    m_rightArrow = find("btn_right_arrow");
    SetButtonClickCallback(m_leftArrow, "left_arrow");
    SetButtonClickCallback(m_rightArrow, "right_arrow");
    // OnAniEnded recognises these animations by name. Without prev_1 or next_1 in the list, the
    // blocker raised by its arrow would stay up.
    for (const char* name : {kShow, "prev_0", "prev_1", "next_0", "next_1"})
        SetAnimationEndCallFunc(name);
    updateArrowButtons();
}

void LayerStageList::OnResume()
{
    TutorialManager::getInstance()->CheckTutorial(TutorialStartType::OpenStageList, "", false);
}

bool LayerStageList::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    // The base class sees the click first, and one that it handles goes no further.
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "stage") {
        playButtonSound();
        onButtonStage(value.asInt());
    } else if (name == "right_arrow") {
        onButtonNextDifficuly();
    } else if (name == "left_arrow") {
        onButtonPrevDifficuly();
    }
    return false;
}

bool LayerStageList::HandleMessage(const MessagePtr& message)
{
    if (isTutorialMessage(message, "SHOW_ADVENTURE_READY_POPUP")) {
        playButtonSound();
        return true;
    }
    if (isTutorialMessage(message, kLowerStep)) {
        onButtonPrevDifficuly();
        return true;
    }
    if (isTutorialMessage(message, kHigherStep)) {
        onButtonNextDifficuly();
        return true;
    }
    return false;
}

void LayerStageList::updateArrowButtons()
{
    // At difficulty 0 the left arrow is hidden, at 3 the right one, and at 1 or 2 both show.
    if (m_leftArrow)
        m_leftArrow->setVisible(m_difficulty != kLowestDifficulty);
    if (m_rightArrow)
        m_rightArrow->setVisible(m_difficulty != kHighestDifficulty);
}

void LayerStageList::onButtonPrevDifficuly()
{
    playButtonSound();
    onButtonLeftArrowBegin();
}

void LayerStageList::onButtonLeftArrowBegin()
{
    Play("prev_0");
    // The name must match the one used in OnAniEnded, which lifts this blocker when prev_1 ends.
    SetTouchBlockerVisible(true, "prev");
}

void LayerStageList::onButtonRightArrowBegin()
{
    Play("next_0");
    SetTouchBlockerVisible(true, "next");
}

void LayerStageList::onButtonNextDifficuly()
{
    playButtonSound();
    // With m_difficulty at 0, the popup gets the texts UI_DIFFICULTY_1 and then UI_DIFFICULTY_0.
    const std::string next = uiText(formatText("UI_DIFFICULTY_%d", m_difficulty + 1));
    const std::string current = uiText(formatText("UI_DIFFICULTY_%d", m_difficulty));
    LayerManager::ShowPopup("locked_difficulty", PopupArguments(next, current), {}, {}, "UI_OK", "UI_CANCEL");
}

void LayerStageList::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == "prev_0") {
        // The second half is scheduled with a zero delay rather than played from inside the first
        // half's end callback.
        CallFuncAfterDelay([this] { Play("prev_1"); }, 0, false);
    } else if (name == "prev_1") {
        SetTouchBlockerVisible(false, "prev");
        TutorialManager::PostTutorialStepEndMessage(kLowerStep);
    } else if (name == "next_0") {
        CallFuncAfterDelay([this] { Play("next_1"); }, 0, false);
    } else if (name == "next_1") {
        SetTouchBlockerVisible(false, "next");
        TutorialManager::PostTutorialStepEndMessage(kHigherStep);
    } else if (name == kShow) {
        SetTouchBlockerVisible(false, kShow);
        TutorialManager::getInstance()->CheckTutorial(TutorialStartType::OpenStageList, "", false);
        TutorialManager::PostTutorialStepEndMessage("SHOW_STAGE_LIST");
    } else if (name.find(kLockedStageTouch) != std::string::npos) {
        // The stage number is whatever follows the prefix, so "locked_stage_touch_12" gives 12.
        const auto stage = static_cast<int>(__UsefulFunction::extractFloatNumberFromString(
            name.substr(name.find(kLockedStageTouch) + std::string_view(kLockedStageTouch).size())));
        onAniEndedLockedStageButton(stage);
    }
}
