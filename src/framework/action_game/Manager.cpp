/*
 * Defines the class record of Manager, with Messaging::Dispatcher as its parent.
 */
#include "framework/action_game/Manager.h"

namespace ActionGame {

DEFINE_CLASS(Manager, "ActionGame::Manager", Messaging::Dispatcher);

} // namespace ActionGame
