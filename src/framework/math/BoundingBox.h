#pragma once

#include "framework/math/Vectors.h"

namespace Math {

// A box whose sides run along the axes.
struct bbox {
    point minimum;
    point maximum;

    // Corners 0 to 3 go round the face at the lowest z, 4 to 7 round the other; any other index is corner 7.
    point corner_point(int index) const
    {
        switch (index) {
        case 0: return {minimum.x, minimum.y, minimum.z};
        case 1: return {minimum.x, maximum.y, minimum.z};
        case 2: return {maximum.x, maximum.y, minimum.z};
        case 3: return {maximum.x, minimum.y, minimum.z};
        case 4: return {maximum.x, maximum.y, maximum.z};
        case 5: return {minimum.x, maximum.y, maximum.z};
        case 6: return {minimum.x, minimum.y, maximum.z};
        default: return {maximum.x, minimum.y, maximum.z};
        }
    }
};

} // namespace Math
