#include "game/screens/login/CredentialRules.h"

#include <algorithm>

namespace {

constexpr size_t kMinEmailLength = 6;
constexpr size_t kMaxEmailLength = 40;
constexpr size_t kMinEndingLength = 2;
constexpr size_t kMinPasswordLength = 8;
constexpr size_t kMaxPasswordLength = 15;

bool isLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool isAcceptableEmail(std::string_view email)
{
    const auto isAllowed = [](char c) { return isLetterOrDigit(c) || c == '@' || c == '.'; };
    if (email.size() < kMinEmailLength || email.size() > kMaxEmailLength || !std::ranges::all_of(email, isAllowed) ||
        std::ranges::count(email, '@') != 1)
        return false;

    const size_t lastDot = email.rfind('.');
    return lastDot != std::string_view::npos && lastDot > email.find('@') + 1 &&
           lastDot + kMinEndingLength < email.size();
}

bool isAcceptablePassword(std::string_view password)
{
    return password.size() >= kMinPasswordLength && password.size() <= kMaxPasswordLength &&
           std::ranges::all_of(password, isLetterOrDigit);
}
