#pragma once

#include "framework/action_game/FeatureUnit.h"
#include "framework/core/CurrentInstance.h"

namespace GraphicsFeature {

// The feature under which a game keeps the managers that draw it.
class GraphicsFeatureUnit : public ActionGame::FeatureUnit, public Core::CurrentInstance<GraphicsFeatureUnit> {
    DECLARE_CLASS(GraphicsFeatureUnit)

    GraphicsFeatureUnit() : CurrentInstance(this) {}

    virtual void OnConfigureDisplay() {}
};

} // namespace GraphicsFeature
