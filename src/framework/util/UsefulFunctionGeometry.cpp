#include "framework/util/UsefulFunction.h"

#include "platform/engine/scene/Geometry.h"

#include <map>
#include <numbers>

using engine::Vec2;

namespace {

struct Turn {
    float sine;
    float cosine;
};

Turn computeTurn(float degrees)
{
    const auto radians = static_cast<float>(degrees * std::numbers::pi / 180.0);
    return {std::sin(radians), std::cos(radians)};
}

std::map<float, Turn>& tabulatedTurns()
{
    static std::map<float, Turn> turns;
    return turns;
}

} // namespace

void __UsefulFunction::precalculateRadians()
{
    constexpr int kFullTurn = 360;
    constexpr int kStep = 15;
    for (int degrees = -kFullTurn; degrees <= kFullTurn; degrees += kStep)
        tabulatedTurns()[static_cast<float>(degrees)] = computeTurn(static_cast<float>(degrees));
}

Vec2 __UsefulFunction::rotateVector(const Vec2& vector, float degrees)
{
    const auto tabulated = tabulatedTurns().find(-degrees);
    const auto [sine, cosine] = tabulated != tabulatedTurns().end() ? tabulated->second : computeTurn(-degrees);
    return {vector.x * cosine - vector.y * sine, vector.x * sine + vector.y * cosine};
}

float __UsefulFunction::getRotationFromTwoPoints(const Vec2& from, const Vec2& to)
{
    return std::atan2(from.y - to.y, to.x - from.x) * 180.0f / std::numbers::pi_v<float>;
}

float __UsefulFunction::getDistanceFromLinetoPoint(const Vec2& a, const Vec2& b, const Vec2& point)
{
    const Vec2 direction = b - a;
    if (direction == Vec2{})
        return point.distance(a);
    return std::abs((point - a).cross(direction)) / std::hypot(direction.x, direction.y);
}

// Of the two places where the circle around b meets the line, the one towards a is always the nearer to a.
Vec2 __UsefulFunction::getPointOnLineByDistance(const Vec2& a, const Vec2& b, float distance)
{
    return a == b ? a : b + (a - b).normalized() * std::abs(distance);
}
