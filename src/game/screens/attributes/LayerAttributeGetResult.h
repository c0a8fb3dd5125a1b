#pragma once

#include "game/data/OptionType.h"
#include "game/screens/attributes/AttributeResultPopup.h"

class UiTextMultiColor;

// Shows the attribute "attribute_type" (an option id), which has just gained a level, before and after.
class LayerAttributeGetResult final : public AttributeResultPopup {
public:
    LayerAttributeGetResult();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

private:
    enOptionType attributeType = enOptionType::BattleAttributeFirst;
    std::shared_ptr<UiTextMultiColor> newLevelText;
    std::shared_ptr<UiTextMultiColor> newValueText;
};
