#pragma once

#include "framework/action_game/FeatureUnit.h"
#include "framework/core/CurrentInstance.h"

namespace BaseGameFeature {

// The feature that sets the game's world up and takes it down.
class BaseGameFeatureUnit : public ActionGame::FeatureUnit, public Core::CurrentInstance<BaseGameFeatureUnit> {
    DECLARE_CLASS(BaseGameFeatureUnit)

    BaseGameFeatureUnit() : CurrentInstance(this) {}

    virtual void SetupEmptyWorld() {}
    // Has the game server tell every feature to load.
    virtual void SetupWorldFromCurrentLevel();
    virtual void CleanupWorld() {}
};

} // namespace BaseGameFeature
