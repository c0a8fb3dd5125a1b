/*
 * Cuts the sheet of a preset into frames and plays them on one sprite through engine actions.
 * init() has to come before play(), which does nothing while there are no frames, and it fixes the
 * frame rate that play() and getPlayTime() share.
 */
#include "game/widgets/CSpriteAnimation.h"

#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/SpriteAnimationPreset.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"

namespace act = engine::act;

// The game speed is read once, here; a later change does not reach this object.
CSpriteAnimation::CSpriteAnimation(bool useGameSpeed)
    : m_sprite(engine::make<engine::Sprite>()),
      m_speedFactor(useGameSpeed ? UserInfoManager::getInGameInfo()->gameSpeed : 1)
{
}

CSpriteAnimation::~CSpriteAnimation()
{
    // The parent would otherwise go on showing the sprite.
    m_sprite->removeFromParent();
}

std::shared_ptr<CSpriteAnimation> CSpriteAnimation::create(engine::Node* parent, SpriteAniType type,
                                                           int framesPerSecond, int zOrder, bool useGameSpeed)
{
    auto animation = std::make_shared<CSpriteAnimation>(useGameSpeed);
    animation->init(parent, type, framesPerSecond, zOrder);
    return animation;
}

void CSpriteAnimation::init(engine::Node* parent, SpriteAniType type, int framesPerSecond, int zOrder)
{
    // At speed 1.5, 60 frames a second become 90. The floor of 1 keeps the later divisions from
    // dividing by zero.
    m_frameRate = std::max(static_cast<int>(m_speedFactor * static_cast<float>(framesPerSecond)), 1);
    const SpriteAnimationPreset* preset = SpriteAnimationPreset::of(type);
    if (!preset)
        return;
    const engine::SpriteFrame sheet = engine::SpriteFrame::load(preset->path);
    if (!sheet || !parent) {
        engine::stopApplication("cannot set up the effect " + preset->path);
        return;
    }

    m_frames.clear();
    for (int frame = 0; frame < preset->frameCount; ++frame)
        m_frames.push_back(sheet.cell(preset->frameRect(frame)));
    m_sprite->setFrame(m_frames.front());
    m_sprite->setVisible(false);
    parent->addChild(m_sprite, zOrder);
}

void CSpriteAnimation::play(int times)
{
    if (m_locked || m_frames.empty() || !engine::verify(times >= 1 || times == kForever))
        return;

    m_sprite->setVisible(true);
    // A call during a play starts over from the first frame.
    m_sprite->stopAllActions();
    m_sprite->setFrame(m_frames.front());
    engine::Action* once = act::animate(m_frames, 1.0f / static_cast<float>(m_frameRate));
    m_sprite->runAction(times == kForever ? act::forever(once) : act::repeat(once, static_cast<unsigned>(times)));
}

void CSpriteAnimation::playOnceAndHide()
{
    if (m_locked)
        return;
    playOnce();
    // Runs beside the animation and ends with it: 30 frames at 60 a second hide after 0.5 s.
    m_sprite->runAction(act::sequence({act::delay(getPlayTime()), act::hide()}));
}

// Works on a locked effect too.
void CSpriteAnimation::stopAndHide()
{
    m_sprite->setVisible(false);
    m_sprite->stopAllActions();
}

float CSpriteAnimation::getPlayTime() const
{
    return static_cast<float>(m_frames.size()) / static_cast<float>(m_frameRate);
}
