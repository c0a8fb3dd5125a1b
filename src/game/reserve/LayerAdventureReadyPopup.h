#pragma once

#include "game/reserve/PaidIngameItemIcon.h"
#include "game/shell/LayerBase.h"
#include "game/widgets/UiCommonButtonDelegate.h"

#include <map>
#include <memory>

namespace engine::ui {
class Text;
}

// The start popup of one adventure stage: it presents the stage, explains tickets and the paid goods of a game, and
// answers the tutorial's step that sends the player into the game. The replay button of a stage's result names it
// as the last screen to reach.
class LayerAdventureReadyPopup : public LayerBase, public UiCommonButtonDelegate {
public:
    LayerAdventureReadyPopup() : LayerBase("stage_list/adventure_ready_popup.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override {}
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnEnter() override;
    bool IsAddLayerCommon() const override { return false; }
    bool onButtonPrecheck(std::string /*name*/, const engine::Value& /*value*/) override { return false; }

    void closePopup();
    void updateUi() {}
    void setInitialItemState() {}
    void updateOwnedCoin();
    void onButtonStart() {}
    void onButtonClose() {}
    void onButtonItemInfo();
    void onButtonIngameItem(PaidIngameItemType /*type*/) {}
    void onButtonTicketInfo();

private:
    int m_gameMode = 7;
    int m_chapter = -1;
    int m_difficulty = 0;
    int m_stage = -1;
    engine::ui::Text* m_ownedCoinText = nullptr;
    int m_ownedCoin = 0;
    std::map<PaidIngameItemType, std::shared_ptr<PaidIngameItemIcon>> m_paidItems;
};
