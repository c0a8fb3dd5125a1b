#include "service/support/EndingsOfOneHash.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// The hash takes each 8 bytes in turn: it scrambles them, one to one, folds them into its state and multiplies that;
// a last mix of the state, one to one too, follows. So for any blocks before it there is one last block that brings
// the state to a chosen value, and among many blocks before it some give a last block of allowed bytes.
namespace {

constexpr size_t kBlock = 8;
constexpr uint64_t kMultiplier = (uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
constexpr uint64_t kSeed = 0xc70f6907;
constexpr uint64_t kInverse = [] {
    uint64_t inverse = kMultiplier;
    for (int step = 0; step < 6; ++step)
        inverse *= 2 - kMultiplier * inverse;
    return inverse;
}();
static_assert(kMultiplier * kInverse == 1);
constexpr uint64_t kState = 0x5eed;

uint64_t load(const char* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint64_t mix(uint64_t value)
{
    return value ^ (value >> 47);
}

uint64_t scramble(uint64_t block)
{
    return mix(block * kMultiplier) * kMultiplier;
}

uint64_t unscramble(uint64_t scrambled)
{
    return mix(scrambled * kInverse) * kInverse;
}

} // namespace

std::vector<std::string> endingsOfOneHash(const std::string& prefix, size_t count, std::string_view forbidden)
{
    std::array<bool, 256> isAllowed{};
    std::string allowed;
    for (char c = '!'; c <= '~'; ++c) {
        if (forbidden.find(c) == std::string_view::npos) {
            isAllowed[static_cast<unsigned char>(c)] = true;
            allowed += c;
        }
    }
    // The serial in the first block after the prefix takes 6 bits in each byte.
    constexpr size_t kDigits = 64;
    if (allowed.size() < kDigits)
        throw std::invalid_argument("too few bytes are allowed in an ending");
    const std::string pad((kBlock - prefix.size() % kBlock) % kBlock, allowed.front());
    const std::string head = prefix + pad;
    uint64_t state = kSeed ^ ((head.size() + 2 * kBlock) * kMultiplier);
    for (size_t at = 0; at < head.size(); at += kBlock)
        state = (state ^ scramble(load(head.data() + at))) * kMultiplier;
    std::vector<std::string> endings;
    std::string ending = pad + std::string(2 * kBlock, ' ');
    char* const serialDigits = ending.data() + pad.size();
    for (uint64_t serial = 0; endings.size() < count; ++serial) {
        for (size_t digit = 0; digit < kBlock; ++digit)
            serialDigits[digit] = allowed[(serial >> (6 * digit)) % kDigits];
        const uint64_t last = unscramble(kState ^ ((state ^ scramble(load(serialDigits))) * kMultiplier));
        unsigned char* const lastBlock = reinterpret_cast<unsigned char*>(serialDigits + kBlock);
        std::memcpy(lastBlock, &last, kBlock);
        size_t allowedBytes = 0;
        while (allowedBytes < kBlock && isAllowed[lastBlock[allowedBytes]])
            ++allowedBytes;
        if (allowedBytes == kBlock)
            endings.push_back(ending);
    }
    return endings;
}
