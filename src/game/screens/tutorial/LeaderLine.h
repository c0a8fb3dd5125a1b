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

    LeaderLine(engine::Size window, const engine::Sprite& dot, engine::Vec2 start, std::vector<Segment> segments);

    // Draws that much further, but not round a corner.
    void grow(float distance);
    bool isComplete() const { return m_LineSegment == m_Segments.size(); }

private:
    void DrawLine(engine::Vec2 target);

    engine::Ref<engine::Node> m_Stamp;
    std::vector<Segment> m_Segments;
    std::size_t m_LineSegment = 0;
    engine::Vec2 m_LinePos;
};
