/*
 * Fills a tooltip panel with a title and a coloured description and fits the panel to the text.
 * The margin measured at construction is added to each later text size.
 */
#include "game/widgets/ExtraModeTooltip.h"

#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

ExtraModeTooltip::ExtraModeTooltip(engine::Node* node) : m_node(node)
{
    initResources();
}

std::shared_ptr<ExtraModeTooltip> ExtraModeTooltip::create(engine::Node* node)
{
    return std::make_shared<ExtraModeTooltip>(node);
}

void ExtraModeTooltip::showTooltip()
{
    if (m_panel)
        m_panel->setVisible(true);
}

void ExtraModeTooltip::hideTooltip()
{
    if (m_panel)
        m_panel->setVisible(false);
}

void ExtraModeTooltip::initResources()
{
    m_panel = requireChild(m_node, "tooltip_left");
    m_title = requireChild<engine::ui::Text>(m_panel, "text_0");
    auto* description = requireChild<engine::ui::Text>(m_panel, "text_1");
    hideTooltip();
    // m_description then stays null, which turns setTooltipText() into a no-op.
    if (!m_title || !description)
        return;
    m_description = UiTextMultiColor::create(description);
    // A 200x50 text in a 240x110 panel leaves a margin of 40x60, so a 200x80 text later gives a
    // 240x140 panel.
    m_margin = m_panel->getBoundingBox().size - description->getBoundingBox().size;
}

void ExtraModeTooltip::setTooltipText(const std::string& title, const std::string& description)
{
    if (!m_description)
        return;
    m_title->setText(title);
    m_description->SetString(description);

    engine::ui::Text* text = m_description->GetText();
    const engine::Size size = text->getBoundingBox().size + m_margin;
    // Children are placed from the panel's bottom, and these two hang from its top.
    const float growth = size.height - m_panel->getSize().height;
    // The growth was taken from the old height, so it has to be computed before this call. It is
    // negative for a shorter text.
    m_panel->setSize(size);
    m_title->setPositionY(m_title->getPositionY() + growth);
    text->setPositionY(text->getPositionY() + growth);
}
