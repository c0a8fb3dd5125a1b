/*
 * Decodes typed values that lie end to end in a stream. Numbers go through one template that
 * fetches the bytes and then corrects their order, and compound types are built from those reads.
 * Strings and blobs are a length followed by that many bytes. A short read sets a flag that lasts
 * until the next successful Open, so a caller can read a whole group and check once.
 */
#include "framework/io/BinaryReader.h"

#include "framework/math/Matrix44.h"

#include <algorithm>

namespace IO {

DEFINE_CLASS(BinaryReader, "IO::BinaryReader", StreamReader);

// The base class opens first, because attach may map the stream and ask for its size.
bool BinaryReader::Open()
{
    if (!StreamReader::Open())
        return false;
    m_channel.attach(*GetStream());
    m_failed = false;
    return true;
}

void BinaryReader::Close()
{
    StreamReader::Close();
    m_channel.detach();
}

// Clears the part that did not arrive, so the buffer holds no stale bytes: with 5 of 8 delivered,
// the last 3 become zero. The byte order is left as stored.
void BinaryReader::ReadRawData(void* buffer, int size)
{
    const int delivered = m_channel.read(buffer, size);
    if (delivered < size) {
        std::fill_n(static_cast<char*>(buffer) + delivered, size - delivered, '\0');
        m_failed = true;
    }
}

// A number that arrives in part is dropped whole: 2 bytes of an int give 0, not half a value.
template <class T>
T BinaryReader::readNumber()
{
    T value{};
    if (m_channel.read(&value, sizeof value) < static_cast<int>(sizeof value)) {
        m_failed = true;
        return {};
    }
    m_channel.reorder(&value, sizeof value);
    return value;
}

// The size comes from the stream and may be nonsense, so memory is taken only as the bytes arrive.
std::string BinaryReader::readBytes(int size)
{
    // If the stream holds 100 bytes but the size claims two billion, one chunk is taken, cut back
    // to 100 bytes, and the loop ends.
    constexpr int kChunkSize = 65536;
    std::string bytes;
    int missing = size;
    while (missing > 0) {
        const std::size_t start = bytes.size();
        const int wanted = std::min(missing, kChunkSize);
        bytes.resize(start + wanted);
        const int delivered = m_channel.read(&bytes[start], wanted);
        bytes.resize(start + delivered);
        missing -= delivered;
        if (delivered < wanted)
            break;
    }
    // This also catches a negative size, which skips the loop and leaves missing below zero. The
    // result is then empty and marked as failed.
    if (missing != 0)
        m_failed = true;
    return bytes;
}

char BinaryReader::ReadChar()
{
    return readNumber<char>();
}

unsigned char BinaryReader::ReadUChar()
{
    return readNumber<unsigned char>();
}

short BinaryReader::ReadShort()
{
    return readNumber<short>();
}

unsigned short BinaryReader::ReadUShort()
{
    return readNumber<unsigned short>();
}

int BinaryReader::ReadInt()
{
    return readNumber<int>();
}

unsigned BinaryReader::ReadUInt()
{
    return readNumber<unsigned>();
}

// The width is that of the host's long, 4 or 8 bytes by platform, so writer and reader must agree
// on it.
long BinaryReader::ReadLong()
{
    return readNumber<long>();
}

float BinaryReader::ReadFloat()
{
    return readNumber<float>();
}

double BinaryReader::ReadDouble()
{
    return readNumber<double>();
}

bool BinaryReader::ReadBool()
{
    return ReadUChar() != 0;
}

// Maps 0 to -1 and 65535 to 1, since 65535 / 32767.5 is 2.
float BinaryReader::ReadFloatFromNormalizedUByte2()
{
    return static_cast<float>(ReadUShort()) / BinaryChannel::kSignedNormalScale - 1.0f;
}

float BinaryReader::ReadFloatFromUnsignedNormalizedUByte2()
{
    return static_cast<float>(ReadUShort()) / BinaryChannel::kUnsignedNormalScale;
}

Util::String BinaryReader::ReadString()
{
    return readBytes(ReadUShort());
}

// The length is a signed int, unlike the 16-bit length of a string.
Util::Blob BinaryReader::ReadBlob()
{
    const std::string bytes = readBytes(ReadInt());
    return {bytes.data(), static_cast<int>(bytes.size())};
}

// Braces evaluate from left to right, so the components are read in order.
Math::float2 BinaryReader::ReadFloat2()
{
    return {ReadFloat(), ReadFloat()};
}

Math::float3 BinaryReader::ReadFloat3()
{
    return {ReadFloat(), ReadFloat(), ReadFloat()};
}

Math::float4 BinaryReader::ReadFloat4()
{
    return {ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
}

Math::point BinaryReader::ReadPoint()
{
    return {ReadFloat(), ReadFloat(), ReadFloat()};
}

Math::vector BinaryReader::ReadVector()
{
    return {ReadFloat(), ReadFloat(), ReadFloat()};
}

Math::matrix44 BinaryReader::ReadMatrix44()
{
    Math::matrix44 matrix;
    for (auto& row : matrix.m)
        for (float& value : row)
            value = ReadFloat();
    return matrix;
}

} // namespace IO
