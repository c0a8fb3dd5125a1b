/*
 * Stamps one sprite along a chain of segments, a little further on each call: grow moves the pen
 * towards the current waypoint, stops it there and picks the next segment, and DrawLine fills the
 * stretch just crossed.
 */
#include "game/screens/tutorial/LeaderLine.h"

using engine::Vec2;

namespace {

constexpr float kStampsPerPoint = 2;

} // namespace

LeaderLine::LeaderLine(engine::Size window, const engine::Sprite& dot, Vec2 start, const std::vector<Segment>& segments)
    : Canvas(window), m_Stamp(dot.clone()), m_LinePos(start)
{
    for (const auto& [direction, waypoint] : segments) {
        m_LineDirections.push_back(direction);
        m_LineWaypoints.push_back(waypoint);
    }
    setPosition(window.center());
    m_Stamp->setVisible(true);
}

void LeaderLine::grow(float distance)
{
    if (isComplete())
        return;

    const Vec2 direction = m_LineDirections[m_LineSegment];
    const Vec2 waypoint = m_LineWaypoints[m_LineSegment];
    m_LineTarget = m_LinePos + direction * distance;
    // A move that ends exactly on the waypoint has arrived too; the next would never pass it.
    const bool arrives = (waypoint - m_LineTarget).dot(direction) <= 0;
    if (arrives)
        m_LineTarget = waypoint;
    DrawLine();
    if (arrives)
        ++m_LineSegment;
}

void LeaderLine::DrawLine()
{
    // A move from (100, 100) to (110, 110) is about 14.1 points long and takes 29 stamps; a
    // zero-length one takes none, so the loop does not divide by zero.
    const int stamps = static_cast<int>(std::ceil(m_LinePos.distance(m_LineTarget) * kStampsPerPoint));
    for (int stamp = 0; stamp < stamps; ++stamp) {
        m_Stamp->setPosition(m_LinePos.lerp(m_LineTarget, static_cast<float>(stamp) / static_cast<float>(stamps)));
        paint(*m_Stamp);
    }
    m_LinePos = m_LineTarget;
}
