#pragma once

#include "game/core/EnumValue.h"

// The game's language. Every value but Korean counts as English; Current asks for the language in force.
enum class AppLanguageType : int { Current = -1, Korean = 0, English = 1 };
