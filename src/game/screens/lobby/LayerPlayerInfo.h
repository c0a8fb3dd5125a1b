#pragma once

#include "game/screens/lobby/LobbyPopup.h"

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
    void showGameRecord(const BestScoreRankingInfo& game) const;
    void showEquipment(const BestScoreRankingInfo& game) const;
    void showAttributes(const BestScoreRankingInfo& game) const;

    // By position and by attribute; those that the scene file lacks are left out.
    std::map<int, engine::Node*> m_equipmentUis;
    std::map<int, engine::Node*> m_attributeUis;
};
