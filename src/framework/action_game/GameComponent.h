#pragma once

#include "framework/messaging/Port.h"

namespace ActionGame {

class GameObject;

// One piece of a game object's behaviour, and a port for the messages that the piece wants. To be called every frame,
// it registers with its object in SetupCallbacks and overrides the matching hook.
class GameComponent : public Messaging::Port, public std::enable_shared_from_this<GameComponent> {
    DECLARE_CLASS(GameComponent)

    enum ENUM_CALLBACK_TYPE : int { BeginFrame = 0, EndFrame = 1, Frame = 2, CallbackTypeCount };

    virtual void SetupDefaultProperty() {}
    virtual void SetupCallbacks() {}
    virtual void OnActivate() { m_active = true; }
    virtual void OnDeactivate() { m_active = false; }
    bool IsActive() const { return m_active; }
    virtual void OnLoad() {}
    virtual void OnStart() {}
    virtual void OnSave() {}
    // These three report an error unless they are overridden.
    virtual void OnBeginFrame();
    virtual void OnEndFrame();
    virtual void OnFrame();
    virtual void DrawDebug() {}

    std::shared_ptr<GameObject> GetGameObject() const { return m_gameObject.lock(); }
    void SetGameObject(const std::shared_ptr<GameObject>& object) { m_gameObject = object; }
    void ClearGameObject() { m_gameObject.reset(); }

private:
    std::weak_ptr<GameObject> m_gameObject;
    bool m_active = false;
};

} // namespace ActionGame
