/*
 * Times and launches the unit's weapons, then deals and shows their damage. loadWeaponDisplay has
 * to run first, with the kit in place, because volleys and the shock wave use the nodes it makes.
 * The update methods each take a time step: volleys start towards mainTarget, missiles and beams
 * follow their own targets, and bombs fly, stick and burn. The three damage methods all go through
 * strike, which hurts and perhaps kills, and end in showDamageEffect, which draws the number.
 */
#include "game/battle/field/PlayerUnit.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/PlayerKit.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using namespace engine;

namespace {

// A volley by bullet: its angle to the aim, and whether it leaves at once.
struct VolleyPlace {
    float angle;
    bool atOnce;
};
// Three bullets go straight ahead, the second and third of them held back; the other five leave at
// once to both sides and backwards. fireVolley reads the table by index, so its order is that of
// the bullets in a set.
constexpr std::array<VolleyPlace, PlayerUnit::kBulletsPerSet> kVolley{
    {{0, true}, {0, false}, {0, false}, {-45, true}, {45, true}, {-90, true}, {90, true}, {180, true}}};

constexpr int kBulletZ = 21;
constexpr int kDamageTextZ = 25;
constexpr int kShockWaveFps = 40;
constexpr float kShockWaveScale = 2;
constexpr float kCriticalShieldDamage = 2;
constexpr float kHitFlashTime = 0.05f;

// Numbers above this are shown a little higher, by turns, so that a stream of equal hits looks alive.
constexpr int kLargestPlainDamage = 10;
constexpr std::array kDamageOffsets{2, 3, 4};

// The comparison is strict, so a chance of 0 gives no critical hits, while 0.25 gives one in about
// four.
bool drawsCritical(const PlayerUnit::WeaponStats& weapon)
{
    return CEnv::getRandomRealNumber(0, 1) < weapon.criticalChance;
}

// True when the hit kills.
bool strike(const InGameObjectInfo& target, float damage)
{
    // The damage goes first because the test below reads the hit points that are left. The target
    // needs both its unit and its enemyDetail.
    target.unit->dealDamage(damage);
    if (target.enemyDetail->hp > 0)
        return false;
    target.unit->die(false, nullptr);
    return true;
}

// A bomb takes a share of the hit points that are left, not a fixed amount: a normal enemy loses
// all of them, while at 1000 an elite loses 100 and a boss 10. Other kinds lose nothing.
float bombDamage(const EnemyDetail& enemy)
{
    switch (enemy.enemyData->kind) {
    case EnemyType::Normal: return enemy.hp;
    case EnemyType::Elite: return enemy.hp / 10;
    case EnemyType::Boss: return enemy.hp / 100;
    }
    return 0;
}

// A bomb without a target goes once its explosion, if it has one, is over.
void fizzle(PlayerUnit::ParasiticBomb& bomb, float dt)
{
    // An explosion that is still playing keeps the bomb visible; with no explosion the remaining
    // time is 0 and the bomb is hidden in this same call.
    runsOut(bomb.explosionRemaining, dt);
    if (bomb.explosionRemaining > 0)
        return;
    bomb.active = false;
    bomb.csb->play("hide", false);
    bomb.csb->setVisible(false);
}

} // namespace

void PlayerUnit::loadWeaponDisplay()
{
    loadDamageTexts();
    shockWave = CSpriteAnimation::create(kit->nodeBottomEffect, SpriteAniType::Shockwave0, kShockWaveFps);
    shockWave->getSprite()->setScale(kShockWaveScale);

    for (auto& set : mainBullets) {
        for (PlayerMainBullet& bullet : set) {
            // The assignment also puts position, delay and the other fields back to their
            // defaults.
            bullet = {.node = make<Sprite>(UiUtil::getPlayerMainBulletPngPath(PlayerMainBulletType::Type0))};
            bullet.node->setVisible(false);
            kit->mapNode->addChild(bullet.node, kBulletZ);
        }
    }
}

