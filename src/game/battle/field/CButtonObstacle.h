#pragma once

#include "game/battle/field/FieldObject.h"

// A floor button. A touch sets off the units that share its key and announces its trigger, once until it is reset.
class CButtonObstacle final : public FieldObject, public UnitMaker<CButtonObstacle> {
public:
    CButtonObstacle(Record record, CsbPlayer* csb);

    void beginAction() override;
    void resetButton();
    // Always false, as a button is in nobody's way.
    bool checkCollision(engine::Vec2 point) override;

private:
    void didCollided() override;
    void stretchFaces(engine::Size size);
    void announceTrigger() const;
};
