/*
 * Moves a node to a fresh random offset at each update. Offsets are added to the position stored
 * at the start, not to the current one, so they do not add up to a drift; a move that other code
 * makes meanwhile is overwritten.
 */
#include "game/widgets/Shake.h"

#include "game/core/CEnv.h"
#include "platform/engine/scene/Node.h"

float fgRangeRand(float minimum, float maximum)
{
    // Tenths are drawn as whole numbers: bounds of -2.5 and 2.5 become -25 and 25. The cast drops
    // the rest, so a strength below 0.1 gives no movement.
    constexpr float kSteps = 10;
    return static_cast<float>(
               CEnv::getRandomNumber(static_cast<int>(minimum * kSteps), static_cast<int>(maximum * kSteps))) /
           kSteps;
}

Shake* Shake::actionWithDuration(float duration, engine::Vec2 position, float strength)
{
    return actionWithDuration(duration, position, strength, strength);
}

Shake* Shake::actionWithDuration(float duration, engine::Vec2 /*position*/, float strengthX, float strengthY)
{
    auto* shake = engine::make<Shake>();
    shake->initWithDuration(duration, strengthX, strengthY);
    return shake;
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY)
{
    setDuration(duration);
    m_strength = {strengthX, strengthY};
    return true;
}

Shake* Shake::clone() const
{
    // The copied start position does not matter, as start sets it anew.
    return engine::make<Shake>(*this);
}

void Shake::start(engine::Node* target)
{
    IntervalAction::start(target);
    m_startPosition = target->getPosition();
}

void Shake::update(float /*progress*/)
{
    const engine::Vec2 offset{fgRangeRand(-m_strength.x, m_strength.x), fgRangeRand(-m_strength.y, m_strength.y)};
    getTarget()->setPosition(m_startPosition + offset);
}

void Shake::stop()
{
    if (engine::Node* target = getTarget())
        target->setPosition(m_startPosition);
    IntervalAction::stop();
}
