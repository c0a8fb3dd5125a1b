#pragma once

#include "game/battle/bosses/BossUnitBase.h"

// Gathers speed at the rate of its first skill value. Some also teach the path enemies to dodge, by their second.
class ChargingBoss : public BossUnitBase {
public:
    enum class Dodge { None, NormalAttacks, Projectiles };

    ChargingBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit, Dodge taught)
        : BossUnitBase(std::move(record), csb, kit), taught(taught)
    {
    }

private:
    void castSkill() override;

    Dodge taught;
};
