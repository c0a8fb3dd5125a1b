#pragma once

#include "game/battle/field/CUnitBase.h"
#include "game/battle/field/UnitMaker.h"

#include <vector>

// A unit that stands for an object of the stage map and is shown by its own scene file, whose "collision_rect" gives
// its shape. It holds the placing steps that such objects share.
class FieldObject : public CUnitBase {
public:
    using Record = std::shared_ptr<InGameObjectInfo>;

    FieldObject(Record record, CsbPlayer* csb);

protected:
    // A point that the record lacks reads as its last one.
    engine::Vec2 recordPoint(int index) const;
    float rotationToSecondPoint() const;
    // Puts the unit on the record's first point.
    void place(float scale = 1);

    engine::Rect collisionBox() const;
    // Half the width of the collision box, which has to be square.
    float collisionRadius() const;
    // The collision box around the unit.
    engine::Rect collisionBoxAtPosition(float scale = 1) const;

    // The record's timing list. Maps give none, and then it is a steady beat.
    std::vector<float> timings() const;
};
