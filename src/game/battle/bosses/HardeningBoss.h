#pragma once

#include "game/battle/bosses/BoltBoss.h"

// Strengthens the shield or the armour of a random enemy; alone, its own.
class HardeningBoss : public BoltBoss {
public:
    using BoltBoss::BoltBoss;

private:
    void castSkill() override;
    Target pickTarget(PlayerUnitVexloDefense& board) const override;
    void strike(const Target& target, PlayerUnitVexloDefense& board) override;
};
