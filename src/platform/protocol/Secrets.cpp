/*
 * Makes random hexadecimal digits and digests with libsodium, and derives device user ids from
 * such digests. The functions that call the library ready it themselves, so callers need no set
 * order.
 */
#include "platform/protocol/Secrets.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace protocol {

namespace {

std::string toHex(const std::vector<unsigned char>& bytes)
{
    // One more than the digits, for the zero that sodium_bin2hex writes at the end; it is dropped
    // below.
    std::string digits(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(digits.data(), digits.size(), bytes.data(), bytes.size());
    digits.pop_back();
    return digits;
}

} // namespace

void initializeCryptography()
{
    // Runs once, and its outcome is kept: after a failure, later calls throw too.
    static const bool isReady = sodium_init() >= 0;
    if (!isReady)
        throw std::runtime_error("the cryptography library cannot start");
}

std::string randomDigits(size_t length)
{
    initializeCryptography();
    // Rounded up for odd lengths: 5 digits take 3 bytes, whose 6 digits are then cut to 5.
    std::vector<unsigned char> bytes((length + 1) / 2);
    randombytes_buf(bytes.data(), bytes.size());
    return toHex(bytes).substr(0, length);
}

std::string digestOf(std::string_view secret)
{
    initializeCryptography();
    std::vector<unsigned char> digest(kSecretLength / 2);
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    return toHex(digest);
}

bool isWellFormedSecret(std::string_view secret)
{
    return secret.size() == kSecretLength && secret.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string deviceUserId(std::string_view secret)
{
    // The prefix makes this differ from the plain digest of the same secret. Changing it or the
    // length would change the id of existing device accounts.
    return digestOf("device account " + std::string(secret)).substr(0, kUserIdLength);
}

} // namespace protocol
