#pragma once

#include "game/reserve/LayerAdventureResult.h"

#include <memory>

class ItemIcon;

// The result of a lost adventure stage: one reward icon and three buttons: home, stage list and replay.
class LayerAdventureDefeat : public LayerAdventureResult {
public:
    LayerAdventureDefeat() : LayerAdventureResult("game_result/adventure_defeat.csb") {}

    void SetupKanvoScene() override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void processAchievement();
    void processReward() {}

    const std::shared_ptr<ItemIcon>& getRewardIcon() const { return m_reward; }

protected:
    std::vector<ButtonSpec> buttonSpecs() const override;

private:
    std::shared_ptr<ItemIcon> m_reward;
};
