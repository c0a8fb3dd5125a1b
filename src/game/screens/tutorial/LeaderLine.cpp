#include "game/screens/tutorial/LeaderLine.h"

using engine::Vec2;

namespace {

constexpr float kStampsPerPoint = 2;

} // namespace

LeaderLine::LeaderLine(engine::Size window, const engine::Sprite& dot, Vec2 start, std::vector<Segment> segments)
    : Canvas(window), m_Stamp(dot.clone()), m_Segments(std::move(segments)), m_LinePos(start)
{
    setPosition(window.center());
    m_Stamp->setVisible(true);
}

void LeaderLine::grow(float distance)
{
    if (isComplete())
        return;

    const auto [direction, waypoint] = m_Segments[m_LineSegment];
    const Vec2 target = m_LinePos + direction * distance;
    // A move that ends exactly on the waypoint has arrived too; the next would never pass it.
    const bool arrives = (waypoint - target).dot(direction) <= 0;
    DrawLine(arrives ? waypoint : target);
    if (arrives)
        ++m_LineSegment;
}

void LeaderLine::DrawLine(Vec2 target)
{
    const int stamps = static_cast<int>(std::ceil(m_LinePos.distance(target) * kStampsPerPoint));
    for (int stamp = 0; stamp < stamps; ++stamp) {
        m_Stamp->setPosition(m_LinePos.lerp(target, static_cast<float>(stamp) / static_cast<float>(stamps)));
        paint(*m_Stamp);
    }
    m_LinePos = target;
}
