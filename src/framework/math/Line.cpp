/*
 * Finds where two infinite lines come nearest by solving for one parameter along each; both output
 * points stay untouched when there is no unique answer.
 */
#include "framework/math/Line.h"

#include <cmath>

namespace Math {

bool line::intersect(const line& other, point& onThis, point& onOther) const
{
    constexpr float kStretch = 10;
    constexpr float kNegligible = 2.22e-16f;
    const float3 u = direction.xyz() * kStretch;
    const float3 v = other.direction.xyz() * kStretch;
    // Equals the squared length of u cross v, so it vanishes for parallel lines and has to be
    // tested before the division below.
    const float denominator = u.dot(u) * v.dot(v) - u.dot(v) * u.dot(v);
    if (u.dot(u) < kNegligible || v.dot(v) < kNegligible || std::abs(denominator) < kNegligible)
        return false;

    const float3 gap = start.xyz() - other.start.xyz();
    const float alongThis = (gap.dot(v) * u.dot(v) - gap.dot(u) * v.dot(v)) / denominator;
    const float alongOther = (gap.dot(v) + u.dot(v) * alongThis) / v.dot(v);
    onThis = point(start.xyz() + u * alongThis);
    onOther = point(other.start.xyz() + v * alongOther);
    return true;
}

} // namespace Math
