#pragma once

#include <string_view>

// What the login screen accepts before it asks the account service.

// 6 to 40 letters, digits and dots around one "@", with a domain and an ending of two characters or more.
bool isAcceptableEmail(std::string_view email);
// 8 to 15 letters and digits.
bool isAcceptablePassword(std::string_view password);
