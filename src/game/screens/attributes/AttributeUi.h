#pragma once

#include "game/data/OptionType.h"
#include "game/widgets/MiniTooltip.h"

namespace engine::ui {
class Text;
class Widget;
} // namespace engine::ui

class DataItemOption;

// One attribute's card on the attribute page. It shows the saved level or, during a reassignment, the level being
// edited between a minus and a plus button.
class AttributeUi {
public:
    AttributeUi(engine::Node* slotNode, enOptionType optionId, MiniTooltip::ViewMode tooltipViewMode,
                engine::Vec2 tooltipPosition);

    int savedLevel() const;
    int maxLevel() const;
    // The description, the present value and the gain of one level.
    std::string tooltipText() const;

    void showSavedLevel() const;
    void showReassigning(bool reassigning) const;
    void showReassignLevel(bool hasSparePoint) const;

    engine::Node* slotNode;
    enOptionType optionId;
    std::shared_ptr<DataItemOption> optionData;
    MiniTooltip::ViewMode tooltipViewMode;
    engine::Vec2 tooltipPosition; // where the tab's tooltip is put for this card
    engine::Node* button;
    // Shown in place of the level while the tab's levels are dealt out anew.
    engine::Node* reassignNode;
    engine::ui::Text* reassignLevelText;
    engine::ui::Widget* plusButton;
    engine::ui::Widget* minusButton;
    int reassignLevel = 0;
};

// Makes a button usable, or greys it out.
void setUsable(engine::ui::Widget* button, bool usable);
void setChildUsable(const engine::Node* parent, std::string_view name, bool usable);
