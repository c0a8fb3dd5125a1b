#pragma once

#include "game/screens/battle/TooltipPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Timeline;
}
class GameRuleBase;
class LayerBase;

// Previews the present phase and those after it, with a marker on the present one.
class TooltipWaveInfo : public TooltipPanel {
public:
    struct TooltipUi {
        engine::Node* node = nullptr;
        std::string arrangementKey; // of its armor icon and number
    };

    TooltipWaveInfo(engine::Node* node, LayerBase* screen) : TooltipPanel(node), m_screen(screen) {}
    static std::shared_ptr<TooltipWaveInfo> create(engine::Node* node, LayerBase* screen);

    void initResources();
    void showTooltip() override;
    void hideTooltip() override;
    // Redraws when the rule has moved to another phase.
    void updateWaveInfo();

private:
    void fillRow(const TooltipUi& row, GameRuleBase& rule, int phase);
    void showBossOf(const TooltipUi& row, GameRuleBase& rule, int phase);

    LayerBase* m_screen;
    std::vector<TooltipUi> m_rows;
    int m_lastShownPhase = -1;
    engine::Node* m_marker = nullptr;
    engine::Timeline* m_markerTimeline = nullptr;
};
