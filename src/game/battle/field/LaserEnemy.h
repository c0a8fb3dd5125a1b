#pragma once

#include "game/battle/field/FieldObject.h"

// An emitter whose beam, between the two points of its record, goes on and off by the record's timing list.
class LaserEnemy final : public FieldObject, public UnitMaker<LaserEnemy> {
public:
    LaserEnemy(Record record, CsbPlayer* csb);

    void initVariables() override;
    void beginAction() override;
    bool update(float dt) override;
    bool checkCollision(engine::Vec2 point) override;
    void setPlayerRadius(float value) override;

private:
    void showBeam(bool on);

    engine::Node* beamNode = nullptr;
    engine::Node* fireNode = nullptr;
    float beamHalfWidth = 0;
    engine::Rect beamRect; // what the beam can touch

    std::vector<float> periods;
    size_t periodIndex = 0;
    float startDelay = 0;
    float periodTimer = 0;
};
