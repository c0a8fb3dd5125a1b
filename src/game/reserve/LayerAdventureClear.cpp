/*
 * Builds the result screen of a cleared stage on top of LayerAdventureResult. SetupKanvoScene
 * binds the score, the reward icons and the stars; playStarPointSound and processReward later
 * present the outcome. HandleMessage lets the tutorial press the stage list button.
 */
#include "game/reserve/LayerAdventureClear.h"

#include "game/data/DataItemSetList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/TutorialManager.h"
#include "game/reserve/ItemIcon.h"
#include "game/reserve/TextAnimatedDeltaNumber.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerAdventureClear);

namespace {

constexpr int kStarCount = 3;
// When each star lands in "show".
constexpr float kStarSoundDelays[kStarCount] = {0.561f, 0.884f, 1.156f};
constexpr int kRewardSetKey = 1234456788;
constexpr const char* kStageListStep = "SHOW_STAGE_LIST_FROM_INGAME_RESULT";

} // namespace

std::vector<LayerAdventureResult::ButtonSpec> LayerAdventureClear::buttonSpecs() const
{
    return {{"csb_btn_home", "Home.png", "home"},
            {"csb_btn_stage_list", "LevelMenu.png", "stage_list"},
            {"csb_btn_next_stage", "FastForward.png", "next_stage"},
            {"csb_btn_replay", "Repeat.png", "replay"}};
}

void LayerAdventureClear::SetupKanvoScene()
{
    if (auto* score = requireChild<engine::ui::Text>(find("img_score_bg"), "text_value"))
        m_score = TextAnimatedDeltaNumber::create(
            score, ResourceManager::GetConstantFloat("GAME_CLEAR_SCORE_ANI_DURATION_SEC"));
    LayerAdventureResult::SetupKanvoScene();

    // The groups are numbered by how many icons they hold, so node_reward_2 needs
    // csb_reward_item_0 and csb_reward_item_1. The first missing number ends the search, so groups
    // after a gap are not bound.
    for (int size = 1;; ++size) {
        engine::Node* group = findChild(formatText("node_reward_%d", size));
        if (!group)
            break;
        std::vector<std::shared_ptr<ItemIcon>>& icons = m_rewardGroups[size];
        for (int i = 0; i < size; ++i)
            if (engine::Node* node = requireChild(group, formatText("csb_reward_item_%d", i)))
                icons.push_back(ItemIcon::create(node));
    }
    // The stars are added in order, so the index in the list is the star's number.
    for (int i = 0; i < kStarCount; ++i)
        m_starNodes.push_back(find(formatText("star_%d", i)));
}

bool LayerAdventureClear::HandleMessage(const MessagePtr& message)
{
    // False leaves other messages unhandled here.
    if (!isTutorialMessage(message, kStageListStep))
        return false;
    onButtonStageList();
    // The end of the step is posted only after the button's action has run, and under the same
    // name that was matched above.
    TutorialManager::PostTutorialStepEndMessage(kStageListStep);
    return true;
}

void LayerAdventureClear::playStarPointSound()
{
    // All sounds are scheduled at once, each with its own delay: two stars sound after 0.561 and
    // 0.884. More than three stars play three sounds, and none play nothing.
    for (int star = 0; star < kStarCount && star < m_stars; ++star)
        CallFuncAfterDelay([] { playSound("star_point.mp3"); }, kStarSoundDelays[star], false);
}

void LayerAdventureClear::processReward(bool)
{
    std::vector<RewardItemInfo> rewards;
    ResourceManager::getInstance()->m_itemSetList->GetRandomItemInfo(kRewardSetKey, rewards, false);
    for (int size = 1; size <= 3; ++size)
        if (engine::Node* group = findChild(formatText("node_reward_%d", size)))
            group->setVisible(std::ssize(rewards) == size);
}
