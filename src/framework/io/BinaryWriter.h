#pragma once

#include "framework/io/BinaryChannel.h"
#include "framework/io/StreamWriter.h"
#include "framework/util/Blob.h"

namespace IO {

// Lays typed values end to end in a stream, with no tags, names or padding.
class BinaryWriter final : public StreamWriter {
    DECLARE_CLASS(BinaryWriter)

    // Both are set before Open. A mapped writer overwrites the stream's content and cannot lengthen it.
    void SetMemoryMappingEnabled(bool enabled) { m_channel.mappingEnabled = enabled; }
    void SetStreamByteOrder(std::endian order) { m_channel.byteOrder = order; }

    bool Open() override;
    void Close() override;

    void WriteChar(char value);
    void WriteUChar(unsigned char value);
    void WriteShort(short value);
    void WriteUShort(unsigned short value);
    void WriteInt(int value);
    void WriteUInt(unsigned value);
    void WriteLong(long value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBool(bool value);
    // A value of [-1, 1], or of [0, 1], in 16 bits.
    void WriteFloatAsNormalizedUByte2(float value);
    void WriteFloatAsUnsignedNormalizedUByte2(float value);
    // A text of more than 65535 bytes is cut, and reported.
    void WriteString(const Util::String& text);
    void WriteBlob(const Util::Blob& blob);
    void WriteFloat2(const Math::float2& value);
    void WriteFloat3(const Math::float3& value);
    void WriteFloat4(const Math::float4& value);
    void WritePoint(const Math::point& value);
    void WriteVector(const Math::vector& value);
    void WriteMatrix44(const Math::matrix44& value);
    void WriteRawData(const void* data, int size);

private:
    template <class T>
    void writeNumber(T value);

    BinaryChannel m_channel;
};

} // namespace IO
