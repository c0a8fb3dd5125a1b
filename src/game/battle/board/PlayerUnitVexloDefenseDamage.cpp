/*
 * Turns one hit of a tower, a master weapon or a rune projectile into damage on an enemy. Each
 * path tests evasion, works out the damage, deals it to the unit and asks board::killIfSpent
 * whether the enemy is finished. Tower and master hits then leave lasting marks on a survivor,
 * such as less armour or a higher criticalMark, which later hits of both kinds read. The effect
 * comes last, at the position read before the damage was dealt.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/DoubleShots.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr int kHitFxScatter = 15;
constexpr float kHitFlashSeconds = 0.05f;
constexpr float kMasterDamageOnStrongEnemies = 0.1f;
constexpr int kSpDropPool = 1;

// How a master weapon's hit looks, sounds and pays.
struct MasterHitTraits {
    DamageType effect;
    const char* sound;
    float spPerPercent; // of the target's hit points that the hit took
};

// Indexed by the integer value of MasterWeaponType, so the rows must keep the order of that enum.
constexpr MasterHitTraits kMasterHits[kMasterWeaponCount] = {
    {DamageType::LargeExplosion, "master_weapon_bomb_0.mp3", 0.7f},
    {DamageType::MediumExplosion, "master_weapon_bomb_1.mp3", 0.8f},
    {DamageType::SmallExplosion, "master_weapon_bomb_2.mp3", 0.9f},
    {DamageType::SmallExplosion, "master_weapon_bomb_2.mp3", 1},
};

struct Hit {
    float damage = 0;
    bool critical = false;
};

// An evasion of zero or less answers without using up a draw.
bool evades(float evasion)
{
    return evasion > 0 && board::draw() <= evasion;
}

// The factor of a tower's hit: 1, its critical factor, or twice that.
Hit rollCritical(const VexloTower& tower, float chance, float doubleChance)
{
    // The second draw happens only after a critical, so doubleChance is a share of the criticals
    // and not of all hits. With a critical factor of 3 the result is 1, 3 or 6.
    if (board::draw() >= chance)
        return {1, false};
    const bool doubled = doubleChance > 0 && board::draw() < doubleChance;
    return {tower.criticalDamageFactor * (doubled ? 2.0f : 1.0f), true};
}

// A shield counts hits, not damage.
Hit strikeShield(const VexloTower& tower, const EnemyDetail& enemy)
{
    // The bare factor is the damage here: the tower's damage stat and the enemy's armour play no
    // part.
    return rollCritical(tower, tower.stat->criticalChanceHp1 + enemy.criticalMark, tower.stat->doubleCriticalChanceHp1);
}

// Also wears the enemy's armour down.
Hit strikeHitPoints(const VexloTower& tower, EnemyDetail& enemy)
{
    const CharacterStat& stat = *tower.stat;
    Hit hit = rollCritical(tower, stat.criticalChanceHp0 + enemy.criticalMark, stat.doubleCriticalChanceHp0);
    // hit.damage goes in as the factor and comes out as hit points. Damage 50, scale 1.2 and
    // factor 2 give 120; armour 40 with penetration 0.25 takes off 30, which leaves 90. Armour can
    // never push a hit below 1.
    hit.damage =
        std::max(stat.damage * tower.damageScale * hit.damage - enemy.armor * (1 - stat.armorPenetration), 1.0f);
    // Worn down after the damage is worked out, so this hit still met the old armour. The change
    // is added, so a negative armorChangePerHit lowers it, and armour stops at zero.
    if (enemy.armor > 0)
        enemy.armor = std::max(enemy.armor + stat.armorChangePerHit, 0.0f);
    return hit;
}

float damageBonusAgainst(EnemyType type, const CharacterStat& stat)
{
    switch (type) {
    case EnemyType::Normal: return stat.damageBonusEnemyType0;
    case EnemyType::Elite: return stat.damageBonusEnemyType1;
    case EnemyType::Boss: return stat.damageBonusEnemyType2;
    }
    return 0;
}

// Healing wins over critical, and critical over the kind of hit points.
DamageType effectOf(const Hit& hit, bool heals, EnemyHpType hpType)
{
    if (heals)
        return DamageType::Heal;
    if (hit.critical)
        return DamageType::Critical;
    return hpType == EnemyHpType::Shield ? DamageType::Shield : DamageType::Normal;
}

engine::Vec2 scatter()
{
    const int x = CEnv::getRandomNumber(-kHitFxScatter, kHitFxScatter);
    const int y = CEnv::getRandomNumber(-kHitFxScatter, kHitFxScatter);
    return {static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

void PlayerUnitVexloDefense::procTowerDamage(const TowerPtr& tower, const EnemyPtr& target, bool doubleShot)
{
    if (!target)
        return board::warnOperator("CRASH 4");
    if (!board::isHitable(*target))
        return;
    EnemyDetail& enemy = *target->enemyDetail;
    // A double shot must get past both evasions, an ordinary tower hit only past the first.
    if (evades(enemy.evasion) || (doubleShot && evades(enemy.projectileEvasion)))
        return;

    const CharacterStat& stat = *tower->stat;
    const Hit hit = enemy.hpType == EnemyHpType::Shield ? strikeShield(*tower, enemy) : strikeHitPoints(*tower, enemy);
    // The bonus scales the hit, and extraDamage is added unscaled: 90 with a bonus of 0.2 and 5
    // extra makes 113.
    const float damage = hit.damage * (1 + damageBonusAgainst(board::typeOf(*target), stat)) + stat.extraDamage;
    // A hit that is itself a double shot rolls for no further one, so shots cannot chain.
    if (!doubleShot && board::draw() < stat.doubleShotChance)
        doubleShotBullets->send(tower, target);

    const bool heals = tower->healerTime > 0;
    const engine::Vec2 place = target->unit->getPosition();
    // While healerTime runs, the same amount is given to the enemy as negative damage.
    target->unit->dealDamage(heals ? -damage : damage);
    if (!board::killIfSpent(*target, tower)) {
        if (hit.critical && isCriticalDamageFxEnabled())
            layerInGame->showCriticalDamageFx(target->unit);
        // Adds up over hits and raises the critical chance of every later tower or master hit on
        // this enemy.
        enemy.criticalMark += stat.criticalVulnerabilityPerHit;
    }
    showDamageEffect(target, effectOf(hit, heals, enemy.hpType), place + scatter());
}

void PlayerUnitVexloDefense::procMasterTowerDamage(MasterWeaponType weapon, const EnemyPtr& target, bool showEffect)
{
    if (!target || !board::isHitable(*target) || evades(target->enemyDetail->projectileEvasion))
        return;
    EnemyDetail& enemy = *target->enemyDetail;
    const MasterWeaponInfo& info = characterDetail->masterWeapons[weapon];

    const bool critical = board::draw() < info.criticalChance + enemy.criticalMark;
    // info.damage is a share of the enemy's full hit points, not an absolute amount.
    float damage = enemy.maxHp * info.damage;
    if (critical)
        damage *= info.criticalMultiplier;
    // Elites and bosses take a tenth, while extraDamage is added afterwards in full. With 1000
    // maximum hit points, a share of 0.05 and a critical multiplier of 2, a boss takes 10 plus the
    // extra.
    if (board::typeOf(*target) != EnemyType::Normal)
        damage *= kMasterDamageOnStrongEnemies;
    damage = std::max(damage + info.extraDamage, 1.0f);
    // Must be read before dealDamage, since it needs the hit points still left. The cap at
    // info.damage keeps criticals and extra damage from earning more SP: a hit for 0.105 of the
    // maximum with a share of 0.05 counts as 0.05.
    const float shareTaken = std::min(std::min(enemy.hp, damage) / enemy.maxHp, info.damage);

    const engine::Vec2 place = target->unit->getPosition();
    target->unit->dealDamage(damage);
    if (!board::killIfSpent(*target)) {
        if (critical && isCriticalDamageFxEnabled())
            layerInGame->showCriticalDamageFx(target->unit);
        // Takes a share of what is left, so 0.25 brings armour 40 to 30 and then to 22.5.
        enemy.armor *= 1 - info.armorReduction;
        if (info.slow != 0)
            target->unit->setUnitMoveSpeedWeight(1 - info.slow);
        enemy.criticalMark += info.criticalVulnerabilityPerHit;
    }

    // The damage stands by now; this guards the table lookup, and a weapon outside it gets no
    // effect, sound or SP.
    if (!engine::verify(toInt(weapon) >= 0 && toInt(weapon) < kMasterWeaponCount))
        return;
    const MasterHitTraits& traits = kMasterHits[toInt(weapon)];
    if (showEffect) {
        showDamageEffect(target, traits.effect, place);
        playSound(traits.sound);
    }
    // A share of 0.05 is 5 percent, which at 0.7 per percent earns 3.5 SP.
    payForMasterHit(shareTaken * 100 * traits.spPerPercent, target, showEffect);
}

void PlayerUnitVexloDefense::payForMasterHit(float earnedSp, const EnemyPtr& target, bool showEffect)
{
    // Fractions are carried from hit to hit: 0.4 pending plus 3.5 pays 3 and keeps 0.9.
    pendingMasterSp += earnedSp;
    if (inGameInfo->eventRule != GameRule::EventMasterTower || pendingMasterSp < 1)
        return;
    const int whole = static_cast<int>(pendingMasterSp);
    pendingMasterSp -= static_cast<float>(whole);
    gainSp(whole);
    if (showEffect)
        layerInGame->playItemDropAni(target, spItemData, kSpDropPool);
}

void PlayerUnitVexloDefense::procBulletDamage(const EnemyPtr& target, float damage)
{
    if (!target)
        return board::warnOperator("CRASH 6");
    if (evades(target->enemyDetail->projectileEvasion))
        return;
    const engine::Vec2 place = target->unit->getPosition();
    target->unit->dealDamage(damage);
    if (!board::killIfSpent(*target))
        layerInGame->showCriticalDamageFx(target->unit);
    // Shown with the critical effect although nothing was rolled.
    showDamageEffect(target, DamageType::Critical, place);
}

void PlayerUnitVexloDefense::showDamageEffect(const EnemyPtr& target, DamageType type, engine::Vec2 point)
{
    if (!target)
        return board::warnOperator("CRASH 5");
    if (const auto effect = getNextDamageFx(type))
        EffectPool::playAt(*effect, point);
    // The effect also plays for an enemy that this hit has finished, but only one that can still
    // be hit flashes and shakes.
    if (board::isHitable(*target)) {
        target->unit->showDamagedShaderFx(kHitFlashSeconds);
        target->unit->shakeUnit();
    }
}

std::shared_ptr<CSpriteAnimation> PlayerUnitVexloDefense::getNextDamageFx(DamageType type)
{
    // The three explosion sizes share one pool, so the scale has to be set each time or an effect
    // would keep that of its last use.
    const auto explosion = [this](float scale) {
        const auto& effect = explosionFxs.next();
        effect->getNode()->setScale(scale);
        return effect;
    };
    switch (type) {
    case DamageType::Critical:
    case DamageType::Shield:
    case DamageType::Normal:
    // Critical maps to pool 0 and Heal to 3, so these four enum values must stay consecutive.
    case DamageType::Heal: return damageFxPools[toInt(type) - toInt(DamageType::Critical)].next();
    case DamageType::SmallExplosion: return explosion(0.8f);
    case DamageType::MediumExplosion: return explosion(1.1f);
    case DamageType::LargeExplosion: return explosion(1.5f);
    }
    engine::assertionFailed();
    return nullptr;
}

std::shared_ptr<PlayerUnitVexloDefense::DamageTextUi> PlayerUnitVexloDefense::getNextDamageTextUi()
{
    if (damageTextUis.empty())
        return nullptr;
    // Moves before it reads, so three texts come round as 1, 2, 0. The check above keeps the
    // modulo from dividing by zero.
    damageTextCursor = (damageTextCursor + 1) % damageTextUis.size();
    return damageTextUis[damageTextCursor];
}
