#pragma once

#include "framework/io/BinaryChannel.h"
#include "framework/io/StreamReader.h"
#include "framework/util/Blob.h"

namespace IO {

// Reads what a BinaryWriter wrote, by the same sequence of typed calls. Past the end of the stream numbers read as
// zero, strings and blobs hold what was there, and HasFailed() turns true.
class BinaryReader final : public StreamReader {
    DECLARE_CLASS(BinaryReader)

    // Both are set before Open.
    void SetMemoryMappingEnabled(bool enabled) { m_channel.mappingEnabled = enabled; }
    void SetStreamByteOrder(std::endian order) { m_channel.byteOrder = order; }

    bool Open() override;
    void Close() override;
    // Whether a read since Open came up short. Loops over a stored count must stop on it.
    bool HasFailed() const { return m_failed; }

    char ReadChar();
    unsigned char ReadUChar();
    short ReadShort();
    unsigned short ReadUShort();
    int ReadInt();
    unsigned ReadUInt();
    long ReadLong();
    float ReadFloat();
    double ReadDouble();
    bool ReadBool();
    float ReadFloatFromNormalizedUByte2();
    float ReadFloatFromUnsignedNormalizedUByte2();
    Util::String ReadString();
    Util::Blob ReadBlob();
    Math::float2 ReadFloat2();
    Math::float3 ReadFloat3();
    Math::float4 ReadFloat4();
    Math::point ReadPoint();
    Math::vector ReadVector();
    Math::matrix44 ReadMatrix44();
    void ReadRawData(void* buffer, int size);

private:
    template <class T>
    T readNumber();
    std::string readBytes(int size);

    BinaryChannel m_channel;
    bool m_failed = false;
};

} // namespace IO
