#pragma once

#include "game/battle/field/FieldObject.h"

// A portal on the first point of its record, with its exit on the second.
class CFixedPortal final : public FieldObject, public UnitMaker<CFixedPortal> {
public:
    CFixedPortal(Record record, CsbPlayer* csb, CsbPlayer* destination);

    void beginAction() override;
    // The point counts only when showing.
    void showPortal(bool show, engine::Vec2 point);
    void setDestinationPosition(engine::Vec2 point);
    engine::Vec2 getDestinationPosition() const;

private:
    CsbPlayer* destination;
};
