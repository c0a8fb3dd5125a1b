/*
 * Shows one attribute's level and value before and after it gained a single level. The caller
 * passes the option id, and SetData reads the saved option, which must already hold the new level,
 * then works back to the old one. The two coloured texts are created in SetupKanvoScene, so that
 * has to run before SetData.
 */
#include "game/screens/attributes/LayerAttributeGetResult.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/screens/attributes/Attributes.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerAttributeGetResult);

LayerAttributeGetResult::LayerAttributeGetResult()
    : AttributeResultPopup("out_game/character_attribute_get_result_popup.csb", "text_title",
                           "attribute_get_popup_closed")
{
}

void LayerAttributeGetResult::SetupKanvoScene()
{
    AttributeResultPopup::SetupKanvoScene();
    newLevelText = UiTextMultiColor::create(find<engine::ui::Text>("text_new_lv"));
    newValueText = UiTextMultiColor::create(find<engine::ui::Text>("text_new_value"));
}

void LayerAttributeGetResult::SetData(const ScreenData* data)
{
    const enOptionType id = attributeType = readData(data, "attribute_type", enOptionType::BattleAttributeFirst);
    const auto record = ResourceManager::getInstance()->m_itemOptionList->getData(id);
    // Without a character or an option record the popup is left unfilled.
    if (!requireCharacter(data) || !record)
        return;

    setText("text_title",
            uiText(Attributes::isMissionAttribute(id) ? "MISSION_ATTRIBUTE_LEVEL_UP" : "CHARACTER_ATTRIBUTE_LEVEL_UP"));
    SetupKanvoSceneAfterAutoLabel();
    setImage("img_attribute_icon", UiUtil::getAttributeButtonIconPath(id));
    setText("text_attribute_name", Attributes::nameText(id));
    setText("text_option_name", Attributes::descriptionText(id));

    const ItemOption option = Attributes::saved(id);
    // The previous state is derived, not passed in: a saved level 5 with value 50 and a deltaValue
    // of 10 is shown as 4 and 40 before. This holds for a gain of exactly one level with a
    // constant step.
    setText("text_prev_lv", Attributes::levelText(option.level - 1));
    newLevelText->SetString(Attributes::levelText(option.level));
    setText("text_prev_value", Attributes::valueText(option.value - record->deltaValue, option.kind));
    newValueText->SetString(" " +
                            UiTextMultiColor::MakeRun(0, "@SKY", Attributes::valueText(option.value, option.kind)));
}
