/*
 * Shows one tooltip panel for several game modes, with a separate description text for each,
 * cloned from a hidden template when the mode first comes up. Later calls only switch which text
 * is visible, move the title and resize the panel.
 */
#include "game/widgets/GameModeTooltip.h"

#include "game/data/GameMode.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

GameModeTooltip::GameModeTooltip(engine::Node* node) : m_node(node)
{
    initResources();
}

std::shared_ptr<GameModeTooltip> GameModeTooltip::create(engine::Node* node)
{
    return std::make_shared<GameModeTooltip>(node);
}

void GameModeTooltip::showTooltip()
{
    if (m_panel)
        m_panel->setVisible(true);
}

void GameModeTooltip::hideTooltip()
{
    if (m_panel)
        m_panel->setVisible(false);
}

void GameModeTooltip::initResources()
{
    m_panel = requireChild(m_node, "tooltip_right");
    m_title = requireChild<engine::ui::Text>(m_panel, "text_0");
    m_descriptionTemplate = requireChild<engine::ui::Text>(m_panel, "text_1");
    hideTooltip();
    if (!m_descriptionTemplate)
        return;
    // The template serves only as a source of clones and as their reference position.
    m_descriptionTemplate->setVisible(false);
    // Kept because the template's position belongs to this height, while the panel is resized
    // later.
    m_initialPanelSize = m_panel->getSize();
    m_margin = m_panel->getBoundingBox().size - m_descriptionTemplate->getBoundingBox().size;
}

void GameModeTooltip::setTooltipText(GameMode mode, const std::string& title, const std::string& description)
{
    if (!m_title || !m_descriptionTemplate)
        return;
    m_title->setText(title);
    m_title->setTextColor(UiUtil::convertHexStringToColor4B(
        ResourceManager::GetConstantStringArray("GAME_MODE_COLOR_CODE", toInt(mode))));

    if (!m_descriptions.contains(mode))
        m_descriptions[mode] = makeDescription(description);
    // The texts share one place in the panel, so exactly one may be visible.
    for (const auto& [eachMode, each] : m_descriptions)
        each->GetText()->setVisible(eachMode == mode);

    // Children are placed from the panel's bottom, and the texts hang from its top.
    const engine::Size size = m_descriptions[mode]->GetText()->getBoundingBox().size + m_margin;
    // Has to come before setSize(), as it needs the height that the title was last placed for.
    m_title->setPositionY(m_title->getPositionY() + size.height - m_panel->getSize().height);
    m_panel->setSize(size);
}

std::shared_ptr<UiTextMultiColor> GameModeTooltip::makeDescription(const std::string& description) const
{
    auto* text = static_cast<engine::ui::Text*>(m_descriptionTemplate->clone());
    m_descriptionTemplate->getParent()->addChild(text);
    auto colored = UiTextMultiColor::create(text);
    colored->SetString(description);

    const float panelHeight = text->getBoundingBox().size.height + m_margin.height;
    // With a first height of 100 and a margin of 40, a text 90 high needs a panel of 130, so the
    // clone sits 30 above the template. This is done once, since the panel gets that same height
    // whenever the mode is shown.
    text->setPositionY(text->getPositionY() + panelHeight - m_initialPanelSize.height);
    return colored;
}
