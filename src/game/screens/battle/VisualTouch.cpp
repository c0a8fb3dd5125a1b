/*
 * Keeps one marker node per touch number and moves it with the finger. Both touch methods go
 * through markerOf, so a hidden overlay or an unknown number makes them do nothing.
 */
#include "game/screens/battle/VisualTouch.h"

#include "game/widgets/ScreenHelpers.h"

VisualTouch::VisualTouch(engine::Node* overlay) : m_overlay(overlay)
{
    // The count so far is the next number to look for, so a gap ends the search.
    while (engine::Node* marker = overlay->findChild(formatText("right_finger_%zu", m_markers.size()))) {
        marker->setVisible(false);
        m_markers.push_back(marker);
    }
}

void VisualTouch::setVisible(bool visible)
{
    m_overlay->setVisible(visible);
}

engine::Node* VisualTouch::markerOf(int id) const
{
    return m_overlay->isVisible() && id >= 0 && id < std::ssize(m_markers) ? m_markers[id] : nullptr;
}

void VisualTouch::setTouchVisible(int id, engine::Vec2 position, bool shown)
{
    if (engine::Node* marker = markerOf(id)) {
        // Visibility is set first because updateTouchPos skips hidden markers.
        marker->setVisible(shown);
        updateTouchPos(id, position);
    }
}

void VisualTouch::updateTouchPos(int id, engine::Vec2 position)
{
    if (engine::Node* marker = markerOf(id); marker && marker->isVisible())
        marker->setPosition(m_overlay->toLocal(position));
}
