#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

// Hands the JSON object in a file of the profile to `take`. Answers false if there is no such file, or if it is
// damaged (no object, or `take` throws a JSON error): then it is kept as "<path>.damaged" and the player is told.
bool readJsonFile(const std::string& path, const std::function<void(const nlohmann::json&)>& take);
// A failure is named on standard error.
void writeJsonFile(const std::string& path, const nlohmann::json& content);

} // namespace engine
