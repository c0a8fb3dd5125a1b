/*
 * Checks what a variant does with the value it holds: copying, releasing it on a change of type,
 * and reading it as another type. Failures to copy are reported as a line, which ReportedLines
 * collects.
 */
#include "framework/util/Variant.h"
#include "../ReportedLines.h"
#include "framework/math/Matrix44.h"
#include "framework/util/Blob.h"

#include <gmock/gmock.h>

using Util::Variant;
using Type = Variant::Type;

TEST(Variant, CopiesAreDeepAndOutliveTheOriginal)
{
    // Declared outside the block, so the originals are destroyed before the copies are read.
    Util::Array<Variant> copies;
    {
        Util::Array<Variant> originals{7,
                                       1.5f,
                                       true,
                                       "text",
                                       Math::float2{1, 2},
                                       Math::matrix44::IDENTITY,
                                       Util::Blob("ab", 2),
                                       std::vector{4, 5},
                                       Util::Array<Util::String>{"x"}};
        copies = originals;
        originals[3] = "changed";
    }
    EXPECT_EQ(copies[0].GetInt(), 7);
    EXPECT_EQ(copies[1].GetFloat(), 1.5f);
    EXPECT_EQ(copies[2].GetType(), Type::Bool);
    EXPECT_EQ(copies[3].GetString(), "text");
    // Two floats are read back as four, with the rest zero.
    EXPECT_EQ(copies[4].GetFloat4(), (Math::float4{1, 2, 0, 0}));
    EXPECT_EQ(copies[5].GetMatrix44(), Math::matrix44::IDENTITY);
    EXPECT_EQ(copies[6].GetBlob().Size(), 2);
    EXPECT_EQ(copies[7].GetIntVector(), (std::vector{4, 5}));
    EXPECT_EQ(copies[8].GetStringArray()[0], "x");
}

TEST(Variant, FreesItsObjectWhenItTakesAnotherType)
{
    const auto object = Core::RefCount::Create();
    Variant variant(object);
    EXPECT_EQ(Variant(variant).GetObject(), object);
    // The two owners are object and variant; the temporary copy has already let go.
    EXPECT_EQ(object.use_count(), 2);
    variant = "text";
    EXPECT_EQ(object.use_count(), 1);
    EXPECT_EQ(variant.GetType(), Type::String);
}

TEST(Variant, ReadsSafelyAsTheWrongType)
{
    EXPECT_EQ(Variant(3).GetString(), "");
    EXPECT_TRUE(Variant("3").GetIntArray().IsEmpty());
    // Text is not parsed: 3 as text reads as 0, whereas the number 3 converts to 3.0.
    EXPECT_EQ(Variant("3").GetInt(), 0);
    EXPECT_EQ(Variant(3).GetFloat(), 3.0f);
    // The low byte of 256 is zero, so reading one byte of the integer would give false.
    EXPECT_TRUE(Variant(256).GetBool());
}

TEST(Variant, ReportsACopyOfAPropertyOnlyType)
{
    ReportedLines reported;
    Variant wide;
    wide.SetType(Type::Int64);
    // The copy takes the type, yet still reports the error.
    EXPECT_EQ(Variant(wide).GetType(), Type::Int64);
    EXPECT_THAT(reported.lines, testing::ElementsAre("error:Variant::Copy(): invalid m_Type!\n"));
}
