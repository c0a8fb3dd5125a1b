#pragma once

#include "game/battle/bosses/BoltBoss.h"

// Grows harder to hit with each cast, and takes the SP reward off a random enemy; alone, off itself.
class VoidBoss : public BoltBoss {
public:
    using BoltBoss::BoltBoss;

private:
    void castSkill() override;
    Target pickTarget(PlayerUnitVexloDefense& board) const override;
    void strike(const Target& target, PlayerUnitVexloDefense& board) override;
};
