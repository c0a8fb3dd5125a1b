#pragma once

#include "game/battle/bosses/BoltBoss.h"

#include <set>

// Strikes a random tower with the debuff of its skill type. The debuffs last until the boss dies.
class TowerBoltBoss : public BoltBoss {
public:
    using BoltBoss::BoltBoss;

    void die(bool forced, std::shared_ptr<VexloTower> killer) override;

private:
    Target pickTarget(PlayerUnitVexloDefense& board) const override;
    void strike(const Target& target, PlayerUnitVexloDefense& board) override;

    std::set<std::shared_ptr<VexloTower>> debuffedTowers;
};
