/*
 * Runs a game object as a set of components, from activation through frames to deactivation.
 * Activation connects the components to the object's dispatcher and lets them register for frame
 * hooks; each frame then calls those registered, while load, save and start go to all components
 * of an active object. OnBeginFrame works out the frame's time step before any component runs, and
 * OnFrame does nothing until OnStart has been called. Deactivation drops the components, so they
 * must be attached again before another activation.
 */
#include "framework/action_game/GameObject.h"

#include "framework/action_game/CallEach.h"
#include "framework/action_game/TimeServer.h"

#include <algorithm>

namespace ActionGame {
namespace {

// An entry whose component is gone locks to null, so it matches no living component.
auto pointsAt(const std::shared_ptr<GameComponent>& component)
{
    return [component](const std::weak_ptr<GameComponent>& entry) { return entry.lock() == component; };
}

} // namespace

DEFINE_CLASS(GameObject, "ActionGame::GameObject", Core::RefCount);

void GameObject::AttachGameComponent(const std::shared_ptr<GameComponent>& component)
{
    // shared_from_this needs the object to be held by a shared_ptr already, so this cannot be
    // called from its constructor.
    component->SetGameObject(shared_from_this());
    m_components.push_back(component);
}

void GameObject::RemoveGameComponent(const std::shared_ptr<GameComponent>& component)
{
    std::erase(m_components, component);
    for (auto& callbacks : m_callbacks)
        std::erase_if(callbacks, pointsAt(component));
    // By now the component has left every list, so its OnDeactivate no longer finds it on the
    // object. One that was never activated is not deactivated.
    if (component->IsActive())
        component->OnDeactivate();
}

void GameObject::RegisterGameComponentCallback(const std::weak_ptr<GameComponent>& component,
                                               GameComponent::ENUM_CALLBACK_TYPE type)
{
    // A second registration for the same hook is ignored, so a component is called once a frame
    // for each type.
    if (std::ranges::none_of(m_callbacks[type], pointsAt(component.lock())))
        m_callbacks[type].push_back(component);
}

std::shared_ptr<GameComponent> GameObject::FindGameComponent(const Core::Rtti& rtti) const
{
    // Components are tried in the order of attachment, and one of a derived class matches too.
    for (const auto& component : m_components)
        if (component->GetRtti()->IsDerivedFrom(rtti))
            return component;
    return nullptr;
}

std::shared_ptr<GameComponent> GameObject::FindGameComponent(const Util::String& className) const
{
    // Compares the exact class name, so unlike the search by Rtti this does not find a component
    // of a derived class.
    for (const auto& component : m_components)
        if (component->GetRtti()->GetName() == className)
            return component;
    return nullptr;
}

bool GameObject::IsMe() const
{
    return FindGameComponent("zvCmpPlayerController") || FindGameComponent("zvCmpAIPlayerController");
}

void GameObject::OnActivate()
{
    m_phase = Phase::Activating;
    // Every component sets up its accepted messages before the first one is attached to the
    // dispatcher.
    callEach(m_components, &GameComponent::SetupAcceptedMessages);
    // Components attached during this loop are not in the copy, so this pass does not activate
    // them.
    for (const auto& component : std::vector(m_components)) {
        m_dispatcher->AttachPort(component);
        component->SetupCallbacks();
        component->OnActivate();
    }
    m_phase = Phase::Active;

    // An object that was deactivated before has lost its transform.
    if (!m_moveUnit)
        m_moveUnit = std::make_shared<stMoveUnit>();
    m_moveUnit->SetOwner(shared_from_this());
}

void GameObject::OnDeactivate()
{
    m_phase = Phase::Deactivating;
    // Comes before the resets, so the components can still reach the parent and the transform in
    // their OnDeactivate.
    DeactivateGameComponents();
    m_parent.reset();
    m_moveUnit.reset();
    m_components.clear();
    m_phase = Phase::Inactive;
}

void GameObject::DeactivateGameComponents()
{
    // Cleared first, so that a component's OnDeactivate cannot lead to a frame hook on one already
    // deactivated.
    m_callbacks = {};
    callEach(m_components, &GameComponent::OnDeactivate);
}

void GameObject::callComponentsIfActive(Hook hook)
{
    if (IsActive())
        callEach(m_components, hook);
}

void GameObject::callRegistered(GameComponent::ENUM_CALLBACK_TYPE type, Hook hook)
{
    // A copy, since a component may register or remove components.
    for (const auto& entry : std::vector(m_callbacks[type]))
        if (const auto component = entry.lock())
            ((*component).*hook)();
}

void GameObject::OnLoad()
{
    callComponentsIfActive(&GameComponent::OnLoad);
}

void GameObject::OnSave()
{
    callComponentsIfActive(&GameComponent::OnSave);
}

void GameObject::OnStart()
{
    callComponentsIfActive(&GameComponent::OnStart);
    // Set even when the object is not active and its components got no OnStart.
    m_started = true;
}

void GameObject::OnBeginFrame()
{
    UpdateDeltaTime();
    callRegistered(GameComponent::BeginFrame, &GameComponent::OnBeginFrame);
}

void GameObject::OnFrame()
{
    if (!m_started)
        return;
    OnUpdate();
    callRegistered(GameComponent::Frame, &GameComponent::OnFrame);
}

void GameObject::OnEndFrame()
{
    callRegistered(GameComponent::EndFrame, &GameComponent::OnEndFrame);
}

// Delays run down in game time that they do not slow themselves, and one that ends in this frame
// no longer counts in it. The factors of the rest are added, not multiplied: a frame of 0.02 s at
// time factor 1.5 gives 0.03, and delays of 0.5 and 0.3 make it 0.03 * 0.8 = 0.024. With no delay
// the factor is 1, and without a time server both steps are 0.
void GameObject::UpdateDeltaTime()
{
    const TimeServer* time = TimeServer::ms_pSingleton;
    m_deltaTimeNoDelay = time ? time->GetFrameTime() * time->GetTimeFactor() : 0;

    for (stTimeDelta& delay : m_delays)
        delay.remainingTime -= m_deltaTimeNoDelay;
    std::erase_if(m_delays, [](const stTimeDelta& delay) { return delay.remainingTime <= 0; });

    float factor = m_delays.empty() ? 1 : 0;
    for (const stTimeDelta& delay : m_delays)
        factor += delay.factor;
    m_deltaTime = m_deltaTimeNoDelay * factor;
}

std::shared_ptr<GameObject> GameObject::GetTopOwner()
{
    const auto parent = m_parent.lock();
    // An object whose parent is gone counts as its own top owner. Parents must not form a ring, or
    // this would never end.
    return parent ? parent->GetTopOwner() : shared_from_this();
}

} // namespace ActionGame
