#pragma once

// How the player signs in. On the desktop the platform's games account is the device account.
enum LoginMethod : int { LOGIN_METHOD_NONE = 0, LOGIN_METHOD_GPG = 1, LOGIN_METHOD_EMAIL = 2 };

// Keys of the key-value store, with which the next launch signs in by itself.
inline constexpr const char* kLastLoginMethodKey = "last_login_method";
inline constexpr const char* kLastEmailKey = "last_email";
