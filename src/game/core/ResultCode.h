#pragma once

#include "game/core/EnumValue.h"

// Result codes that the popup table can map to popups.
enum ENUM_RESULT : int { ENUM_RESULT_OK = 0 };
