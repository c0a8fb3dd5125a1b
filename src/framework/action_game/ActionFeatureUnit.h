#pragma once

#include "framework/action_game/BaseGameFeatureUnit.h"

// The world feature of an action game. It behaves as its base does, under a name and an instance of its own.
class ActionFeatureUnit : public BaseGameFeature::BaseGameFeatureUnit, public Core::CurrentInstance<ActionFeatureUnit> {
    DECLARE_CLASS(ActionFeatureUnit)
    using Core::CurrentInstance<ActionFeatureUnit>::ms_pSingleton;

    ActionFeatureUnit() : Core::CurrentInstance<ActionFeatureUnit>(this) {}
};
