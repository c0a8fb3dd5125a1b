#pragma once

#include "game/battle/bosses/BoltBoss.h"

// Heals a wounded enemy fully. With none at hand it heals itself, once.
class HealingBoss : public BoltBoss {
public:
    using BoltBoss::BoltBoss;

    void setUnit(std::shared_ptr<InGameObjectInfo> record) override;
    using BoltBoss::setUnit;

private:
    void castSkill() override;
    Target pickTarget(PlayerUnitVexloDefense& board) const override;
    void strike(const Target& target, PlayerUnitVexloDefense& board) override;

    int selfHealsLeft = 0;
};
