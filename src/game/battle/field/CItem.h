#pragma once

#include "game/battle/field/FieldObject.h"

// A pick-up of the map. It announces its kind when it is touched.
class CItem final : public FieldObject, public UnitMaker<CItem> {
public:
    CItem(Record record, CsbPlayer* csb);

    // -1, after an assertion line, for a kind that does not exist.
    static int getResourceType(int kind);

    void beginAction() override;
    bool update(float /*dt*/) override { return true; }

private:
    void didCollided() override;
};
