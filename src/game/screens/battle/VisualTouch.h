#pragma once

#include "platform/engine/scene/Geometry.h"

#include <vector>

namespace engine {
class Node;
}

// Draws a marker under each finger on the battle screen, for recordings. The developer overlay switches it on.
// Touch n has the marker "right_finger_n"; a touch without one is ignored.
class VisualTouch {
public:
    explicit VisualTouch(engine::Node* overlay);

    void setVisible(bool visible);
    // The position is in the scene's space.
    void setTouchVisible(int id, engine::Vec2 position, bool shown);
    void updateTouchPos(int id, engine::Vec2 position);

private:
    // Null while the overlay is hidden.
    engine::Node* markerOf(int id) const;

    engine::Node* m_overlay;
    std::vector<engine::Node*> m_markers;
};
