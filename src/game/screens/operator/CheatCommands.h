#pragma once

#include <string>
#include <string_view>
#include <vector>

// The commands of the developer console. A command is a word and then numbers: "additem 100 500".
namespace CheatCommands {

// In the order in which the console offers them.
std::vector<std::string_view> names();

// Runs a command, saves what it changed of the player's record, and answers its result text. A command that is
// refused changes nothing.
std::string run(const std::string& command);

} // namespace CheatCommands
