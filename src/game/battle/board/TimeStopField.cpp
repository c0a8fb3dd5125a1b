/*
 * Scales a dome up, holds it and scales it down, using three countdowns that show sets and update
 * steps.
 */
#include "game/battle/board/TimeStopField.h"

#include "game/battle/board/BoardUtil.h"
#include "game/widgets/CSpriteAnimation.h"

#include <algorithm>

namespace {

constexpr EffectPool::Spec kDomeFx{SpriteAniType::Skill3, 20, board::kAreaFxZ};
constexpr float kFullScale = 2.2f;
constexpr float kGrowTime = 0.3f;
constexpr float kShrinkTime = 0.3f;

} // namespace

TimeStopField::TimeStopField(engine::Node* parent, engine::Vec2 centre)
    : effect(kDomeFx.create(parent)), rune76FxScale(kFullScale)
{
    effect->setPosition(centre);
}

void TimeStopField::show(float seconds)
{
    rune76GrowTime = kGrowTime;
    rune76GrowLeft = rune76GrowTime;
    rune76ShrinkTime = kShrinkTime;
    // Clears a shrink left from an earlier show, which would otherwise hide the new dome early.
    rune76ShrinkLeft = 0;
    // The hold runs alongside the growth. For 3 seconds it is 2.7, and the shrink fills the last
    // 0.3; a very short time still gets a hold that can run out and start the shrink.
    rune76HoldLeft = std::max(seconds - rune76ShrinkTime, board::kNextFrame);
    effect->getNode()->setScale(0);
    effect->playForever();
}

void TimeStopField::update(float dt)
{
    if (rune76GrowLeft > 0) {
        rune76GrowLeft = std::max(rune76GrowLeft - dt, 0.0f);
        effect->getNode()->setScale(rune76FxScale * (rune76GrowTime - rune76GrowLeft) / rune76GrowTime);
    }
    if (runsOut(rune76HoldLeft, dt))
        rune76ShrinkLeft = rune76ShrinkTime;
    if (runsOut(rune76ShrinkLeft, dt))
        effect->stopAndHide();
    else if (rune76ShrinkLeft > 0)
        effect->getNode()->setScale(rune76FxScale * rune76ShrinkLeft / rune76ShrinkTime);
}

void TimeStopField::setPaused(bool paused)
{
    paused ? effect->pause() : effect->resume();
}
