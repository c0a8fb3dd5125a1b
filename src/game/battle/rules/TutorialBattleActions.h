#pragma once

#include <optional>
#include <string_view>

class LayerInGameInterface;
namespace Util {
class String;
}

// What a tutorial step can ask of the battle screen, by the names of the tutorial table. Each is done at once.

// Empty when the action is none of them; otherwise whether it takes an argument.
std::optional<bool> tutorialBattleActionTakesArgument(std::string_view action);
// The argument is empty for an action that takes none. An action that is none of them does nothing.
void runTutorialBattleAction(LayerInGameInterface& battle, std::string_view action, const Util::String& argument);
