/*
 * Finds the panels once, at construction, and keeps them by mode with their text and margin.
 * Setting a text resizes its panel without showing it. A panel that is missing or has no text
 * stays out of the map, so later calls for its mode end at the check.
 */
#include "game/widgets/MiniTooltip.h"

#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

MiniTooltip::MiniTooltip(engine::Node* node) : m_node(node)
{
    initResources();
}

std::shared_ptr<MiniTooltip> MiniTooltip::create(engine::Node* node)
{
    return std::make_shared<MiniTooltip>(node);
}

void MiniTooltip::initResources()
{
    constexpr std::pair<ViewMode, const char*> kPanelNames[] = {
        {ViewMode::Left, "tooltip_left"}, {ViewMode::Right, "tooltip_right"}, {ViewMode::Mid, "tooltip_mid"}};

    for (const auto& [mode, name] : kPanelNames) {
        engine::Node* panel = requireChild(m_node, name);
        auto* text = requireChild<engine::ui::Text>(panel, "text");
        if (!text)
            continue;
        panel->setVisible(false);
        // The margin comes from the scene's own sizes: a panel of 200 by 60 with a text of 180 by
        // 40 gives 20 by 20, so a later text of 100 by 40 makes the panel 120 by 60.
        m_panels[mode] = {panel, UiTextMultiColor::create(text),
                          panel->getBoundingBox().size - text->getBoundingBox().size};
    }
}

void MiniTooltip::setTooltipText(ViewMode mode, const std::string& text)
{
    if (!engine::verify(m_panels.contains(mode)))
        return;
    const TooltipUi& ui = m_panels[mode];
    ui.text->SetString(text);
    ui.panel->setSize(ui.text->GetText()->getBoundingBox().size + ui.margin);
}

void MiniTooltip::showTooltip(ViewMode mode)
{
    // Hides by the old m_currentMode, so it must run before the new mode is stored.
    hideTooltip();
    m_currentMode = mode;
    setPanelVisible(mode, true);
}

void MiniTooltip::hideTooltip()
{
    setPanelVisible(m_currentMode, false);
}

void MiniTooltip::setPanelVisible(ViewMode mode, bool visible)
{
    if (engine::verify(m_panels.contains(mode)))
        m_panels[mode].panel->setVisible(visible);
}
