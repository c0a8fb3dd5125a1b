#pragma once

#include "game/screens/attributes/AttributeResultPopup.h"

class UiTextMultiColor;

// Shows the attribute "attribute_type" (an option id), which has just gained a level, before and after.
class LayerAttributeGetResult final : public AttributeResultPopup {
public:
    LayerAttributeGetResult();

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;

private:
    std::shared_ptr<UiTextMultiColor> m_newValueText;
};
