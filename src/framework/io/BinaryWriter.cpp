/*
 * Encodes typed values into the layout that BinaryReader expects. Numbers end in one template that
 * sets the byte order, while texts and blobs put their length before their raw bytes. Compound
 * values are split into single floats, so each component is reordered on its own. Open has to
 * succeed first, because a channel without a stream drops what it is given.
 */
#include "framework/io/BinaryWriter.h"

#include "framework/core/Log.h"
#include "framework/math/Matrix44.h"

#include <algorithm>
#include <climits>

namespace IO {

DEFINE_CLASS(BinaryWriter, "IO::BinaryWriter", StreamWriter);

bool BinaryWriter::Open()
{
    if (!StreamWriter::Open())
        return false;
    m_channel.attach(*GetStream());
    return true;
}

void BinaryWriter::Close()
{
    StreamWriter::Close();
    m_channel.detach();
}

void BinaryWriter::WriteRawData(const void* data, int size)
{
    m_channel.write(data, size);
}

// The value is a copy, so it can be reordered in place without changing the caller's.
template <class T>
void BinaryWriter::writeNumber(T value)
{
    m_channel.reorder(&value, sizeof value);
    m_channel.write(&value, sizeof value);
}

void BinaryWriter::WriteChar(char value)
{
    writeNumber(value);
}

void BinaryWriter::WriteUChar(unsigned char value)
{
    writeNumber(value);
}

void BinaryWriter::WriteShort(short value)
{
    writeNumber(value);
}

void BinaryWriter::WriteUShort(unsigned short value)
{
    writeNumber(value);
}

void BinaryWriter::WriteInt(int value)
{
    writeNumber(value);
}

void BinaryWriter::WriteUInt(unsigned value)
{
    writeNumber(value);
}

// Stores as many bytes as the host's long has, which differs between platforms.
void BinaryWriter::WriteLong(long value)
{
    writeNumber(value);
}

void BinaryWriter::WriteFloat(float value)
{
    writeNumber(value);
}

void BinaryWriter::WriteDouble(double value)
{
    writeNumber(value);
}

// Stored as one byte of 0 or 1, whatever size the host gives a bool.
void BinaryWriter::WriteBool(bool value)
{
    WriteUChar(value ? 1 : 0);
}

// -1 gives 0, 1 gives 65535, and 0 gives 32767 because the fraction is cut off. The caller keeps
// to the range: 1.1 would give 68811, which wraps to 3275 in 16 bits.
void BinaryWriter::WriteFloatAsNormalizedUByte2(float value)
{
    WriteUShort(static_cast<int>((value + 1.0f) * BinaryChannel::kSignedNormalScale));
}

void BinaryWriter::WriteFloatAsUnsignedNormalizedUByte2(float value)
{
    WriteUShort(static_cast<int>(value * BinaryChannel::kUnsignedNormalScale));
}

void BinaryWriter::WriteString(const Util::String& text)
{
    // The length has to fit the 16-bit prefix. Uncut, 65537 bytes would be announced as 1, and the
    // reader would take the rest for the next values. No terminating zero is stored.
    const int length = std::min(text.Length(), USHRT_MAX);
    if (length < text.Length())
        g_error("BinaryWriter: a text of %d bytes was cut to %d", text.Length(), length);
    WriteUShort(length);
    WriteRawData(text.c_str(), length);
}

// An empty blob is stored as its length alone.
void BinaryWriter::WriteBlob(const Util::Blob& blob)
{
    WriteInt(blob.Size());
    WriteRawData(blob.GetPtr(), blob.Size());
}

void BinaryWriter::WriteFloat2(const Math::float2& value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void BinaryWriter::WriteFloat3(const Math::float3& value)
{
    WriteFloat2({value.x, value.y});
    WriteFloat(value.z);
}

void BinaryWriter::WriteFloat4(const Math::float4& value)
{
    WriteFloat3(value.xyz());
    WriteFloat(value.w);
}

// Only x, y and z are stored, which is what ReadPoint takes back.
void BinaryWriter::WritePoint(const Math::point& value)
{
    WriteFloat3(value.xyz());
}

void BinaryWriter::WriteVector(const Math::vector& value)
{
    WriteFloat3(value.xyz());
}

// Goes row by row, in the same order as ReadMatrix44.
void BinaryWriter::WriteMatrix44(const Math::matrix44& value)
{
    for (const auto& row : value.m)
        for (const float element : row)
            WriteFloat(element);
}

} // namespace IO
