#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/OptionType.h"
#include "game/screens/lobby/LobbyPopup.h"

#include <vector>

namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui

struct BestScoreRankingInfo;

// The profile of a ranked player: the game that made the score, and the equipment and attributes it was played with.
// Its data are "ranking_type" and "rank" (from 1), which name a line of a best list that the ranking manager holds.
class LayerPlayerInfo : public LobbyPopup {
public:
    LayerPlayerInfo() : LobbyPopup("out_game/player_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

private:
    // A slot of the equipment that the game was played with; a slot that the scene file lacks is left out.
    struct EquipmentUi {
        EquipmentIndex position;
        engine::Node* emptySlotImage;
        engine::ui::ImageView* rankBg;
        engine::ui::ImageView* imgItemIcon;
        engine::ui::Text* levelText;
    };
    struct AttributeUi {
        enOptionType optionId;
        engine::ui::ImageView* iconImage;
        engine::ui::Text* levelText;
    };

    void onButtonCopyUid() const;
    void showGameRecord(const BestScoreRankingInfo& game) const;
    void showEquipment(const BestScoreRankingInfo& game) const;
    void showAttributes(const BestScoreRankingInfo& game) const;

    engine::ui::Text* uidText = nullptr;
    engine::ui::Text* levelText = nullptr;
    engine::ui::Text* nicknameText = nullptr;
    engine::ui::Text* scoreText = nullptr;
    engine::ui::Text* infiniteKillText = nullptr;
    engine::ui::Text* killCountText = nullptr;
    engine::ui::Text* reachedPhaseText = nullptr;
    engine::ui::Text* eliteKillText = nullptr;
    engine::ui::Text* missionCountText = nullptr;
    std::vector<EquipmentUi> equipmentUis;
    std::vector<AttributeUi> attributeUis;
    engine::Node* equipmentsNode = nullptr;
    engine::Node* attributesNode = nullptr;
    engine::Node* loadingFailNode = nullptr;
};
