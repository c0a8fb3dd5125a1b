/*
 * Numbers five menu states, where zero means Normal rather than None.
 */
#pragma once

enum class ENUM_MENU_STATE_BIT : int { Normal = 0, Disabled = 1, Pressed = 2, Selected = 3, None = 4 };
