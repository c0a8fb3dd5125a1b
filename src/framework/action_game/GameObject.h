#pragma once

#include "framework/action_game/GameComponent.h"
#include "framework/action_game/MoveUnit.h"
#include "framework/messaging/Dispatcher.h"

#include <array>

namespace ActionGame {

// A thing in the world, made of components. It goes from created to active to started, has a transform, and runs on
// a time of its own that delays can slow. It must be held by a shared pointer.
class GameObject : public Core::RefCount, public std::enable_shared_from_this<GameObject> {
    DECLARE_CLASS(GameObject)

    using stMoveUnit = MoveUnit;
    struct stTimeDelta {
        float remainingTime = 0;
        float factor = 0;
    };

    static inline int ms_UniqueIdCounter = 0;

    void AttachGameComponent(const std::shared_ptr<GameComponent>& component);
    // Deactivates the component, which keeps its link to this object.
    void RemoveGameComponent(const std::shared_ptr<GameComponent>& component);
    // Registering twice for the same list changes nothing.
    void RegisterGameComponentCallback(const std::weak_ptr<GameComponent>& component,
                                       GameComponent::ENUM_CALLBACK_TYPE type);
    // The first of that class or a subclass; the first of exactly that class. Empty when there is none.
    std::shared_ptr<GameComponent> FindGameComponent(const Core::Rtti& rtti) const;
    std::shared_ptr<GameComponent> FindGameComponent(const Util::String& className) const;
    // Whether a player, or the computer in a player's place, controls the object.
    bool IsMe() const;
    // Routes messages to the components that accept them.
    const std::shared_ptr<Messaging::Dispatcher>& GetDispatcher() const { return m_dispatcher; }

    void OnActivate();
    // Lets go of the components, the parent and the transform.
    void OnDeactivate();
    void DeactivateGameComponents();
    bool IsActive() const { return m_phase == Phase::Active; }
    bool IsActivating() const { return m_phase == Phase::Activating; }
    bool IsDeactivating() const { return m_phase == Phase::Deactivating; }

    void OnLoad();
    void OnSave();
    void OnStart();
    void OnBeginFrame();
    // Does nothing before OnStart.
    void OnFrame();
    void OnEndFrame();
    virtual void HandleMessage(const std::shared_ptr<Messaging::Message>&) {}
    virtual void OnUpdate() {}
    void DrawDebug() {}

    // While any delays last, the object's time runs at the sum of their factors.
    void SetDelayTime(float factor, float duration) { m_delays.push_back({duration, factor}); }
    void ClearDeltaTime() { m_delays.clear(); }
    void UpdateDeltaTime();
    float GetDeltaTime() const { return m_deltaTime; }
    float GetDeltaTimeNoDelay() const { return m_deltaTimeNoDelay; }

    void SetParent(const std::weak_ptr<GameObject>& parent) { m_parent = parent; }
    const std::weak_ptr<GameObject>& GetParent() const { return m_parent; }
    // The last parent that still exists, or this object.
    std::shared_ptr<GameObject> GetTopOwner();

    const std::shared_ptr<stMoveUnit>& GetTransform() const { return m_moveUnit; }
    MoveState GetMoveState() const { return m_moveState; }
    void SetMoveState(MoveState state) { m_moveState = state; }

    int GetUniqueId() const { return m_uniqueId; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetTeam() const { return m_team; }
    void SetTeam(int team) { m_team = team; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int GetGameKey() const { return m_gameKey; }
    void SetGameKey(int key) { m_gameKey = key; }

private:
    enum class Phase { Inactive, Activating, Active, Deactivating };
    using Hook = void (GameComponent::*)();

    void callComponentsIfActive(Hook hook);
    void callRegistered(GameComponent::ENUM_CALLBACK_TYPE type, Hook hook);

    std::shared_ptr<Messaging::Dispatcher> m_dispatcher = Messaging::Dispatcher::Create();
    std::vector<std::shared_ptr<GameComponent>> m_components;
    std::array<std::vector<std::weak_ptr<GameComponent>>, GameComponent::CallbackTypeCount> m_callbacks;
    std::weak_ptr<GameObject> m_parent;
    Phase m_phase = Phase::Inactive;
    bool m_started = false;

    std::vector<stTimeDelta> m_delays;
    float m_deltaTime = 0;
    float m_deltaTimeNoDelay = 0;
    std::shared_ptr<stMoveUnit> m_moveUnit = std::make_shared<stMoveUnit>();
    MoveState m_moveState = MoveState::Free;

    int m_uniqueId = ++ms_UniqueIdCounter;
    int m_type = -1;
    int m_team = -1;
    int m_group = -1;
    int m_gameKey = -1;
};

} // namespace ActionGame
