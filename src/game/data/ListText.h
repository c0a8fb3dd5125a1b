#pragma once

#include "framework/util/String.h"

#include <vector>

// Between lists and comma-separated text. Reading drops the empty pieces.

std::vector<int> ArrayIntFromString(const Util::String& text);
Util::String StringFromArrayInt(const std::vector<int>& numbers);
// Each piece loses its outer blanks.
Util::Array<Util::String> ArrayStringFromString(const Util::String& text);
