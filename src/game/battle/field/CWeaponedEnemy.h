#pragma once

#include "game/battle/field/FieldObject.h"
#include "game/battle/field/SmoothedTurn.h"

class CBullet;

// A turret of the map. It owns a bullet for each entry of its record's timing list and fires them in turn along its
// line.
class CWeaponedEnemy final : public FieldObject, public UnitMaker<CWeaponedEnemy> {
public:
    CWeaponedEnemy(Record record, CsbPlayer* csb, EnemyKit* kit, engine::Node* bulletLayer);

    // The record's resource number is its bullet kind; only these kinds have a turret, a bullet and their timing.
    static bool isKnownBulletKind(int kind);

    void initVariables() override;
    void beginAction() override;
    bool update(float dt) override;
    void rotateAccordingToEnemy();

    bool checkCollision(engine::Vec2 point) override;
    void setPlayerRadius(float value) override;
    void setRotation(float degrees) override;
    EnemyKit* getEnemyKit() const override { return enemyKit; }

private:
    void loadWidgets();
    void loadWeapon();
    void initBulletFireDelay();
    void beginShot();
    void releaseShot();

    engine::Node* bulletLayer;
    engine::Node* weaponNode; // the muzzle
    engine::Node* footholdSprite = nullptr;
    SmoothedTurn turn{.angleOffset = 90};
    engine::Vec2 aimPoint;
    engine::Vec2 lastDirection;

    std::vector<std::shared_ptr<CBullet>> bullets;
    std::vector<float> periods; // the wait after each bullet
    size_t shotIndex = 0;
    float startDelay = 0;
    float periodTimer = 0;
    float fireDelay = 0; // from the start of the animation to the shot
    float fireCountdown = 0;
};
