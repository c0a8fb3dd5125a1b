#pragma once

#include "game/battle/field/FieldObject.h"

// An obstacle of the action map that fills its record's rectangle.
class WallUnit final : public FieldObject, public UnitMaker<WallUnit> {
public:
    WallUnit(Record record, CsbPlayer* csb);

    void setUnit(Record record) override;
    using CUnitBase::setUnit;
    void resizeCollisionRegion();
};
