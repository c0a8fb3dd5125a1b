/*
 * Follows one finger on a node and shows or hides its tooltip through the owning layer. The first
 * touch that lands on the available node is recorded by its id, and other fingers are ignored
 * until that record is cleared. Instances share m_OccupiedMenuTag, which names the last one
 * pressed and so decides which of them may hide the tooltip.
 */
#include "game/shell/UiMenuTooltip.h"

#include "game/shell/LayerTooltip.h"

namespace {

using State = ENUM_MENU_STATE_BIT;

constexpr float kLingerSeconds = 1.0f;

engine::Rect boxInWorld(const engine::Node& node)
{
    engine::Rect box = node.getBoundingBox();
    // The bounding box is in the parent's space; only its origin is converted, the size is kept.
    if (node.getParent())
        box.origin = node.getParent()->toWorld(box.origin);
    return box;
}

} // namespace

void UiMenuTooltip::Init(engine::Node* node, engine::Node* space, LayerTooltip* owner, const std::string& name)
{
    m_node = node;
    m_space = space;
    m_owner = owner;
    m_name = name;
}

void UiMenuTooltip::SetListview(engine::Node* listView)
{
    m_listViewRect = boxInWorld(*listView);
}

void UiMenuTooltip::UpdateState(State state)
{
    m_state = state;
    // Also when the owner ends the press: a touch that stayed recorded would refuse every later one.
    if (state == State::Normal)
        m_touchId.reset();
}

bool UiMenuTooltip::isAvailable() const
{
    return !m_locked && (m_ignoreNodeVisible || m_node->isVisible());
}

void UiMenuTooltip::ProcTouchBegan(engine::Vec2 location, int touchId)
{
    const engine::Vec2 world = m_space->toWorld(location);
    // Without a recorded touch a move is tried as a press as well, so a finger sliding onto the
    // node shows the tooltip.
    if (!m_touchId)
        tryPress(world, touchId);
    else if (touchId == m_touchId && m_state == State::Disabled)
        m_touchId.reset();
    else if (touchId == m_touchId && m_state == State::Pressed)
        followPress(world);
}

void UiMenuTooltip::tryPress(engine::Vec2 world, int touchId)
{
    if (m_state != State::Normal || !isAvailable() || !boxInWorld(*m_node).contains(world))
        return;
    if (m_listViewRect && !m_listViewRect->contains(world))
        return;

    m_touchId = touchId;
    m_state = State::Pressed;
    m_owner->ShowTooltip(m_name);
    m_OccupiedMenuTag = m_name;
}

void UiMenuTooltip::followPress(engine::Vec2 world)
{
    // Another node has taken the press since, so this one lets go and leaves the tooltip to it.
    // Without a list, moving off the node changes nothing.
    if (m_OccupiedMenuTag != m_name) {
        UpdateState(State::Normal);
    } else if (!isAvailable()) {
        m_owner->HideTooltip(m_name, kLingerSeconds);
        UpdateState(State::Normal);
    } else if (m_listViewRect && m_listViewRect->contains(world)) {
        // The list may have scrolled, and the tooltip follows its node.
        m_owner->ShowTooltip(m_name, true);
    } else if (m_listViewRect) {
        m_owner->HideTooltip(m_name);
        UpdateState(State::Normal);
    }
}

void UiMenuTooltip::ProcTouchEnded(engine::Vec2 /*location*/, int touchId)
{
    if (touchId != m_touchId || m_state != State::Pressed)
        return;
    UpdateState(State::Normal);
    if (m_OccupiedMenuTag == m_name)
        m_owner->HideTooltip(m_name, kLingerSeconds);
}
