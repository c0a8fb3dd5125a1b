/*
 * Supplies the button table that LayerAdventureResult::SetupKanvoScene turns into buttons, and
 * wraps the reward node of the scene in an icon.
 */
#include "game/reserve/LayerAdventureDefeat.h"

#include "game/managers/UserInfoManager.h"
#include "game/reserve/ItemIcon.h"

REGISTER_SCREEN(LayerAdventureDefeat);

std::vector<LayerAdventureResult::ButtonSpec> LayerAdventureDefeat::buttonSpecs() const
{
    return {{"csb_btn_home", "Home.png", "home"},
            {"csb_btn_stage_list", "LevelMenu.png", "stage_list"},
            {"csb_btn_replay", "Repeat.png", "replay"}};
}

void LayerAdventureDefeat::SetupKanvoScene()
{
    LayerAdventureResult::SetupKanvoScene();
    // Without this node m_reward stays null, so users of getRewardIcon must allow for that.
    if (engine::Node* node = find("csb_reward_item"))
        m_reward = ItemIcon::create(node);
}

void LayerAdventureDefeat::processAchievement()
{
    [[maybe_unused]] const auto quests = UserInfoManager::getQuestManager();
}
