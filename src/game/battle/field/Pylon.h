#pragma once

#include "game/battle/field/FieldObject.h"

// A turning point of a pattern's courses. It stays hidden.
class Pylon final : public FieldObject, public UnitMaker<Pylon> {
public:
    Pylon(Record record, CsbPlayer* csb);

    void setRange(float value);
    float getRange() const { return range; }
    bool update(float /*dt*/) override { return true; }

private:
    engine::Node* rangeNode;
    float range = 0;
};
