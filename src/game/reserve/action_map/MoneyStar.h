#pragma once

#include "game/reserve/action_map/LightMovingEnemy.h"

// The enemy of the action map that can be killed.
class MoneyStar final : public LightMovingEnemy, public UnitMaker<MoneyStar> {
public:
    using LightMovingEnemy::LightMovingEnemy;
    using UnitMaker<MoneyStar>::createObject;

    void die(bool forced, std::shared_ptr<VexloTower> killer) override;
};
