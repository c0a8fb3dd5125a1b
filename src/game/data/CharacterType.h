#pragma once

#include "game/core/EnumValue.h"

// The four tower kinds. All and None stand in where an effect reaches every kind or no kind is chosen.
enum class CharacterType : int { All = -2, None = -1, Kind0 = 0, Kind1 = 1, Kind2 = 2, Kind3 = 3 };

constexpr int kCharacterTypeCount = 4;
constexpr CharacterType kCharacterTypes[] = {CharacterType::Kind0, CharacterType::Kind1, CharacterType::Kind2,
                                             CharacterType::Kind3};
