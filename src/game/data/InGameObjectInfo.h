#pragma once

#include "game/data/ObjectType.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class CUnitBase;
struct EnemyDetail;

// How a centre cannon fires.
struct CenterObjectInfo {
    int bulletType = 0;
    int fireType = 0;
    int bulletCapacity = 0;
    int bulletPerFire = 0;
    float bulletSpeed = 0;
    float firePeriod = 0;
    float rotationPerFire = 0;
};

// One object on the stage, shared by the stage map, the unit that shows it and the rules.
struct InGameObjectInfo {
    // Copies the kind and the placement, adding to the target's points and weapon values. The target keeps its own
    // keys, visibility, wall and shared records.
    void copyTo(const std::shared_ptr<InGameObjectInfo>& target) const;

    MoveType moveType = MoveType::Fixed;
    enObjectType type = enObjectType::None;
    // The number in the name of the scene file, for an Unnamed object and for the other kinds.
    int unnamedIndex = -1;
    int resType = 0;
    // An enemy's or boss's key in the enemy table.
    int key = 0;
    int pointCount = 0;
    float rotation = 0;
    // A touched button sets off the objects that share its key, and announces its trigger if it has one.
    int btnKey = -1;
    std::string trigger;
    bool visible = true;
    float speedWeight = 1.0f;
    float width = 0;
    float height = 0;
    bool muteSfx = false;
    // The object's position, or its path. A wall has its rectangle instead.
    std::vector<engine::Vec2> points;
    engine::Rect wallRect;
    // When an armed enemy fires: its delay and its timings.
    int weaponValue = 0;
    std::vector<float> weaponValues;

    std::shared_ptr<CenterObjectInfo> centerObjectInfo;
    std::shared_ptr<EnemyDetail> enemyDetail;
    // The unit holds this record too, so whoever ends the battle must reset this pointer.
    std::shared_ptr<CUnitBase> unit;
};
