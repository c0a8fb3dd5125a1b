/*
 * Shows, places and hides the tooltips of the attached screen, and brings the default one back.
 * ShowTooltip fills the shared layout of the tooltip's type, sizes and places it, then makes it
 * the single visible one. Hiding clears m_currentKey and then offers the place to the default
 * tooltip. m_serial goes up with each show or hide request, which is how a delayed hide learns
 * that it is out of date.
 */
#include "game/shell/LayerTooltip.h"

#include "game/shell/LayerAnimation.h"
#include "game/shell/UiMenuTooltip.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kBackgroundPadding = 50;
constexpr float kGap = 20; // to the node, and to the sides of the screen
constexpr float kTopClearance = 40;

// Symmetric about the layout's origin, where the background is centred.
Size sizeAround(const std::map<std::string, engine::ui::Text*>& labels)
{
    Size reach;
    for (const auto& [key, label] : labels) {
        const Rect box = label->getBoundingBox();
        // The side that reaches further counts for both: a box from -80 to 30 reaches 80, which
        // makes the background 2 * 80 + 50 = 210 wide.
        reach.width = std::max({reach.width, std::abs(box.minX()), std::abs(box.maxX())});
        reach.height = std::max({reach.height, std::abs(box.minY()), std::abs(box.maxY())});
    }
    return reach * 2 + Size(kBackgroundPadding, kBackgroundPadding);
}

// The middle of a tooltip in the scene: above the node where there is room, else below, and clear of the sides.
Vec2 placeBeside(const engine::Node& node, Size tooltip)
{
    const Size screen = engine::Engine::get().getSceneSize();
    const Vec2 center = node.getWorldPosition();
    const float halfNodeHeight = node.getBoundingBox().size.height / 2;
    const Vec2 half = tooltip.center();

    // In a scene 720 high, a node 60 high centred at 600 with a tooltip 100 high needs 600 + 30 +
    // 20 + 100 + 40 = 790, so the tooltip goes below, to 600 - 100 = 500.
    const bool fitsAbove = center.y + halfNodeHeight + kGap + tooltip.height + kTopClearance <= screen.height;
    const float distance = halfNodeHeight + kGap + half.y;
    const float y = center.y + (fitsAbove ? distance : -distance);
    // In a scene 1280 wide, a tooltip 200 wide keeps its middle between 120 and 1160.
    if (center.x + half.x + kGap > screen.width)
        return {screen.width - kGap - half.x, y};
    return {std::max(center.x, half.x + kGap), y};
}

} // namespace

void LayerTooltip::ShowTooltip(const std::string& nodeName, bool force)
{
    // Counted before the early return, so asking again for the tooltip already up still stops its
    // delayed hide.
    ++m_serial;
    const TooltipPtr tooltip = GetTooltipObjectOnCurrentLayer(nodeName);
    if (!tooltip || (nodeName == m_currentKey && !force))
        return;

    m_currentKey = nodeName;
    const TooltipLayout& layout = layoutOf(tooltip->type);
    if (!layout.background || !fillLabels(*tooltip))
        return;
    // The texts must be in place by now, because the background is sized from the label boxes.
    ResizeAndRelocateTooltip(*tooltip);
    hideLayouts();
    layout.layer->GetRootNode()->setVisible(true);
    layout.layer->Play(tooltip->showAnimation);
}

// Writes just the cells that have a text; other labels of the shared layout stay as they were. A
// text without a label gives false, and ShowTooltip then stops before it moves or shows the
// layout.
bool LayerTooltip::fillLabels(const TooltipObject& tooltip)
{
    const auto& labels = layoutOf(tooltip.type).labels;
    for (const auto& [key, text] : tooltip.texts) {
        const auto label = labels.find(key);
        if (!engine::verify(label != labels.end()))
            return false;
        label->second->setText(text);
    }
    return true;
}

