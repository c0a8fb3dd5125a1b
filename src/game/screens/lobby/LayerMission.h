#pragma once

#include "game/screens/lobby/ListItemMission.h"
#include "game/screens/lobby/LobbyPopup.h"
#include "game/screens/lobby/QuestList.h"
#include "game/widgets/MiniTooltip.h"

enum class enOptionType : int;
namespace engine::ui {
class Text;
}

// The list of missions with their total score, and a bar of the attributes that their rewards raise. A tap on an
// attribute explains it for a few seconds.
class LayerMission : public LobbyPopup, public ListItemMissionDelegate {
public:
    LayerMission() : LobbyPopup("out_game/mission.csb") {}

    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnResume() override {}
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void registerButtonCallbacks(int index, engine::ui::Widget* rewardButton, engine::Node* scaleNode) override;

private:
    struct AttributeUi {
        enOptionType optionId;
        MiniTooltip::ViewMode tooltipViewMode;
        engine::Node* node;
    };

    void bindAttributes();
    void onButtonAttribute(int index);
    void onButtonReceiveReward(int row);
    void updateScore();
    void updateInitialUi();
    void updateAttributeState();
    void updateTooltipText();

    std::unique_ptr<QuestList> m_quests;
    engine::ui::Text* totalProgressText = nullptr;
    std::vector<AttributeUi> m_attributeUis;
    std::shared_ptr<MiniTooltip> m_attributeTooltip;
    engine::Vec2 m_tooltipOffset; // from an attribute's button
    int m_selectedIndex = -1;
    float m_tooltipTime = 0;
};
