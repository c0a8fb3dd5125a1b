#pragma once

#include "framework/messaging/Dispatcher.h"

namespace ActionGame {

// Looks after one concern of a feature unit, which calls its hooks. It is a dispatcher for that concern's messages.
class Manager : public Messaging::Dispatcher {
    DECLARE_CLASS(Manager)

    virtual void OnActivate() { m_active = true; }
    virtual void OnDeactivate() { m_active = false; }
    bool IsActive() const { return m_active; }

    virtual void OnBeginFrame() {}
    virtual void OnFrame() {}
    virtual void OnEndFrame() {}
    virtual void OnLoad() {}
    virtual void OnSave() {}
    virtual void OnStart() {}
    virtual void OnEnd() {}

    virtual void SendMsg(const std::shared_ptr<Messaging::Message>& message) { HandleMessage(message); }

    int GetGameKey() const { return m_gameKey; }
    void SetGameKey(int key) { m_gameKey = key; }

private:
    int m_gameKey = -1;
    bool m_active = false;
};

} // namespace ActionGame
