#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace protocol {

// Tokens and device secrets are this many hexadecimal digits, user ids that many.
constexpr size_t kSecretLength = 64;
constexpr size_t kUserIdLength = 28;

// Readies the cryptography library; harmless when repeated.
void initializeCryptography();

// Hexadecimal digits from the system's random source.
std::string randomDigits(size_t length);

// A one-way digest, in kSecretLength hexadecimal digits.
std::string digestOf(std::string_view secret);

bool isWellFormedSecret(std::string_view secret);

// A device account is nothing but its secret: the user id follows from it, and the service stores neither.
std::string deviceUserId(std::string_view secret);

} // namespace protocol