void LayerTooltip::ResizeAndRelocateTooltip(const TooltipObject& tooltip)
{
    const TooltipLayout& layout = layoutOf(tooltip.type);
    // A custom offset skips both the resizing and the test against the screen's edges. Box origin
    // (100, 40), size 200 x 60, anchor (0.5, 1) and offset (0, 10) give (200, 110).
    if (tooltip.offset != Vec2()) {
        const Rect box = tooltip.node->getBoundingBox();
        const Vec2 anchorPoint(box.size.width * tooltip.anchor.x, box.size.height * tooltip.anchor.y);
        layout.layer->setPosition(box.origin + anchorPoint + tooltip.offset);
        return;
    }
    // The new size must be set first, as placeBeside works from it.
    layout.background->setSize(sizeAround(layout.labels));
    layout.layer->setPosition(toLocal(placeBeside(*tooltip.node, layout.background->getSize())));
}

void LayerTooltip::HideTooltip(const std::string& nodeName, float delay)
{
    const int serial = ++m_serial;
    // A delayed hide with serial 5 does nothing if a show has raised m_serial to 6 in the
    // meantime.
    if (delay <= 0)
        HideTooltipObject(serial, nodeName);
    else
        CallFuncAfterDelay([this, serial, nodeName] { HideTooltipObject(serial, nodeName); }, delay);
}

void LayerTooltip::HideAllTooltips()
{
    if (!m_attached)
        return;
    for (const auto& [name, tooltip] : tooltipsOf(m_attachedKey))
        HideTooltip(name);
}

void LayerTooltip::HideTooltipObject(int serial, const std::string& nodeName)
{
    const TooltipPtr tooltip = GetTooltipObjectOnCurrentLayer(nodeName);
    if (serial != m_serial || !tooltip)
        return;
    // Saved before dismiss clears it, as ShowDefaultTooltip chooses the animation by it.
    const std::string previousKey = m_currentKey;
    dismiss(*tooltip);
    ShowDefaultTooltip(false, previousKey);
}

// Doesn't call ShowDefaultTooltip, so the default can be reset or locked without coming straight
// back.
void LayerTooltip::dismiss(const TooltipObject& tooltip)
{
    hideLayouts();
    tooltip.menu->UpdateState(ENUM_MENU_STATE_BIT::Normal);
    m_currentKey.clear();
}

void LayerTooltip::hideLayouts()
{
    for (const TooltipLayout& layout : m_layouts) {
        if (layout.layer)
            layout.layer->GetRootNode()->setVisible(false);
    }
}

// Only records the choice; the tooltip appears after a later hide or on UnlockDefaultTooltip.
void LayerTooltip::SetDefaultTooltip(const LayerBase* screen, const std::string& nodeName)
{
    if (screen == m_defaultScreen && nodeName == m_defaultKey)
        return;
    m_defaultScreen = screen;
    m_defaultKey = nodeName;
    engine::verify(IsNodeExist(screen, nodeName));
}

// With `clear` the default takes over even from a tooltip that is up; without it, it waits until
// none is.
void LayerTooltip::ShowDefaultTooltip(bool clear, const std::string& previousKey)
{
    if (clear)
        m_currentKey.clear();
    if (m_defaultKey.empty() || !m_currentKey.empty() || m_defaultLocked)
        return;
    const TooltipPtr tooltip = GetTooltipObjectOnCurrentLayer(m_defaultKey);
    if (!tooltip)
        return;

    ShowTooltip(m_defaultKey);
    // Replaces the animation ShowTooltip has just started: "fadein" when the default follows
    // another tooltip, its own when it was itself the last one up.
    if (LayerAnimation* layout = layoutOf(tooltip->type).layer)
        layout->Play(previousKey == m_defaultKey ? tooltip->showAnimation : "fadein");
}

void LayerTooltip::ResetDefaultTooltip()
{
    if (const TooltipPtr tooltip = GetTooltipObjectOnCurrentLayer(m_defaultKey)) {
        dismiss(*tooltip);
        m_defaultScreen = nullptr;
        m_defaultKey.clear();
    }
}

void LayerTooltip::LockDefaultTooltip()
{
    if (const TooltipPtr tooltip = GetTooltipObjectOnCurrentLayer(m_defaultKey))
        dismiss(*tooltip);
    // m_defaultKey is kept, so that UnlockDefaultTooltip can bring the tooltip back.
    m_defaultLocked = true;
}

void LayerTooltip::UnlockDefaultTooltip()
{
    m_defaultLocked = false;
    ShowDefaultTooltip(true, {});
}
