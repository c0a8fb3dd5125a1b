/*
 * Ties ActionFeatureUnit to its class name and its base class.
 */
#include "framework/action_game/ActionFeatureUnit.h"

DEFINE_CLASS(ActionFeatureUnit, "ActionFeatureUnit", BaseGameFeature::BaseGameFeatureUnit);
