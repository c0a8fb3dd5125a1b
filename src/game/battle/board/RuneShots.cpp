/*
 * Carries the projectiles of a rune from the choice of a target to the hit, with a row of kTraits
 * deciding how they aim, fly and do damage. cast only stores an order; update counts down its
 * delay, has findTargets hand one group of shots their targets, and then moves each shot through
 * Waiting, Flying and Impact until retire makes it Idle again. All shots read the one current
 * order, so a new cast also changes the ratios for those still under way.
 */
#include "game/battle/board/RuneShots.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

#include <optional>

// RuneShots keeps a reference to its row, so a row has to outlive the shots made from it; those in
// kTraits last as long as the program.
struct RuneShotTraits {
    // How a volley chooses among the live enemies.
    enum class Aim {
        First,        // the first of them
        Spread,       // a different one for each shot; spare shots stay at home
        SpreadAndFill // the same, but spare shots go round the targets again
    };

    enOptionType rune;
    Aim aim;
    int volleySize;
    int groupCount; // volleys take turns, so that one may fly while the last still clings
    float flightTime;
    float speed;
    EffectPool::Spec flyingFx;
    float flyingFxTurn; // for a sheet that is not drawn pointing right
    // Without one the shot ends on arrival, and fly also uses the other arrival rule.
    std::optional<EffectPool::Spec> impactFx;
    int ticksPerSecond; // 0: all damage comes on arrival
    const char* sound;
    const char* lostAtLaunch;
    const char* lostAtHit;
};

namespace {

using Aim = RuneShotTraits::Aim;
using Spec = EffectPool::Spec;

// No volleySize in kTraits may exceed this, because findTargets cuts its list of targets out of an
// array of this length.
constexpr int kLargestVolley = 5;
constexpr float kSecondsBetweenShots = 0.05f;
constexpr int kCloudOpacity = 204;

constexpr RuneShotTraits kTraits[] = {
    {enOptionType::RuneFireball, Aim::SpreadAndFill, 5, 1, 0.4f, 900, Spec{SpriteAniType::Bullet7, 60, 0, 0.7f}, -90,
     std::nullopt, 0, "fireball_0.mp3", "CRASH 7", "CRASH 8"},
    {enOptionType::RuneDeathBoom, Aim::First, 1, 1, 0.33f, 1090.909f, Spec{SpriteAniType::Bullet6, 20, 0}, 0,
     Spec{SpriteAniType::Explosion07, 30, 0, 1.4f}, 0, "fireball_0.mp3", "CRASH 9", "CRASH 10"},
    {enOptionType::RunePoisonShot, Aim::Spread, 5, 2, 0.4f, 900, Spec{SpriteAniType::Bullet8, 60, 0}, -90,
     Spec{SpriteAniType::Explosion08, 20, 0, 0.8f, kCloudOpacity}, 1, "fireball_0.mp3", "CRASH 0", "CRASH 1"},
    {enOptionType::RuneLightning, Aim::Spread, 1, 2, 0.3f, 1200, Spec{SpriteAniType::Bullet10, 16, 0}, 0,
     Spec{SpriteAniType::Explosion09, 20, 0, 1.2f, kCloudOpacity}, 5, "skill_lightning_bolt.mp3", "CRASH 0", "CRASH 1"},
};

} // namespace

std::unique_ptr<RuneShots> RuneShots::create(enOptionType rune, PlayerUnitVexloDefense& owner, engine::Node* parent)
{
    for (const RuneShotTraits& traits : kTraits) {
        if (traits.rune == rune)
            return std::make_unique<RuneShots>(traits, owner, parent);
    }
    return nullptr;
}

// The whole pool is made here and never resized. Poison shots get 5 * 2 = 10 nodes, which later
// volleys use again.
RuneShots::RuneShots(const RuneShotTraits& traits, PlayerUnitVexloDefense& owner, engine::Node* parent)
    : traits(traits), owner(owner), shots(traits.volleySize * traits.groupCount)
{
    for (Shot& shot : shots) {
        shot.node = parent->add<engine::Node>();
        shot.node->setZOrder(board::kRuneShotZ);
        shot.node->setVisible(false);
        shot.flyingFx = traits.flyingFx.create(shot.node);
        if (traits.impactFx)
            shot.impactFx = traits.impactFx->create(shot.node);
    }
}

void RuneShots::cast(const Cast& newOrder)
{
    order = newOrder;
}

void RuneShots::update(float dt)
{
    // An interval of 0 leaves no delay to run out, which ends the repetition. stopRepeating relies
    // on this: it leaves the current delay alone.
    if (runsOut(order.delay, dt)) {
        order.delay = order.interval;
        findTargets();
    }
    // These checks are deliberately not exclusive: a shot may launch and take its first step in
    // one frame, or arrive and begin its impact in one frame. Their order has to follow the order
    // of the phases.
    for (Shot& shot : shots) {
        if (shot.phase == Phase::Waiting && runsOut(shot.timer, dt))
            launch(shot);
        if (shot.phase == Phase::Flying)
            fly(shot, dt);
        if (shot.phase == Phase::Impact)
            updateImpact(shot, dt);
    }
}

void RuneShots::setPaused(bool paused)
{
    // Only the animations stop here. Flights and timers move in update alone.
    for (Shot& shot : shots) {
        for (CSpriteAnimation* effect : {shot.flyingFx.get(), shot.impactFx.get()}) {
            if (effect)
                paused ? effect->pause() : effect->resume();
        }
    }
}

