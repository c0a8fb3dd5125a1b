/*
 * Finds the nodes of one attribute card once, then writes levels, texts and button states to them
 * on request. The saved level is not kept here but read from the player's record at each call,
 * while reassignLevel is a working copy that showReassignLevel() displays without saving.
 */
#include "game/screens/attributes/AttributeUi.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/screens/attributes/Attributes.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

// A null button is skipped, so callers can pass on the result of a lookup unchecked.
void setUsable(engine::ui::Widget* button, bool usable)
{
    if (button) {
        button->setEnabled(usable);
        button->setBright(usable);
    }
}

void setChildUsable(const engine::Node* parent, std::string_view name, bool usable)
{
    setUsable(requireChild<engine::ui::Widget>(parent, name), usable);
}

// Members are initialised in the order of their declaration, so reassignNode must stay declared
// before the text and the two buttons that are looked up inside it.
AttributeUi::AttributeUi(engine::Node* slotNode, enOptionType optionId, MiniTooltip::ViewMode tooltipViewMode,
                         engine::Vec2 tooltipPosition)
    : slotNode(slotNode), optionId(optionId),
      optionData(ResourceManager::getInstance()->m_itemOptionList->getData(optionId)), tooltipViewMode(tooltipViewMode),
      tooltipPosition(tooltipPosition), button(requireChild(slotNode, "button")),
      reassignNode(requireChild(slotNode, "node_reassign")),
      reassignLevelText(requireChild<engine::ui::Text>(reassignNode, "text_level")),
      plusButton(requireChild<engine::ui::Widget>(reassignNode, "btn_plus")),
      minusButton(requireChild<engine::ui::Widget>(reassignNode, "btn_minus"))
{
    setChildText(button, "text_name", Attributes::nameText(optionId));
    setChildImage(button, "icon", UiUtil::getAttributeButtonIconPath(optionId));
    showReassigning(false);
}

int AttributeUi::savedLevel() const
{
    return Attributes::saved(optionId).level;
}

int AttributeUi::maxLevel() const
{
    // Without option data the top level is 0: the card then reads "Lv.MAX" and its plus button
    // stays disabled.
    return optionData ? optionData->maxRank : 0;
}

std::string AttributeUi::tooltipText() const
{
    const auto run = [](const char* colorName, const std::string& text) {
        return UiTextMultiColor::MakeRun(0, ResourceManager::GetConstantString(colorName).c_str(), text);
    };
    const ItemOption option = Attributes::saved(optionId);
    std::string text = Attributes::descriptionText(optionId) + " " +
                       run("COLOR_CODE_SKY", Attributes::signedValueText(option.value, option.kind));
    // A Percent attribute with the value 0.05 and a step of 0.01 shows "+5%" followed by "(+1%)".
    if (optionData) {
        const std::string gain = Attributes::signedValueText(optionData->deltaValue, optionData->dataType);
        text += run("COLOR_CODE_LIGHT_GREEN", "(" + gain + ")");
    }
    return text;
}

void AttributeUi::showSavedLevel() const
{
    const int level = savedLevel();
    // Testing for the top level first also keeps a top level of 0 out of the division below. Level
    // 3 of 12 fills the bar to 25%.
    const bool isMaxed = level >= maxLevel();
    setChildText(button, "text_level", isMaxed ? "Lv.MAX" : Attributes::levelText(level));
    if (auto* bar = requireChild<engine::ui::LoadingBar>(button, "bar_level"))
        bar->setPercent(isMaxed ? 100 : 100.0f * static_cast<float>(level) / static_cast<float>(maxLevel()));
}

void AttributeUi::showReassigning(bool reassigning) const
{
    if (reassignNode)
        reassignNode->setVisible(reassigning);
    setChildVisible(button, "node_caption", !reassigning);
}

void AttributeUi::showReassignLevel(bool hasSparePoint) const
{
    if (reassignLevelText)
        reassignLevelText->setText(std::to_string(reassignLevel));
    setUsable(minusButton, reassignLevel > 0);
    // Plus needs both a spare point and room below the top level, so a card can neither create
    // points nor pass its limit.
    setUsable(plusButton, hasSparePoint && reassignLevel < maxLevel());
}
