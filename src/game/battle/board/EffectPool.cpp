#include "game/battle/board/EffectPool.h"

#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/actions/Actions.h"

std::shared_ptr<CSpriteAnimation> EffectPool::Spec::create(engine::Node* parent) const
{
    auto effect = CSpriteAnimation::create(parent, type, frameRate, zOrder, /*useGameSpeed=*/true);
    effect->getNode()->setScale(scale);
    effect->getNode()->setOpacity(opacity);
    return effect;
}

void EffectPool::fill(engine::Node* parent, const Spec& spec, int count)
{
    for (int i = 0; i < count; ++i)
        effects.push_back(spec.create(parent));
}

const std::shared_ptr<CSpriteAnimation>& EffectPool::next()
{
    cursor = (cursor + 1) % effects.size();
    return effects[cursor];
}

void EffectPool::playAt(CSpriteAnimation& effect, engine::Vec2 point)
{
    namespace act = engine::act;
    effect.setPosition(point);
    effect.playOnce();
    effect.getNode()->runAction(act::sequence({act::delay(effect.getPlayTime()), act::hide()}));
}
