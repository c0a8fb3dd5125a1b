/*
 * Turns shapes into coloured triangles when they are added and hands the whole list to the
 * renderer at each draw. Outlines are built from drawLine, circles from rings of quads, and filled
 * polygons by cutting off corners. The list is kept between draws, so shapes pile up in the order
 * they were added.
 */
#include "platform/engine/scene/DrawNode.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

Vec2 pointOnCircle(Vec2 center, float radius, int step, int segments)
{
    return center + Vec2::fromAngle(2 * kPi * float(step) / float(segments)) * radius;
}

bool isClockwise(const std::vector<Vec2>& corners)
{
    float area = 0;
    // Sums to twice the signed area, of which only the sign matters: (0, 0), (1, 0), (1, 1) gives
    // 1, counter-clockwise.
    for (std::size_t i = 0; i < corners.size(); ++i)
        area += corners[i].cross(corners[(i + 1) % corners.size()]);
    return area < 0;
}

// Whether the corner b of a counter-clockwise polygon can be cut off along the line from a to c.
bool isEar(Vec2 a, Vec2 b, Vec2 c, const std::vector<Vec2>& corners)
{
    const auto isInside = [&](Vec2 p) {
        // Inside means on or to the left of all three edges. Points equal to a corner of the ear
        // are passed over, or its own corners would block it.
        return p != a && p != b && p != c && (b - a).cross(p - a) >= 0 && (c - b).cross(p - b) >= 0 &&
               (a - c).cross(p - c) >= 0;
    };
    const float turn = (b - a).cross(c - b);
    // A corner on a straight line, or a repeated one, is cut at once, as its triangle has no area.
    return turn == 0 || (turn > 0 && std::none_of(corners.begin(), corners.end(), isInside));
}

} // namespace

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, Rgba color)
{
    for (const Vec2 corner : {a, b, c})
        triangles_.push_back({corner, {}, color});
}

void DrawNode::drawLine(Vec2 from, Vec2 to, float width, Rgba color)
{
    // A line from (0, 0) to (10, 0) of width 2 has a side of (0, 1), so it covers y from -1 to 1.
    const Vec2 along = (to - from).normalized() * (width / 2);
    const Vec2 side{-along.y, along.x};
    addTriangle(from - side, to - side, to + side, color);
    addTriangle(from - side, to + side, from + side, color);
}

void DrawNode::drawSolidRect(const Rect& rect, Rgba color)
{
    const Vec2 topRight{rect.maxX(), rect.maxY()};
    addTriangle(rect.origin, {rect.maxX(), rect.minY()}, topRight, color);
    addTriangle(rect.origin, topRight, {rect.minX(), rect.maxY()}, color);
}

void DrawNode::drawRect(const Rect& rect, float lineWidth, Rgba color)
{
    drawPolygon({rect.origin, {rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}},
                lineWidth, color);
}

void DrawNode::drawSolidCircle(Vec2 center, float radius, Rgba color, int segments)
{
    // A ring whose line is as wide as its radius has no hole: for radius 10 it runs from 5 - 5 to
    // 5 + 5.
    drawCircle(center, radius / 2, radius, color, segments);
}

void DrawNode::drawCircle(Vec2 center, float radius, float lineWidth, Rgba color, int segments)
{
    const float inner = radius - lineWidth / 2;
    const float outer = radius + lineWidth / 2;
    for (int i = 0; i < segments; ++i) {
        const Vec2 start = pointOnCircle(center, inner, i, segments);
        const Vec2 end = pointOnCircle(center, outer, i + 1, segments);
        addTriangle(start, pointOnCircle(center, outer, i, segments), end, color);
        addTriangle(start, end, pointOnCircle(center, inner, i + 1, segments), color);
    }
}

void DrawNode::drawSolidPolygon(std::vector<Vec2> corners, Rgba color)
{
    // isEar takes left turns as convex, so the corners must run counter-clockwise.
    if (isClockwise(corners))
        std::reverse(corners.begin(), corners.end());

    // Cuts ears off until nothing is left. A polygon that crosses itself may run out of ears first.
    for (std::size_t i = 0; corners.size() >= 3 && i < corners.size();) {
        const Vec2 before = corners[(i + corners.size() - 1) % corners.size()];
        const Vec2 after = corners[(i + 1) % corners.size()];
        if (isEar(before, corners[i], after, corners)) {
            addTriangle(before, corners[i], after, color);
            corners.erase(corners.begin() + std::ptrdiff_t(i));
            // A cut changes its neighbours, so a corner passed over before may be an ear now. Each
            // cut removes a corner, so the restarts come to an end.
            i = 0;
        } else {
            ++i;
        }
    }
}

void DrawNode::drawPolygon(const std::vector<Vec2>& corners, float lineWidth, Rgba color)
{
    // The remainder joins the last corner back to the first.
    for (std::size_t i = 0; i < corners.size(); ++i)
        drawLine(corners[i], corners[(i + 1) % corners.size()], lineWidth, color);
}

void DrawNode::draw(Renderer& renderer, const DrawState& state)
{
    renderer.drawTriangles(SpriteFrame::white(), triangles_, state);
}

} // namespace engine
