#pragma once

#include "game/battle/bosses/BossUnitBase.h"

// Has no trick but its legs: it is faster at each cast.
class SprintingBoss : public BossUnitBase {
public:
    using BossUnitBase::BossUnitBase;

private:
    static constexpr float kSpeedSharePerPoint = 0.06f;

    void castSkill() override { speedUp(kSpeedSharePerPoint); }
};
