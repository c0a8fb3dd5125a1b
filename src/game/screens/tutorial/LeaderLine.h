#pragma once

#include "platform/engine/scene/Canvas.h"

#include <vector>

// The line that joins a highlighted area to its description. It grows frame by frame as one dot is stamped along its
// segments into a canvas that is never cleared. It covers the window, from its parent's origin.
class LeaderLine : public engine::Canvas {
public:
    struct Segment {
        // What a point of speed moves along each axis, so a diagonal is drawn faster.
        engine::Vec2 direction;
        engine::Vec2 waypoint;
    };

    LeaderLine(engine::Size window, const engine::Sprite& dot, engine::Vec2 start,
               const std::vector<Segment>& segments);

    // Draws that much further, but not round a corner.
    void grow(float distance);
    bool isComplete() const { return m_LineSegment == m_LineWaypoints.size(); }

private:
    // Stamps the dot from the drawing position to the target, which it then reaches.
    void DrawLine();

    engine::Ref<engine::Node> m_Stamp;
    // By segment.
    std::vector<engine::Vec2> m_LineDirections;
    std::vector<engine::Vec2> m_LineWaypoints;
    std::size_t m_LineSegment = 0;
    engine::Vec2 m_LinePos;
    engine::Vec2 m_LineTarget;
};
