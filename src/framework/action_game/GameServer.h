#pragma once

#include "framework/action_game/FeatureUnit.h"
#include "framework/core/CurrentInstance.h"

namespace ActionGame {

// Runs a game that is made of feature units, frame by frame, in the order in which they were attached.
class GameServer : public Core::RefCount, public Core::CurrentInstance<GameServer> {
    DECLARE_CLASS(GameServer)

    GameServer() : CurrentInstance(this) {}

    // These activate and deactivate the feature.
    void AttachGameFeature(const std::shared_ptr<FeatureUnit>& feature);
    void RemoveGameFeature(const std::shared_ptr<FeatureUnit>& feature);
    // By the exact registered name: a subclass does not count.
    bool IsFeatureAttached(const Util::String& className) const;

    virtual bool Start();
    virtual void Stop();
    bool HasStarted() const { return m_started; }
    // Every feature begins the frame before any runs it, and runs it before any ends it.
    virtual void OnFrame();
    virtual void NotifyGameLoad();
    virtual void NotifyGameSave();

private:
    bool m_started = false;
    Util::Array<std::shared_ptr<FeatureUnit>> m_features;
};

} // namespace ActionGame
