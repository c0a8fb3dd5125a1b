#pragma once

#include "game/battle/field/FieldObject.h"
#include "game/battle/field/SmoothedTurn.h"

// An enemy of the map that walks the points of its record, and starts over from the first after the last.
class CMovingEnemy final : public FieldObject, public UnitMaker<CMovingEnemy> {
public:
    CMovingEnemy(Record record, CsbPlayer* csb);

    void initVariables() override;
    void beginAction() override;
    bool update(float dt) override;
    bool checkCollision(engine::Vec2 point) override;
    void setDefaultSpeedWeight();
    void setNextTargetPosition();

private:
    SmoothedTurn turn{.angleOffset = 90};
    float speedWeight = 1;
    float appearDelay = 0;
    size_t pathIndex = 0;
    engine::Vec2 targetPoint;
    engine::Vec2 direction;
    engine::Vec2 lastDirection;
    enDirection targetOctant = enDirection::Invalid; // where the target lay at the start; it changes on passing it
};
