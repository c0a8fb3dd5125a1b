/*
 * Changes a unit's position, velocity and scale. SetPos and SetVelocity consult the owner's
 * MoveState first, while SyncMovement and SetScale do not.
 */
#include "framework/action_game/MoveUnit.h"

#include "framework/action_game/GameObject.h"

namespace ActionGame {

MoveState MoveUnit::state() const
{
    // A unit without a living owner counts as Free, so it moves but flags no change of velocity.
    const auto owner = m_owner.lock();
    return owner ? owner->GetMoveState() : MoveState::Free;
}

void MoveUnit::SetPos(Math::float2 position)
{
    if (isHeld() && !movesWhileHeld)
        return;
    m_previousPosition = std::exchange(m_position, position);
    // A held unit gets here only with movesWhileHeld set, and then moves without raising the flag.
    if (!isHeld())
        positionChanged = true;
}

void MoveUnit::SetVelocity(Math::float2 velocity)
{
    if (isHeld() && !movesWhileHeld)
        return;
    m_velocity = velocity;
    if (state() == MoveState::Reporting || state() == MoveState::ReportingAlternate)
        velocityChanged = true;
}

void MoveUnit::SyncMovement(Math::float2 position, Math::float2 velocity)
{
    m_position = position;
    m_velocity = velocity;
}

void MoveUnit::SetScale(float scale)
{
    m_scale = scale;
    scaleChanged = true;
}

} // namespace ActionGame
