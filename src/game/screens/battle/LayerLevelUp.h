#pragma once

#include "game/shell/LayerBase.h"

class CSpriteAnimation;
class ItemIcon2;

// Celebrates one level gained. Whoever opens it, with "level" and "reward_amount", has granted the gems already.
class LayerLevelUp : public LayerBase {
public:
    LayerLevelUp() : LayerBase("in_game/level_up.csb", {.inGameOrigin = isInGameScene()}) {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr&) override { return false; }

    void onButtonClose() { closeAnimated(); }

private:
    std::shared_ptr<ItemIcon2> m_rewardIcon;
    std::vector<std::shared_ptr<CSpriteAnimation>> m_effects;
};
