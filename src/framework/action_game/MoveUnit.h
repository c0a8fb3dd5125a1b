#pragma once

#include "framework/math/Vectors.h"

#include <memory>

namespace ActionGame {

class GameObject;

// How a game object's move unit takes orders. A game built on the framework sets it.
enum class MoveState : int {
    Free = 0,
    // A change of velocity is flagged, for the game to pass on.
    Reporting = 1,
    ReportingAlternate = 3,
    // Orders to move are ignored, unless the unit may move while held.
    Held = 2,
    HeldAlternate = 4,
};

// Where a game object is and how it moves.
class MoveUnit {
public:
    void SetOwner(const std::weak_ptr<GameObject>& owner) { m_owner = owner; }

    Math::float2 GetPos() const { return m_position; }
    Math::float2 GetPrevPos() const { return m_previousPosition; }
    Math::float2 GetHeadPos() const { return m_position + Math::float2{0, height * m_scale}; }
    Math::float2 GetCenterPos() const { return m_position + Math::float2{0, height * m_scale * 0.5f}; }
    Math::float2 GetVelocity() const { return m_velocity; }

    // These follow the owner's MoveState.
    void SetPos(Math::float2 position);
    void SetVelocity(Math::float2 velocity);
    void AddVelocity(Math::float2 change) { SetVelocity(m_velocity + change); }
    // In these, a positive x is the way the object faces.
    void SetDirectionVelocity(Math::float2 velocity) { SetVelocity({forwards(velocity.x), velocity.y}); }
    void SetSpeedX(float speed) { SetDirectionVelocity({speed, m_velocity.y}); }
    void SetForceMove(float speed, float /*duration*/) { SetSpeedX(speed); }

    // Takes over a movement decided elsewhere, in any state and without flagging a change.
    void SyncMovement(Math::float2 position, Math::float2 velocity);
    // The unit keeps no predicted movement to bring in line.
    void SyncVirtualMovement() {}

    float GetScale() const { return m_scale; }
    void SetScale(float scale);
    float GetRotate() const { return m_rotation; }
    void SetRotate(float rotation) { m_rotation = rotation; }
    float GetGravity() const { return m_gravity; }
    void SetGravity(float gravity) { m_gravity = gravity; }
    float GetDamageVelocity() const { return m_damageVelocity; }
    void SetDamageVelocity(float velocity) { m_damageVelocity = velocity; }

    float height = 0;
    bool facingLeft = false;
    bool movesWhileHeld = false;
    // Raised here, and lowered by whoever acts on them.
    bool velocityChanged = false;
    bool positionChanged = false;
    bool scaleChanged = false;

private:
    MoveState state() const;
    bool isHeld() const { return state() == MoveState::Held || state() == MoveState::HeldAlternate; }
    float forwards(float speed) const { return facingLeft ? -speed : speed; }

    std::weak_ptr<GameObject> m_owner;
    Math::float2 m_position;
    Math::float2 m_previousPosition;
    Math::float2 m_velocity;
    float m_gravity = 0;
    float m_damageVelocity = 0;
    float m_scale = 1;
    float m_rotation = 0;
};

} // namespace ActionGame
