#pragma once

#include "game/battle/field/FieldObject.h"

// The marker of where the player starts on an action map.
class CStartPoint final : public FieldObject, public UnitMaker<CStartPoint> {
public:
    CStartPoint(Record record, CsbPlayer* csb);

    void beginAction() override;
};
