/*
 * Tells which quarter around the centre holds a point; points on a dividing line count as right or
 * upper.
 */
#include "game/battle/stage/TmxInfo.h"

int TmxInfo::quadrantOf(engine::Vec2 point) const
{
    const bool right = point.x >= center.x;
    if (point.y >= center.y)
        return right ? 0 : 1;
    return right ? 3 : 2;
}
