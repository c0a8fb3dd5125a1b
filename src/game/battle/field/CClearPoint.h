#pragma once

#include "game/battle/field/FieldObject.h"

// The goal of a map. It announces the first touch.
class CClearPoint final : public FieldObject, public UnitMaker<CClearPoint> {
public:
    CClearPoint(Record record, CsbPlayer* csb);

    void beginAction() override;

private:
    void didCollided() override;
};
