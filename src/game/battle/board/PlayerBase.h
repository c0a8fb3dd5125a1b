#pragma once

#include "game/battle/field/CUnitBase.h"
#include "game/data/ItemIndex.h"

enum class enPlayerState : int { None = 0, Alive = 1, Hurt = 2, Dead = 3, Gone = 4 };

// The player's unit as the rule, the enemies and the loot see it. Each operation does nothing until a kind of player
// gives it a meaning.
class PlayerBase : public CUnitBase {
public:
    PlayerBase() = default;
    PlayerBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player) : CUnitBase(std::move(record), player) {}

    virtual void hurtByBullet(std::shared_ptr<InGameObjectInfo> /*bullet*/) {}
    virtual void showExpBonusEffect(float /*bonus*/, bool /*show*/) {}
    virtual void enableAutoShield() {}
    virtual void enableAutoShockWave() {}
    virtual void setShieldEffect(float /*seconds*/) {}
    virtual void setInvincible(bool /*invincible*/, float /*seconds*/) {}
    using CUnitBase::setInvincible;
    virtual void updateHp() {}
    virtual void changedMaxHp() {}
    virtual void healPlayer(int /*amount*/) {}
    virtual void calculateDamageByChangedHP() {}
    virtual void calculateAttackSpeedByChangedHP() {}
    virtual void calculateCriticalHitByChangedHP() {}
    virtual void calculateBulletDurationByChangedAttackRange() {}
    virtual void calculateEvasionByChangedHP() {}
    virtual void gotPotion(ItemIndex /*potion*/) {}
    virtual float getCurrentHp() const { return 0; }
    virtual float getMaxHp() const { return 0; }
    virtual void compressSize(float /*ratio*/) {}
    virtual void useParasiticBomb() {}
    virtual void gainSp(int /*amount*/) {}
};
