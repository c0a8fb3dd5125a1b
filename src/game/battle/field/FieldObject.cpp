/*
 * Gives map objects their common geometry and timing, read from the record and from the
 * collision_rect node. Missing data falls back to a default, so that subclasses need not test for
 * it: no points read as the origin, no timing list as a single entry.
 */
#include "game/battle/field/FieldObject.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/data/InGameObjectInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr float kSquareTolerance = 0.001f;
constexpr float kDefaultTiming = 1.5f;

} // namespace

FieldObject::FieldObject(Record record, CsbPlayer* csb) : CUnitBase(std::move(record), csb) {}

Vec2 FieldObject::recordPoint(int index) const
{
    const std::vector<Vec2>& points = objectInfo->points;
    if (!verify(!points.empty()))
        return {};
    // With two points, index 5 gives the second one. With a single point, index 1 gives the first
    // again, so rotationToSecondPoint() then has no direction to measure.
    return points[std::min<size_t>(index, points.size() - 1)];
}

float FieldObject::rotationToSecondPoint() const
{
    return __UsefulFunction::getRotationFromTwoPoints(recordPoint(0), recordPoint(1));
}

void FieldObject::place(float scale)
{
    // The scale goes to the scene file's node, not to the unit.
    csb->getNode()->setScale(scale);
    setPosition(recordPoint(0));
}

Rect FieldObject::collisionBox() const
{
    return verify(collisionRectNode) ? collisionRectNode->getBoundingBox() : Rect{};
}

float FieldObject::collisionRadius() const
{
    const Size size = collisionBox().size;
    if (std::abs(size.width - size.height) >= kSquareTolerance)
        assertionFailed("the collision_rect is not square");
    return size.width / 2;
}

Rect FieldObject::collisionBoxAtPosition(float scale) const
{
    const Size size = collisionBox().size * scale;
    return {position - Vec2{size.width, size.width} / 2, size};
}

std::vector<float> FieldObject::timings() const
{
    return objectInfo->weaponValues.empty() ? std::vector{kDefaultTiming} : objectInfo->weaponValues;
}
