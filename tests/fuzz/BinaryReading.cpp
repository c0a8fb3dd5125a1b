// Binary files as the framework reads them. The first byte chooses mapping and byte order; after that the stream says
// itself which value comes next, one byte before each, until a read runs past the end.

#include "QuietConsole.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/MemoryStream.h"
#include "framework/math/Matrix44.h"
#include "framework/math/Vectors.h"

#include <bit>
#include <string>

// Returns 0 whatever the input does; a fault shows as a crash or a sanitizer report, so the values
// read are thrown away.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    quietTheConsole();
    IO::BinaryReader reader;
    // Bit 0 switches mapping and bit 1 the byte order, so a first byte of 3 means mapped and
    // big-endian.
    reader.SetMemoryMappingEnabled(data[0] & 1);
    reader.SetStreamByteOrder(data[0] & 2 ? std::endian::big : std::endian::little);
    // With a single input byte the stream is empty.
    reader.SetStream(IO::MemoryStream::Create(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)));
    if (!reader.Open())
        return 0;
    char raw[64];
    // Each pass reads at least the choosing byte, so the input runs out and the loop ends. The
    // pass in which that read fails still runs one case.
    while (!reader.HasFailed()) {
        // The divisor matches the cases, 0 to 18 and the default for 19; changing it gives stored
        // inputs another meaning.
        switch (reader.ReadUChar() % 20) {
        case 0: (void)reader.ReadChar(); break;
        case 1: (void)reader.ReadShort(); break;
        case 2: (void)reader.ReadUShort(); break;
        case 3: (void)reader.ReadInt(); break;
        case 4: (void)reader.ReadUInt(); break;
        case 5: (void)reader.ReadLong(); break;
        case 6: (void)reader.ReadFloat(); break;
        case 7: (void)reader.ReadDouble(); break;
        case 8: (void)reader.ReadBool(); break;
        case 9: (void)reader.ReadFloatFromNormalizedUByte2(); break;
        case 10: (void)reader.ReadFloatFromUnsignedNormalizedUByte2(); break;
        case 11: (void)reader.ReadString(); break;
        case 12: (void)reader.ReadBlob(); break;
        case 13: (void)reader.ReadFloat2(); break;
        case 14: (void)reader.ReadFloat3(); break;
        case 15: (void)reader.ReadFloat4(); break;
        case 16: (void)reader.ReadPoint(); break;
        case 17: (void)reader.ReadVector(); break;
        case 18: (void)reader.ReadMatrix44(); break;
        // The length is at most 63, within raw.
        default: reader.ReadRawData(raw, reader.ReadUChar() % sizeof raw); break;
        }
    }
    reader.Close();
    return 0;
}
