#pragma once

#include "game/battle/bosses/BossUnitBase.h"

// Makes every enemy on the field invincible for a moment.
class ShieldingBoss : public BossUnitBase {
public:
    using BossUnitBase::BossUnitBase;

    void initResource() override;
    bool update(float dt) override;
    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

private:
    void castSkill() override;

    CsbPlayer* shieldCsb = nullptr;
    float shieldRemaining = 0;
};
