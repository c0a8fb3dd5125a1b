#pragma once

#include "game/data/OptionType.h"
#include "game/widgets/MiniTooltip.h"

class DataItemOption;

// One attribute's card on the attribute page. It shows the saved level or, during a reassignment, the level being
// edited between a minus and a plus button.
class AttributeUi {
public:
    AttributeUi(engine::Node* slotNode, enOptionType optionId, MiniTooltip::ViewMode tooltipViewMode);

    int savedLevel() const;
    int maxLevel() const;
    // The description, the present value and the gain of one level.
    std::string tooltipText() const;

    void showSavedLevel() const;
    void showReassigning(bool reassigning) const;
    void showReassignLevel(bool hasSparePoint) const;

    engine::Node* slotNode;
    enOptionType optionId;
    MiniTooltip::ViewMode tooltipViewMode;
    int reassignLevel = 0;

private:
    std::shared_ptr<DataItemOption> m_optionData;
    engine::Node* m_face;
    engine::Node* m_reassignNode;
};

// Makes a button below `parent` usable, or greys it out.
void setChildUsable(const engine::Node* parent, std::string_view name, bool usable);
