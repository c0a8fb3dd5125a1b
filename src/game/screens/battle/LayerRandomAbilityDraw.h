#pragma once

#include "game/battle/rules/GameRuleBase.h"
#include "game/shell/LayerBase.h"

#include <array>

class UiTextMultiColor;

// Lets the player pick one of six abilities for the rest of the game. Only the first few lie face up before the pick.
class LayerRandomAbilityDraw : public LayerBase {
public:
    LayerRandomAbilityDraw();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    bool HandleMessage(const MessagePtr&) override { return false; }

    void onButtonSkill(int slot);
    void onButtonOk();

private:
    struct Slot {
        std::shared_ptr<DataSkill> skill;
        engine::ui::Button* button = nullptr;
        engine::ui::ImageView* icon = nullptr;
    };

    void deal(int card);
    void turnAllFaceUp();
    void spotlightChoice();
    void keepOnlyChoice();

    std::array<Slot, GameRuleBase::kAbilityOfferCount> m_slots;
    const Slot* m_chosen = nullptr;
    engine::ui::Button* m_okButton = nullptr;
    engine::Node* m_spotlight = nullptr; // a large copy of the chosen card
    std::shared_ptr<UiTextMultiColor> m_description;
};
