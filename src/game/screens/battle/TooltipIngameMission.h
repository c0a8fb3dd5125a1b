#pragma once

#include "game/screens/battle/TooltipPanel.h"

#include <memory>

class LayerInGameVexloDefense;

// The panel of all missions with their progress. It redraws the lines that changed each time it is shown, and grows
// with the longest.
class TooltipIngameMission : public TooltipPanel {
public:
    TooltipIngameMission(engine::Node* node, LayerInGameVexloDefense* screen) : TooltipPanel(node), m_screen(screen) {}
    static std::shared_ptr<TooltipIngameMission> create(engine::Node* node, LayerInGameVexloDefense* screen);

    void initResources();
    void showTooltip() override;

private:
    LayerInGameVexloDefense* m_screen;
    engine::Node* m_background = nullptr;
    float m_baseWidth = 0;
};
