#pragma once

#include <array>
#include <cstdint>
#include <string>

// The SHA-1 digest of FIPS 180. Good for telling contents apart, not for secrets or signatures.
class SHA1 {
public:
    using Digest = std::array<unsigned char, 20>;

    void addBytes(const char* data, int count);
    // The digest of the bytes added so far; more may be added afterwards.
    Digest getDigest() const;

    // Two lower-case hexadecimal digits for each byte.
    static std::string hexPrinter(const unsigned char* bytes, int count);
    static void storeBigEndianUint(unsigned char* bytes, std::uint32_t value);

private:
    static constexpr int kBlockSize = 64;

    void addByte(unsigned char byte);
    void digestBlock();

    std::array<std::uint32_t, 5> m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    std::array<unsigned char, kBlockSize> m_block{};
    std::uint64_t m_byteCount = 0;
};
