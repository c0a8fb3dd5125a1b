#pragma once

#include "platform/protocol/Variant.h"

#include <string>

// Database values as JSON, for tools and tests. Whole numbers and reals stay distinct: 1 is not 1.0.
namespace protocol {

// Compact, with sorted keys.
std::string toJson(const firebase::Variant& value);
// Throws std::runtime_error for a text that is not JSON.
firebase::Variant fromJson(const std::string& json);

} // namespace protocol
