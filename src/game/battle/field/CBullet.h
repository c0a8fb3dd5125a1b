#pragma once

#include "game/battle/field/FieldObject.h"
#include "game/battle/field/SmoothedTurn.h"

// A shell of an armed enemy. It flies from the muzzle to the second point of the enemy's record and explodes there;
// only the explosion can hit. Then it waits, hidden, to be fired again.
class CBullet final : public FieldObject, public UnitMaker<CBullet> {
public:
    CBullet(Record record, CsbPlayer* csb, CUnitBase* owner);

    // Points a second. A kind that does not exist stops the application.
    static float getSpeedWeight(int kind);
    void setSpeedWeight();
    // Bullets are silent.
    void setSoundEffectPath() {}

    void fire(engine::Vec2 start);
    void setNextTargetPosition(engine::Vec2 point);
    void checkExplosion();
    void explode();
    void appear();
    void disappear();

    void initVariables() override;
    bool update(float dt) override;

private:
    engine::Vec2 recordTarget() const { return recordPoint(1) + targetOffset; }
    void aimAt(engine::Vec2 point);
    void fly(float dt);
    void playOwnersSound(const std::string& path) const;

    CUnitBase* owner;
    SmoothedTurn turn;
    float speed = 0;
    engine::Vec2 targetPoint;
    engine::Vec2 targetOffset;
    engine::Vec2 direction;
    engine::Vec2 lastDirection;
    enDirection fireOctant = enDirection::Invalid; // where the target lay at the start; it changes on passing it
    float explodeTimer = 0;
    std::string fireSoundPath;
    std::string explodeSoundPath;
};
