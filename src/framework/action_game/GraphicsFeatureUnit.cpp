/*
 * Defines the feature's class record, whose registered name carries no namespace.
 */
#include "framework/action_game/GraphicsFeatureUnit.h"

namespace GraphicsFeature {

DEFINE_CLASS(GraphicsFeatureUnit, "GraphicsFeatureUnit", ActionGame::FeatureUnit);

} // namespace GraphicsFeature
