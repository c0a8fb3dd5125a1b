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

TimeStopField::TimeStopField(engine::Node* parent, engine::Vec2 centre) : effect(kDomeFx.create(parent))
{
    effect->setPosition(centre);
}

void TimeStopField::show(float seconds)
{
    growLeft = kGrowTime;
    holdLeft = std::max(seconds - kShrinkTime, board::kNextFrame);
    shrinkLeft = 0;
    effect->getNode()->setScale(0);
    effect->playForever();
}

void TimeStopField::update(float dt)
{
    if (growLeft > 0) {
        growLeft = std::max(growLeft - dt, 0.0f);
        effect->getNode()->setScale(kFullScale * (kGrowTime - growLeft) / kGrowTime);
    }
    if (runsOut(holdLeft, dt))
        shrinkLeft = kShrinkTime;
    if (runsOut(shrinkLeft, dt))
        effect->stopAndHide();
    else if (shrinkLeft > 0)
        effect->getNode()->setScale(kFullScale * shrinkLeft / kShrinkTime);
}

void TimeStopField::setPaused(bool paused)
{
    paused ? effect->pause() : effect->resume();
}
