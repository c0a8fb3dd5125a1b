/*
 * Ties boss numbers to skill families, so that one template makes every concrete boss and a family
 * holds no numbers of its own. Each alias fixes a key and the extra constructor arguments;
 * createBoss compares the record's key with kKey and makes the one that matches. A new boss needs
 * an alias here and a place in the list inside createBoss, or its key yields nothing.
 */
#pragma once

#include "game/battle/bosses/ChargingBoss.h"
#include "game/battle/bosses/HardeningBoss.h"
#include "game/battle/bosses/HealingBoss.h"
#include "game/battle/bosses/RebornBoss.h"
#include "game/battle/bosses/ShieldingBoss.h"
#include "game/battle/bosses/SprintingBoss.h"
#include "game/battle/bosses/TowerBoltBoss.h"
#include "game/battle/bosses/VoidBoss.h"
#include "game/battle/field/UnitMaker.h"

// The boss with the key 1000 + Number: a family of skills, and what the family's constructor asks for.
template <int Number, class Family, auto... Traits>
class NumberedBoss final : public Family, public UnitMaker<NumberedBoss<Number, Family, Traits...>> {
public:
    // Number 7 gives the key 1007. Boss2 and Boss21 share family and bolt type, and differ here by
    // key alone, which also selects their enemy data.
    static constexpr int kKey = 1000 + Number;

    // Traits follow the three common arguments: Boss7 passes Dodge::NormalAttacks to ChargingBoss,
    // while Boss1 has none and passes nothing more.
    NumberedBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit)
        : Family(std::move(record), csb, kit, Traits...)
    {
    }
};

using Boss1 = NumberedBoss<1, SprintingBoss>;
using Boss2 = NumberedBoss<2, TowerBoltBoss, PlayerSubBulletType::Type1>;
using Boss3 = NumberedBoss<3, ChargingBoss, ChargingBoss::Dodge::None>;
using Boss4 = NumberedBoss<4, TowerBoltBoss, PlayerSubBulletType::Type4>;
using Boss5 = NumberedBoss<5, TowerBoltBoss, PlayerSubBulletType::Type3>;
using Boss6 = NumberedBoss<6, HealingBoss, PlayerSubBulletType::Type0>;
using Boss7 = NumberedBoss<7, ChargingBoss, ChargingBoss::Dodge::NormalAttacks>;
using Boss8 = NumberedBoss<8, SprintingBoss>;
using Boss9 = NumberedBoss<9, SprintingBoss>;
using Boss10 = NumberedBoss<10, RebornBoss>;
using Boss11 = NumberedBoss<11, ShieldingBoss>;
using Boss12 = NumberedBoss<12, SprintingBoss>;
using Boss13 = NumberedBoss<13, HardeningBoss, PlayerSubBulletType::Type0>;
using Boss14 = NumberedBoss<14, SprintingBoss>;
using Boss15 = NumberedBoss<15, SprintingBoss>;
using Boss16 = NumberedBoss<16, TowerBoltBoss, PlayerSubBulletType::Type0>;
using Boss17 = NumberedBoss<17, SprintingBoss>;
using Boss18 = NumberedBoss<18, SprintingBoss>;
using Boss19 = NumberedBoss<19, SprintingBoss>;
using Boss20 = NumberedBoss<20, SprintingBoss>;
using Boss21 = NumberedBoss<21, TowerBoltBoss, PlayerSubBulletType::Type1>;
using Boss22 = NumberedBoss<22, SprintingBoss>;
using Boss23 = NumberedBoss<23, ChargingBoss, ChargingBoss::Dodge::Projectiles>;
using Boss24 = NumberedBoss<24, VoidBoss, PlayerSubBulletType::Type4>;
