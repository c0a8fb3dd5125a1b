#pragma once

#include "game/screens/attributes/AttributeResultPopup.h"
#include "game/screens/attributes/Attributes.h"
#include "game/shell/UiListviewAnimation.h"

// Lists the battle attributes before and after a reassignment, revealing one row after another. The new levels are
// the record's; the old ones come as "lv_<option id>".
class LayerAttributeReassignResult : public AttributeResultPopup {
public:
    LayerAttributeReassignResult()
        : LayerAttributeReassignResult("out_game/attribute_battle_reassign_result.csb", AttributeType::Battle)
    {
    }

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;

protected:
    LayerAttributeReassignResult(const char* sceneFile, AttributeType type);

private:
    void onShown() override;
    void onListviewAnimationEnded();

    AttributeType attributeType;
    engine::ui::ListView* m_listView = nullptr;
    std::vector<engine::Node*> m_rows;
    UiListviewAnimation listviewAnimation;
};

// The same for the growth attributes.
class LayerAttributeReassignResult2 final : public LayerAttributeReassignResult {
public:
    LayerAttributeReassignResult2()
        : LayerAttributeReassignResult("out_game/attribute_growth_reassign_result.csb", AttributeType::Growth)
    {
    }
};
