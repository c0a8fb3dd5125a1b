#include "framework/util/SHA1.h"

#include "framework/util/StringHelpers.h"

#include <bit>

namespace {

constexpr int kRounds = 80;
constexpr int kRoundsPerStage = 20;

// The round's logical function plus its constant.
std::uint32_t mix(int round, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    switch (round / kRoundsPerStage) {
    case 0: return ((b & c) | (~b & d)) + 0x5a827999;
    case 1: return (b ^ c ^ d) + 0x6ed9eba1;
    case 2: return ((b & c) | (b & d) | (c & d)) + 0x8f1bbcdc;
    default: return (b ^ c ^ d) + 0xca62c1d6;
    }
}

} // namespace

void SHA1::addBytes(const char* data, int count)
{
    for (int i = 0; i < count; ++i)
        addByte(static_cast<unsigned char>(data[i]));
}

void SHA1::addByte(unsigned char byte)
{
    m_block[m_byteCount++ % kBlockSize] = byte;
    if (m_byteCount % kBlockSize == 0)
        digestBlock();
}

void SHA1::digestBlock()
{
    std::uint32_t words[kRounds] = {};
    for (int i = 0; i < kBlockSize; ++i)
        words[i / 4] = words[i / 4] << 8 | m_block[i];
    for (int i = kBlockSize / 4; i < kRounds; ++i)
        words[i] = std::rotl(words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16], 1);

    auto working = m_state;
    for (int round = 0; round < kRounds; ++round) {
        const auto [a, b, c, d, e] = working;
        working = {std::rotl(a, 5) + mix(round, b, c, d) + e + words[round], a, std::rotl(b, 30), c, d};
    }
    for (std::size_t i = 0; i < m_state.size(); ++i)
        m_state[i] += working[i];
}

SHA1::Digest SHA1::getDigest() const
{
    // The padding is a one bit, then zeros, then the length in bits, which ends a block.
    const std::uint64_t bitCount = m_byteCount * 8;
    SHA1 padded = *this;
    padded.addByte(0x80);
    while (padded.m_byteCount % kBlockSize != kBlockSize - sizeof bitCount)
        padded.addByte(0);
    for (int shift = 56; shift >= 0; shift -= 8)
        padded.addByte(static_cast<unsigned char>(bitCount >> shift));

    Digest digest;
    for (std::size_t i = 0; i < m_state.size(); ++i)
        storeBigEndianUint(&digest[i * 4], padded.m_state[i]);
    return digest;
}

std::string SHA1::hexPrinter(const unsigned char* bytes, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += formatA("%02x", bytes[i]);
    return text;
}

void SHA1::storeBigEndianUint(unsigned char* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}
