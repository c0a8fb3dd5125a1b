#pragma once

#include "game/screens/battle/TooltipPanel.h"

#include <array>
#include <memory>

class LayerBase;
class UiTextMultiColor;
struct InGameObjectInfo;

// Tells of the next boss: its picture and skills, and, once it is on its way, its hit points and armor.
class TooltipBossInfo : public TooltipPanel {
public:
    TooltipBossInfo(engine::Node* node, LayerBase* screen) : TooltipPanel(node), m_screen(screen) {}
    static std::shared_ptr<TooltipBossInfo> create(engine::Node* node, LayerBase* screen);

    void initResources();
    void loadBossCommonInfo(int enemyKey);
    // Without a boss, question marks stand for the numbers.
    void loadBossStatInfo(const std::shared_ptr<InGameObjectInfo>& boss);
    // The boss casts its skill at every so many corners of the road.
    void setSkillTiming(int timing);

private:
    LayerBase* m_screen;
    std::array<std::shared_ptr<UiTextMultiColor>, 3> m_descriptions; // what all bosses do, then this one's two lines
};
