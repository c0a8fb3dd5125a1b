#pragma once

#include <string>

namespace engine {
class Scene;
}

namespace drive {

// A scene that shows one scene file as it looks once it has opened, with its fixed texts in the language ("en", "kr").
engine::Scene* makeBareScene(const std::string& file, const std::string& language);

} // namespace drive
