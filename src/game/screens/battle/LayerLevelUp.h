#pragma once

#include "game/shell/LayerBase.h"

class CSpriteAnimation;
class ItemIcon2;

// Celebrates one level gained. Whoever opens it, with "level" and "reward_amount", has granted the gems already. The
// back key is its close button: whoever waits for it to close, as the result panel does, learns of it the same way.
class LayerLevelUp : public LayerBase {
public:
    LayerLevelUp() : LayerBase("in_game/level_up.csb", {.inGameOrigin = isInGameScene(), .keys = true}) {}

    void SetupKanvoScene() override;
    void SetupKanvoSceneAfterAutoLabel() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr&) override { return false; }
    void onKeyReleased(engine::Key key) override;

    void onButtonClose() { closeAnimated(); }

private:
    std::shared_ptr<ItemIcon2> m_rewardIcon;
    std::vector<std::shared_ptr<CSpriteAnimation>> m_effects;
};
