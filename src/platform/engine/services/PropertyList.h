#pragma once

#include "platform/engine/base/Value.h"

#include <string_view>

namespace engine {

// Reads an XML property list (dict, array, string, integer, real, true, false). The value is null when the file is
// missing or malformed.
Value readPropertyList(std::string_view fileName);
Value parsePropertyList(std::string_view xml);

} // namespace engine
