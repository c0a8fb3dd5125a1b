/*
 * Turns a name into a table hash by running libsodium's crypto_shorthash over it and cutting the
 * result to a size_t.
 */
#include "service/database/KeyedHash.h"

#include "platform/protocol/Secrets.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace service {

namespace {

std::array<unsigned char, crypto_shorthash_KEYBYTES> makeKey()
{
    protocol::initializeCryptography();
    std::array<unsigned char, crypto_shorthash_KEYBYTES> key{};
    crypto_shorthash_keygen(key.data());
    return key;
}

} // namespace

size_t KeyedHash::of(std::string_view name)
{
    // Made on the first call, and just once even if threads race for it.
    static const std::array<unsigned char, crypto_shorthash_KEYBYTES> key = makeKey();
    std::array<unsigned char, crypto_shorthash_BYTES> hash{};
    crypto_shorthash(hash.data(), reinterpret_cast<const unsigned char*>(name.data()), name.size(), key.data());
    size_t folded = 0;
    // A wider size_t would make the copy read past the end of the hash.
    static_assert(sizeof folded <= crypto_shorthash_BYTES);
    std::memcpy(&folded, hash.data(), sizeof folded);
    return folded;
}

} // namespace service
