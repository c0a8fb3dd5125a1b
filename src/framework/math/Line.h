#pragma once

#include "framework/math/Vectors.h"

namespace Math {

// An infinite line.
struct line {
    point start;
    vector direction;

    // The points at which the two lines come closest. False when they are parallel or one has no direction.
    bool intersect(const line& other, point& onThis, point& onOther) const;
};

} // namespace Math
