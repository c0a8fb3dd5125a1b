/*
 * Pins down the byte layout of the binary streams and how they behave at the end of the data.
 * Values are written to a memory stream, compared byte by byte and read back in the same order,
 * since the layout has no type marks.
 */
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/MemoryStream.h"
#include "framework/math/Matrix44.h"

#include <gtest/gtest.h>

using namespace IO;
using namespace std::string_view_literals;

TEST(BinaryStreams, ValuesHaveTheirFixedFormAndReadBack)
{
    const auto stream = MemoryStream::Create();
    BinaryWriter writer;
    writer.SetStream(stream);
    writer.Open();
    writer.WriteInt(1);
    writer.WriteShort(-2);
    writer.WriteBool(true);
    writer.WriteString("abc");
    // Zero is stored as 0x7fff, which is 65535 / 2 cut down to 32767, so it reads back only
    // approximately.
    writer.WriteFloatAsNormalizedUByte2(0);
    writer.WriteBlob({});
    // Low bytes come first; the string has a two-byte length and no terminator, the empty blob
    // just a four-byte size. The sv suffix keeps the zero bytes inside the literal.
    EXPECT_EQ(stream->GetContent(), "\1\0\0\0\xfe\xff\1\3\0abc\xff\x7f\0\0\0\0"sv);
    writer.WritePoint({1, 2, 3});
    writer.WriteMatrix44(Math::matrix44::IDENTITY);
    writer.Close();

    for (const bool mapped : {false, true}) {
        BinaryReader reader;
        reader.SetMemoryMappingEnabled(mapped);
        reader.SetStream(stream);
        reader.Open();
        EXPECT_EQ(reader.ReadInt(), 1);
        EXPECT_EQ(reader.ReadShort(), -2);
        EXPECT_TRUE(reader.ReadBool());
        EXPECT_EQ(reader.ReadString(), "abc");
        EXPECT_NEAR(reader.ReadFloatFromNormalizedUByte2(), 0, 1e-4);
        EXPECT_EQ(reader.ReadBlob().Size(), 0);
        EXPECT_EQ(reader.ReadPoint(), Math::point(1, 2, 3));
        EXPECT_EQ(reader.ReadMatrix44(), Math::matrix44::IDENTITY);
        EXPECT_FALSE(reader.HasFailed());
        // Reading past the end gives zero and sets the failure flag.
        EXPECT_EQ(reader.ReadDouble(), 0);
        EXPECT_TRUE(reader.HasFailed());
    }
}

TEST(BinaryStreams, AMappedWriterSwapsBytesAndStopsAtTheEnd)
{
    const auto stream = MemoryStream::Create("......");
    stream->Open();
    BinaryWriter writer;
    writer.SetMemoryMappingEnabled(true);
    writer.SetStreamByteOrder(std::endian::big);
    writer.SetStream(stream);
    writer.Open();
    writer.WriteInt(0x61626364);
    // Only two of the six bytes are left, so "ef" is stored and "gh" is dropped without growing
    // the stream.
    writer.WriteInt(0x65666768);
    EXPECT_EQ(stream->GetContent(), "abcdef");
}

TEST(BinaryStreams, ABlobOfAnImpossibleSizeFails)
{
    // The sizes are INT32_MAX and -1, with just two bytes behind them.
    for (const auto bytes : {"\xff\xff\xff\x7fxy"sv, "\xff\xff\xff\xffxy"sv}) {
        BinaryReader reader;
        reader.SetStream(MemoryStream::Create(bytes));
        reader.Open();
        EXPECT_LE(reader.ReadBlob().Size(), 2);
        EXPECT_TRUE(reader.HasFailed());
    }
}