void PlayerUnit::loadDamageTexts()
{
    damageTexts.clear();
    // The texts are numbered from 0 without gaps, since the first missing number ends the search.
    for (int index = 0; Node* node = kit->mapNode->findChild(formatText("csb_damage_text_%d", index)); ++index) {
        node->setZOrder(kDamageTextZ);
        const Node* texts = requireChild(node, "node_text");
        const Node* effect = requireChild(requireChild(node, "node_effect"), "csb_effect");
        damageTexts.push_back({node, Timeline::of(node), Timeline::of(effect), requireChild<ui::Text>(texts, "normal"),
                               requireChild<ui::Text>(texts, "critical"), requireChild<ui::Text>(texts, "headshot")});
        // This label is written once here, as showDamageEffect puts its number only into the other
        // two.
        damageTexts.back().headshot->setText(uiText("HEADSHOT"));
    }
}

// --- The main weapon

void PlayerUnit::findMainTarget()
{
    // Without a main target updateMainBullet fires no further volley; bullets already launched are
    // left alone.
    mainTarget.reset();
    hideTargetingFx();
}

void PlayerUnit::hideTargetingFx()
{
    if (targetingFx)
        targetingFx->setVisible(false);
}

void PlayerUnit::updateMainBullet(float dt)
{
    // The countdown stands still while the unit is hidden. It runs on below 0 without a target, so
    // the first volley leaves as soon as there is one.
    if (isVisible())
        mainFireTime -= dt;
    if (mainTarget && mainFireTime <= 0)
        fireVolley();

    for (auto& set : mainBullets) {
        for (PlayerMainBullet& bullet : set) {
            if (!runsOut(bullet.delay, dt))
                continue;
            bullet.active = true;
            bullet.node->setVisible(true);
            playSound("main_weapon_0.mp3");
        }
    }
}

void PlayerUnit::fireVolley()
{
    mainFireTime = stats.main.fireInterval;
    // The sets take turns, 0, 1, 2 and 0 again, so the fourth volley reuses the bullets of the
    // first, even those still active.
    auto& set = mainBullets[std::exchange(nextMainSet, (nextMainSet + 1) % kMainSetCount)];
    const Vec2 aim = SmoothedTurn::directionBetween(position, mainTarget->unit->getPosition());

    for (int index = 0; PlayerMainBullet & bullet : set) {
        const VolleyPlace& place = kVolley[index++];
        bullet.shotNumber = shotCounter++;
        bullet.position = position;
        bullet.direction = __UsefulFunction::rotateVector(aim, place.angle);
        bullet.active = place.atOnce;
        bullet.node->setPosition(position);
        // The picture gets the aim's heading plus the bullet's own angle: an aim of (0, 1) has the
        // heading -90, so the bullet at 45 is shown at -45.
        bullet.node->setRotation(SmoothedTurn::headingOf(aim) + place.angle);
        bullet.node->setVisible(place.atOnce);
    }
    playSound("main_weapon_0.mp3");
}

// --- Missiles and beams

void PlayerUnit::updateSubBullet(float dt)
{
    for (int index = 0; index < kSubWeaponCount; ++index) {
        SubWeapon& weapon = subWeapons[index];
        // Only a visible unit counts down. When the time is up, the weapon moves on to its next
        // slot, 7 being followed by 0; no bullet is launched here. Bullets that are already active
        // go on even while the unit is hidden.
        if (isVisible() && (weapon.fireTime -= dt) <= 0) {
            weapon.fireTime = stats.sub[index].fireInterval;
            weapon.nextBullet = (weapon.nextBullet + 1) % kBulletsPerSet;
        }
        for (const auto& bullet : weapon.bullets) {
            if (!bullet || !bullet->active)
                continue;
            // A beam is only laid out anew and deals no damage here. A missile deals its damage
            // when fly reports true, unless its target is lost.
            if (bullet->beamAnimation)
                aimBeam(*bullet);
            else if (bullet->fly(dt, stats.sub[index].speed) && !bullet->targetLost)
                procSubDamage(*bullet, index);
        }
    }
}