void RuneShots::findTargets()
{
    // With two groups of five, volleys take shots 0 to 4, then 5 to 9, then 0 to 4 again. The turn
    // passes on even if no target is found.
    const auto volley = std::span(shots).subspan(nextGroup * traits.volleySize, traits.volleySize);
    nextGroup = (nextGroup + 1) % traits.groupCount;

    std::array<board::EnemyPtr, kLargestVolley> room;
    const auto targets = std::span(room).first(volley.size());
    const auto& enemies = owner.getAttackableEnemies();
    const int found =
        traits.aim == Aim::First ? board::pickTargets(enemies, targets, 1) : board::pickTargets(enemies, targets);
    // With two targets and a volley of five, SpreadAndFill sends the shots at targets 0, 1, 0, 1,
    // 0. If none are found nothing flies, which also keeps the modulo below from dividing by zero.
    const int flying = traits.aim == Aim::SpreadAndFill && found > 0 ? traits.volleySize : found;

    for (int i = 0; i < flying; ++i) {
        Shot& shot = volley[i];
        // The shot may still be clinging to a target of an earlier volley; that impact is cut
        // short here.
        retire(shot);
        shot.target = targets[i % found];
        shot.phase = Phase::Waiting;
        // The first shot needs a little time on its timer too, since launch waits for it to run
        // out. The fifth follows 4 * 0.05 = 0.2 seconds after the first.
        shot.timer = static_cast<float>(i) * kSecondsBetweenShots + board::kNextFrame;
    }
}

void RuneShots::launch(Shot& shot)
{
    if (!shot.target)
        board::warnOperator(traits.lostAtLaunch);
    // A target that died during the wait is not replaced; the shot is given up.
    if (!shot.target || !board::isAlive(*shot.target))
        return retire(shot);

    shot.phase = Phase::Flying;
    // The aim is taken now and not when the target was chosen, so movement during the wait is
    // allowed for.
    shot.flight.start(owner.getPosition(), shot.target->unit->getPosition(), traits.flightTime);
    shot.node->setPosition(shot.flight.position);
    shot.node->setVisible(true);
    shot.flyingFx->setRotation(board::headingOf(shot.flight.direction) + traits.flyingFxTurn);
    shot.flyingFx->playForever();
    playSound(traits.sound);
}

void RuneShots::fly(Shot& shot, float dt)
{
    ShotFlight& flight = shot.flight;
    bool arrived = false;
    if (shot.impactFx) {
        // It takes its last step as well, so that the impact shows on the target and not short of it.
        arrived = flight.isNearDestination() || runsOut(flight.timeLeft, dt);
        flight.step(traits.speed, dt);
    } else {
        // The arrival test comes before the step, so a shot that gets there in this frame hits in
        // the next one.
        arrived = flight.arrives(traits.speed, dt);
    }
    shot.node->setPosition(flight.position);
    if (arrived)
        arrive(shot);
}

void RuneShots::arrive(Shot& shot)
{
    // A clinging shot does nothing on arrival itself; its damage comes from the ticks in
    // updateImpact.
    const bool clings = traits.ticksPerSecond > 0;
    if (!clings)
        hit(shot);
    if (!shot.impactFx)
        return retire(shot);

    shot.phase = Phase::Impact;
    shot.timer = clings ? order.duration : shot.impactFx->getPlayTime();
    shot.flyingFx->stopAndHide();
    shot.impactFx->play(clings ? CSpriteAnimation::kForever : 1);
}

void RuneShots::updateImpact(Shot& shot, float dt)
{
    // A tick falls whenever the whole part of rate times time left changes. At 5 ticks a second
    // and 1 second left it goes from 5 to 4 on the first step, and five hits fall in all by the
    // end. At a rate of 0 it stays 0 and nothing is hit.
    const auto ticksLeft = [&] { return static_cast<int>(static_cast<float>(traits.ticksPerSecond) * shot.timer); };
    const int before = ticksLeft();
    shot.timer -= dt;
    // The hit has to come before retire, which drops the target, or the last tick would be lost.
    if (ticksLeft() != before)
        hit(shot);

    if (shot.timer <= 0)
        return retire(shot);
    if (traits.ticksPerSecond == 0)
        return;
    if (!shot.target)
        board::warnOperator("CRASH 11");
    if (shot.target && board::isAlive(*shot.target))
        shot.node->setPosition(shot.target->unit->getPosition());
    else
        retire(shot);
}

void RuneShots::hit(const Shot& shot)
{
    if (!shot.target)
        return board::warnOperator(traits.lostAtHit);
    if (!board::isHitable(*shot.target))
        return;
    // The share is of the maximum and not of what is left: 2000 maxHp at a ratio of 0.1 loses 200
    // with each hit, before anything procBulletDamage does to it.
    const float ratio = board::typeOf(*shot.target) == EnemyType::Normal ? order.normalRatio : order.strongRatio;
    owner.procBulletDamage(shot.target, shot.target->enemyDetail->maxHp * ratio);
}

void RuneShots::retire(Shot& shot)
{
    shot.phase = Phase::Idle;
    // Lets go of the enemy's record, so that an idle shot does not keep it in memory.
    shot.target.reset();
    shot.node->setVisible(false);
    shot.flyingFx->stopAndHide();
    if (shot.impactFx)
        shot.impactFx->stopAndHide();
}
