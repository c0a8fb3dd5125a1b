#pragma once

#include "game/core/AppLanguageType.h"

enum class ENUM_SCENE : int { None = 0, Splash = 1, LogIn = 2, Loading = 3, OutGame = 4, InGame = 5 };

// A popup of a higher priority lies above every popup of a lower one.
enum class LayerZOrderPriority : int { Normal = 0, Pause = 2, CommonPopup = 3 };

// The displays at the top of the home screen and of out-game popups.
enum class AssetUiType : int { Level = 0, Ticket = 1, Gold = 2, Gem = 3 };
inline constexpr int kAssetUiTypeCount = 4;

// The pages of the home screen. The value is also the index of the page's tab and of its menu button.
enum class OutgameMenuType : int { None = -1, Shop = 0, Equipment = 1, Play = 2, Ability = 3, Achievement = 4 };
using HomeMenuType = OutgameMenuType;
inline constexpr int kHomeMenuCount = 5;

enum class ENUM_SLIP_CHECK_DIRECTION : int { HORIZON = 0, VERTICAL = 1 };