// Changes only the beam, which hangs on the unit at beamOffset and is turned to the target at
// once, without the smoothing of SmoothedTurn::step.
void PlayerUnit::aimBeam(PlayerSubBullet& beam) const
{
    beam.checkLost();
    beam.position = position + beam.beamOffset;
    const Vec2 tip = beam.track();
    beam.turn.aimAlong(tip - beam.position);
    beam.node->setPosition(beam.position);
    beam.node->setRotation(beam.turn.targetAngle);
    // The picture is stretched to reach the tip: a beamLength of 200 and a distance of 300 give a
    // scale of 1.5. The minimum of 1 keeps the scale above 0 when both ends meet. beamLength must
    // not be 0.
    beam.beamAnimation->getSprite()->setScale(std::max(beam.position.distance(tip), 1.0f) / beam.beamLength);
}

// --- Bombs and the shock wave

void PlayerUnit::updateParasiticBomb(float dt)
{
    if (stats.bombTime <= 0)
        return;
    // The bombs below still get this last step; from the next call on they stand still until
    // bombTime is set again.
    if (runsOut(stats.bombTime, dt))
        nextBomb = (nextBomb + 1) % kBombCount;

    for (const auto& bomb : parasiticBombs) {
        if (!bomb || !bomb->active)
            continue;
        bomb->checkLost();
        if (!bomb->attached)
            flyBomb(*bomb, dt);
        else if (bomb->targetLost)
            fizzle(*bomb, dt);
        else
            burnFuse(*bomb, dt);
        bomb->csb->setPosition(bomb->position);
    }
}

// Arrival is tested before the step, so a bomb sticks in the call after the one that brought it
// there, and its fuse starts burning one call later still.
void PlayerUnit::flyBomb(ParasiticBomb& bomb, float dt)
{
    if (!bomb.isReachedAt(bomb.position)) {
        const Vec2 direction = SmoothedTurn::directionBetween(bomb.position, bomb.track());
        // At speed 300, a dt of 0.02 and a zoom of 1.5 the bomb moves 9 units. The new speed
        // counts from the next step.
        bomb.position += direction * bomb.speed * dt * gameStatus().autoZoomCurrent;
        bomb.speed = stats.bombSpeed.accelerated(bomb.speed);
    } else if (bomb.targetLost) {
        fizzle(bomb, dt);
    } else {
        bomb.attached = true;
        bomb.position = bomb.track();
        bomb.csb->play("bomb_delay", false);
        playSound("mine_reached_target.mp3");
    }
}

void PlayerUnit::burnFuse(ParasiticBomb& bomb, float dt)
{
    // The bomb rides along with its target while the fuse burns.
    bomb.position = bomb.track();
    if (!runsOut(bomb.fuseTime, dt))
        return;
    bomb.fuseAnimation->stopAndHide();
    bomb.explosionAnimation->playOnce();
    // Set before the damage, because a kill sends the bomb to fizzle, which waits for this time.
    bomb.explosionRemaining = bomb.explosionDuration;
    procBombDamage(bomb);
}

void PlayerUnit::doShockWave(float seconds)
{
    shockWave->playOnce();
    shockWaveTime = seconds;
    playSound("shockwave_0.mp3");
}

void PlayerUnit::updateShockWave(float dt)
{
    if (runsOut(shockWaveTime, dt))
        shockWave->setVisible(false);
}

// --- Damage

