/*
 * Copies an object's kind and placement into another record, overwriting the single values but
 * appending the lists.
 */
#include "game/data/InGameObjectInfo.h"

namespace {

// By value, since the two may be the same vector.
template <class T>
void append(std::vector<T>& target, std::vector<T> values)
{
    target.insert(target.end(), values.begin(), values.end());
}

} // namespace

void InGameObjectInfo::copyTo(const std::shared_ptr<InGameObjectInfo>& target) const
{
    target->moveType = moveType;
    target->type = type;
    target->resType = resType;
    target->pointCount = pointCount;
    target->rotation = rotation;
    target->btnKey = btnKey;
    target->trigger = trigger;
    target->speedWeight = speedWeight;
    target->width = width;
    target->height = height;
    // A target that already has two points and receives three ends with five, so a plain copy
    // needs an empty target.
    append(target->points, points);
    target->weaponValue = weaponValue;
    append(target->weaponValues, weaponValues);
}
