#pragma once

#include "game/battle/field/FieldObject.h"

// A marker of the map that nothing collides with. The tutorial shows, hides and walks to it.
class NeutralObject final : public FieldObject, public UnitMaker<NeutralObject> {
public:
    NeutralObject(Record record, CsbPlayer* csb);

    void beginAction() override;
    bool update(float /*dt*/) override { return true; }
};
