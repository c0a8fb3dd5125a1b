#include "platform/engine/scene/ShatterSprite.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kCellsPerSide = 14;
// Fragments leave one after another over this share of the time, and each then flies for the rest.
constexpr float kStaggerShare = 0.3f;

// A fixed number from 0 to 1 for each fragment and purpose, so that no fragment needs state.
float scatter(int fragment, int purpose)
{
    std::uint32_t hash = std::uint32_t(fragment * 8 + purpose + 1) * 2654435761u;
    hash = (hash ^ hash >> 15) * 2246822519u;
    return float(hash >> 16) / 65535;
}

// Moves a triangle that lies where it belongs in the picture to where it is at `progress`.
void fling(std::span<Vertex> triangle, int fragment, Size picture, float progress)
{
    const float flight =
        std::clamp((progress - scatter(fragment, 0) * kStaggerShare) / (1 - kStaggerShare), 0.0f, 1.0f);
    const float travelled = 1 - std::pow(1 - flight, 3.0f);
    const Vec2 home = (triangle[0].position + triangle[1].position + triangle[2].position) / 3;
    const Vec2 drift = Vec2::fromAngle(2 * kPi * scatter(fragment, 1)) * (picture.width * 0.25f);
    const Vec2 burst = (home - picture.center()) * (0.6f + 1.6f * scatter(fragment, 2)) + drift;
    const Vec2 place = home + burst * travelled - Vec2{0, picture.height * flight * flight * 0.6f};
    const Vec2 axis = Vec2::fromAngle((scatter(fragment, 3) - 0.5f) * 4 * kPi * travelled) * (1 - flight * 0.7f);
    const Transform move{axis.x, axis.y, -axis.y, axis.x, place.x, place.y};
    for (Vertex& vertex : triangle) {
        vertex.position = move.apply(vertex.position - home);
        vertex.color.a = std::uint8_t(255 * (1 - flight));
    }
}

} // namespace

void ShatterSprite::draw(Renderer& renderer, const DrawState& state)
{
    const Size size = getSize();
    const int opacity = getParent() ? getParent()->getDisplayedTint().a : 255;
    const DrawState own{mirrored(state.transform), {state.tint.rgb(), opacity}};
    const auto corner = [size](int column, int row) {
        const Vec2 uv = Vec2(float(column), float(row)) / kCellsPerSide;
        return Vertex{{uv.x * size.width, uv.y * size.height}, uv};
    };
    for (int cell = 0; cell < kCellsPerSide * kCellsPerSide; ++cell) {
        const int x = cell % kCellsPerSide;
        const int y = cell / kCellsPerSide;
        Vertex halves[] = {corner(x, y), corner(x + 1, y),     corner(x + 1, y + 1),
                           corner(x, y), corner(x + 1, y + 1), corner(x, y + 1)};
        fling(std::span(halves).first(3), 2 * cell, size, progress_);
        fling(std::span(halves).last(3), 2 * cell + 1, size, progress_);
        renderer.drawTriangles(getFrame(), halves, own);
    }
}

} // namespace engine
