#pragma once

#include "game/battle/field/FieldObject.h"

// A springboard on the first point of its record, facing its landing mark on the second.
class CJumpingPoint final : public FieldObject, public UnitMaker<CJumpingPoint> {
public:
    CJumpingPoint(Record record, CsbPlayer* csb, CsbPlayer* landing);

    bool update(float /*dt*/) override { return true; }

private:
    void didCollided() override;
};
