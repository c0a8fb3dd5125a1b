/*
 * Draws the share of a picture that a percentage allows, as one cut rectangle or as a fan of
 * triangles. Both work in the picture's unit square, with y up, and scale to the sprite's size.
 * draw() applies the flips before either runs.
 */
#include "platform/engine/scene/ProgressSprite.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

// Where a ray from `from`, `turn` radians clockwise of straight up, leaves the unit square.
Vec2 edgePoint(Vec2 from, float turn)
{
    const Vec2 direction{std::sin(turn), std::cos(turn)};
    const auto reach = [](float start, float speed) {
        // The distance to the side the ray heads for; infinity for a parallel pair leaves the
        // choice to the other axis.
        return speed == 0 ? INFINITY : ((speed > 0 ? 1.0f : 0.0f) - start) / speed;
    };
    return from + direction * std::min(reach(from.x, direction.x), reach(from.y, direction.y));
}

} // namespace

void ProgressSprite::setPercent(float percent)
{
    // Written so that NaN also ends as 0.
    percent_ = percent > 0 ? std::min(percent, 100.0f) : 0;
}

void ProgressSprite::draw(Renderer& renderer, const DrawState& state)
{
    if (percent_ == 0 || !getFrame())
        return;
    const DrawState own{mirrored(state.transform), state.tint};
    if (style_ == Style::Bar)
        drawBar(renderer, own);
    else
        drawSweep(renderer, own);
}

void ProgressSprite::drawBar(Renderer& renderer, const DrawState& state) const
{
    const float missing = 1 - percent_ / 100;
    const Size shown{1 - barRate_.x * missing, 1 - barRate_.y * missing};
    // At 25 percent with rate (1, 0) and a central midpoint, the part is 0.25 wide and starts at
    // 0.375, so it grows both ways.
    const Rect part{{midpoint_.x * (1 - shown.width), midpoint_.y * (1 - shown.height)}, shown};
    const Transform toBox{.a = getSize().width, .d = getSize().height};
    renderer.drawFrame(getFrame(), part, toBox.apply(part), state);
}

void ProgressSprite::drawSweep(Renderer& renderer, const DrawState& state) const
{
    // A counter-clockwise sweep is the clockwise one in a mirror.
    const auto oriented = [this](Vec2 uv) { return counterClockwise_ ? Vec2{1 - uv.x, uv.y} : uv; };
    const auto vertexAt = [&](Vec2 point) {
        const Vec2 uv = oriented(point);
        return Vertex{{uv.x * getSize().width, uv.y * getSize().height}, uv};
    };
    // The fan is built clockwise about the mirrored hub, and vertexAt() mirrors each point back.
    const Vec2 hub = oriented(midpoint_);
    const float sweep = 2 * kPi * percent_ / 100;

    Vec2 last{hub.x, 1};
    const auto fanTo = [&](Vec2 next) {
        const Vertex triangle[] = {vertexAt(hub), vertexAt(last), vertexAt(next)};
        renderer.drawTriangles(getFrame(), triangle, state, getSize().width / getFrame().getSize().width);
        last = next;
    };
    for (const Vec2 corner : {Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}, Vec2{0, 1}}) {
        // With x first, atan2 measures clockwise from straight up. At 40 percent about the centre
        // the sweep is 144 degrees: it passes the corners at 45 and 135, then ends on the bottom
        // edge.
        const float turn = std::atan2(corner.x - hub.x, corner.y - hub.y);
        if ((turn < 0 ? turn + 2 * kPi : turn) < sweep)
            fanTo(corner);
    }
    fanTo(edgePoint(hub, sweep));
}

} // namespace engine
