#pragma once

#include "game/battle/bosses/BossUnitBase.h"

// Rises once more, at half size, where it fell. Each cast of its first life adds to the hit points of the second, which
// pays nothing and costs no laps.
class RebornBoss : public BossUnitBase {
public:
    using BossUnitBase::BossUnitBase;

    void setUnit(std::shared_ptr<InGameObjectInfo> record) override;
    using BossUnitBase::setUnit;
    bool update(float dt) override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

private:
    void castSkill() override;
    void checkLapCount() override;
    void fall();
    void revive();
    void perish();

    bool revived = false;
    float reviveRemaining = 0;
    float reviveHpRatio = 0;
};