void PlayerUnit::procMainDamage(const Record& target, Vec2 hitPoint)
{
    const bool critical = drawsCritical(stats.main);
    int damage = stats.main.damage;
    // Against a shield the weapon's own damage does not count: a hit takes 1 and a critical one 2,
    // times the boost and rounded down. With a boost of 1.5 that makes 1 and 3.
    if (target->enemyDetail->hpType == EnemyHpType::Shield)
        damage = static_cast<int>((critical ? kCriticalShieldDamage : 1) * stats.damageBoost.value);
    else if (critical)
        damage = static_cast<int>(stats.main.criticalFactor * stats.damageBoost.value * static_cast<float>(damage));

    if (strike(*target, static_cast<float>(damage)))
        hideTargetingFx();
    showHit(target, damage, critical, hitPoint);
}

void PlayerUnit::procSubDamage(const PlayerSubBullet& bullet, int weapon)
{
    const bool critical = drawsCritical(stats.sub[weapon]);
    int damage = stats.sub[bullet.weaponIndex].damage;
    if (critical)
        damage =
            static_cast<int>(static_cast<float>(damage) * stats.sub[weapon].criticalFactor * stats.damageBoost.value);

    // The marker belongs to the main target, so killing another enemy leaves it on.
    if (strike(*bullet.target, static_cast<float>(damage)) && bullet.target == mainTarget)
        hideTargetingFx();
    showHit(bullet.target, damage, critical, bullet.position);
}

void PlayerUnit::procBombDamage(ParasiticBomb& bomb)
{
    // Worked out before the strike, which changes the hit points it depends on.
    const float damage = bombDamage(*bomb.target->enemyDetail);
    if (strike(*bomb.target, damage)) {
        // Makes the next update let the bomb fizzle instead of following a dead enemy.
        bomb.targetLost = true;
        if (bomb.target == mainTarget)
            hideTargetingFx();
    }
    showDamageEffect(bomb.target, DamageTextType::Critical, static_cast<int>(damage), bomb.position);
}

void PlayerUnit::showHit(const Record& target, int damage, bool critical, Vec2 point)
{
    LayerInGameInterface* screen = LayerInGameInterface::current();
    // The extra effect is for survivors only, and is skipped when it is switched off or no screen
    // is up.
    if (critical && target->enemyDetail->hp > 0 && isCriticalDamageFxEnabled() && screen)
        screen->showCriticalDamageFx(target->unit);
    showDamageEffect(target, critical ? DamageTextType::Critical : DamageTextType::Normal, damage, point);
}

void PlayerUnit::showDamageEffect(const Record& target, DamageTextType type, int damage, Vec2 point)
{
    if (!kit)
        return;
    if (damage > kLargestPlainDamage) {
        // Changes only the number shown, as the damage has been dealt by now. Three hits of 25 in
        // chapter 3 appear as 30, 31 and 32.
        damage += kDamageOffsets[damageOffsetIndex] + inGameInfo->chapter;
        damageOffsetIndex = (damageOffsetIndex + 1) % std::ssize(kDamageOffsets);
    }
    if (const DamageTextUi* text = getNextDamageTextUi()) {
        text->normal->setVisible(type == DamageTextType::Normal);
        text->critical->setVisible(type == DamageTextType::Critical);
        text->headshot->setVisible(type == DamageTextType::Headshot);
        (type == DamageTextType::Critical ? text->critical : text->normal)->setText(std::to_string(damage));
        text->effectTimeline->play("physical");
        text->node->setPosition(point);
        text->timeline->play("show");
    }
    // An enemy that is no longer alive gets its number but neither flashes nor shakes.
    if (target->enemyDetail->alive) {
        target->unit->showDamagedShaderFx(kHitFlashTime);
        target->unit->shakeUnit();
    }
}

PlayerUnit::DamageTextUi* PlayerUnit::getNextDamageTextUi()
{
    if (damageTexts.empty())
        return nullptr;
    // Goes round the ring, so when all texts are in use the one shown longest ago is taken over.
    damageTextIndex = (damageTextIndex + 1) % damageTexts.size();
    return &damageTexts[damageTextIndex];
}
