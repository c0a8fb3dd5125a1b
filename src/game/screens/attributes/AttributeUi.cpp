#include "game/screens/attributes/AttributeUi.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/screens/attributes/Attributes.h"
#include "game/shell/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/ui/LoadingBar.h"

void setChildUsable(const engine::Node* parent, std::string_view name, bool usable)
{
    if (auto* button = requireChild<engine::ui::Widget>(parent, name)) {
        button->setEnabled(usable);
        button->setBright(usable);
    }
}

AttributeUi::AttributeUi(engine::Node* slotNode, enOptionType optionId, MiniTooltip::ViewMode tooltipViewMode)
    : slotNode(slotNode), optionId(optionId), tooltipViewMode(tooltipViewMode),
      m_optionData(ResourceManager::getInstance()->m_itemOptionList->getData(optionId)),
      m_face(requireChild(slotNode, "button")), m_reassignNode(requireChild(slotNode, "node_reassign"))
{
    setChildText(m_face, "text_name", Attributes::nameText(optionId));
    setChildImage(m_face, "icon", UiUtil::getAttributeButtonIconPath(optionId));
    showReassigning(false);
}

int AttributeUi::savedLevel() const
{
    return Attributes::saved(optionId).level;
}

int AttributeUi::maxLevel() const
{
    return m_optionData ? m_optionData->maxRank : 0;
}

std::string AttributeUi::tooltipText() const
{
    const auto run = [](const char* colorName, const std::string& text) {
        return UiTextMultiColor::MakeRun(0, ResourceManager::GetConstantString(colorName).c_str(), text);
    };
    const ItemOption option = Attributes::saved(optionId);
    std::string text = Attributes::descriptionText(optionId) + " " +
                       run("COLOR_CODE_SKY", Attributes::signedValueText(option.value, option.kind));
    if (m_optionData) {
        const std::string gain = Attributes::signedValueText(m_optionData->deltaValue, m_optionData->dataType);
        text += run("COLOR_CODE_LIGHT_GREEN", "(" + gain + ")");
    }
    return text;
}

void AttributeUi::showSavedLevel() const
{
    const int level = savedLevel();
    const bool isMaxed = level >= maxLevel();
    setChildText(m_face, "text_level", isMaxed ? "Lv.MAX" : Attributes::levelText(level));
    if (auto* bar = requireChild<engine::ui::LoadingBar>(m_face, "bar_level"))
        bar->setPercent(isMaxed ? 100 : 100.0f * static_cast<float>(level) / static_cast<float>(maxLevel()));
}

void AttributeUi::showReassigning(bool reassigning) const
{
    setChildVisible(slotNode, "node_reassign", reassigning);
    setChildVisible(m_face, "node_caption", !reassigning);
}

void AttributeUi::showReassignLevel(bool hasSparePoint) const
{
    setChildText(m_reassignNode, "text_level", std::to_string(reassignLevel));
    setChildUsable(m_reassignNode, "btn_minus", reassignLevel > 0);
    setChildUsable(m_reassignNode, "btn_plus", hasSparePoint && reassignLevel < maxLevel());
}
