#pragma once

#include "game/battle/rules/TooltipFusionRankInfoInterface.h"
#include "game/screens/battle/TooltipPanel.h"

#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

// Lays a number over every slot of a board whose towers fuse: how often the tower there was fused.
class TooltipFusionRankInfo : public TooltipPanel, public TooltipFusionRankInfoInterface {
public:
    explicit TooltipFusionRankInfo(engine::Node* node) : TooltipPanel(node) {}
    static std::shared_ptr<TooltipFusionRankInfo> create(engine::Node* node);

    void initResources();
    void updateRankImage(int slot, int rank) override;

private:
    std::vector<engine::Sprite*> m_numbers; // by slot
};
