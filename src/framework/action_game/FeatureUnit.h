#pragma once

#include "framework/action_game/Manager.h"

namespace ActionGame {

// One feature of a game, run by the game server. It passes every hook on to its managers, in the order of attachment.
class FeatureUnit : public Core::RefCount {
    DECLARE_CLASS(FeatureUnit)

    virtual void OnActivate();
    // Also lets go of the managers.
    virtual void OnDeactivate();
    bool IsActive() const { return m_active; }

    virtual void OnLoad();
    virtual void OnStart();
    virtual void OnEnd();
    virtual void OnSave();
    virtual void OnBeginFrame();
    virtual void OnFrame();
    virtual void OnEndFrame();

    // Activates the manager.
    virtual void AttachManager(const std::shared_ptr<Manager>& manager);
    // Where a subclass attaches its managers.
    virtual void InitManagers() {}

    // Takes effect when the next frame begins, so that no frame is run by halves.
    virtual void SetPause(bool paused) { m_pauseRequested = paused; }
    bool IsPause() const { return m_paused; }

private:
    std::vector<std::shared_ptr<Manager>> m_managers;
    bool m_active = false;
    bool m_pauseRequested = false;
    bool m_paused = false;
};

} // namespace ActionGame
