/*
 * Runs two separate countdowns from each release, one until the ring strikes and one until its
 * picture is hidden. The caller has to act on the frame for which update returns true.
 */
#include "game/battle/board/ShockWave.h"

#include "game/battle/board/BoardUtil.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

namespace {

constexpr EffectPool::Spec kPlainFx{SpriteAniType::Shockwave0, 40, board::kAreaFxZ, 2.5f};
constexpr EffectPool::Spec kNuclearFx{SpriteAniType::Shockwave1, 40, board::kAreaFxZ, 3};
// Longer than kTravelTime, so the nuclear ring stays in view for another second after its strike,
// while the plain one goes as it strikes.
constexpr float kNuclearShowTime = 2;

} // namespace

ShockWave::ShockWave(Kind kind, engine::Node* parent, engine::Vec2 centre)
    : effect((kind == Kind::Nuclear ? kNuclearFx : kPlainFx).create(parent)),
      showTime(kind == Kind::Nuclear ? kNuclearShowTime : kTravelTime)
{
    effect->setPosition(centre);
}

void ShockWave::release()
{
    strikeLeft = kTravelTime;
    showLeft = showTime;
    effect->playOnce();
    playSound("shockwave_0.mp3");
}

bool ShockWave::update(float dt)
{
    if (runsOut(showLeft, dt))
        effect->stopAndHide();
    return runsOut(strikeLeft, dt);
}

void ShockWave::setPaused(bool paused)
{
    paused ? effect->pause() : effect->resume();
}
