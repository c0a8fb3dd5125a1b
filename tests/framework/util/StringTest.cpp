/*
 * Checks the string class: where its characters are kept, how it edits, splits and converts, and
 * how it matches patterns. Short texts live inside the object and longer ones on the heap, and
 * HeapCapacity tells the two apart by being 0 for the first.
 */
#include "framework/util/String.h"
#include "framework/math/Matrix44.h"
#include "framework/util/Map.h"

#include <gmock/gmock.h>

using Util::String;
using Strings = Util::Array<String>;

TEST(String, MovesToTheHeapAtThirtyTwoCharactersAndStaysThere)
{
    String text(std::string(31, 'x'));
    EXPECT_EQ(text.HeapCapacity(), 0);
    text += "y";
    // Appending grows by half, 32 + 16 = 48, to leave room for more, while building from a
    // 32-character text takes just 33, its length and the terminator.
    EXPECT_EQ(text.HeapCapacity(), 48);
    text = "abc";
    EXPECT_EQ(text.HeapCapacity(), 48);
    EXPECT_EQ(String(text).HeapCapacity(), 0);
    text.SetCharPtr(nullptr);
    EXPECT_EQ(text.HeapCapacity(), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(String(std::string(32, 'x')).HeapCapacity(), 33);
    EXPECT_EQ(String::StaticFormat("%5000d", 1).Length(), 4095);
}

TEST(String, TakesPiecesOfItself)
{
    String text = "0123456789";
    for (int i = 0; i < 4; ++i)
        text += text;
    EXPECT_EQ(text.Length(), 160);
    // The source lies inside the buffer being replaced, so it must be read before that is
    // released; 160 - 155 leaves five characters.
    text.SetCharPtr(text.c_str() + 155);
    EXPECT_EQ(text, "56789");
}

TEST(String, SplitsPaths)
{
    // A closing slash belongs to the last directory, so a/b/c/ counts as c inside a/b/. Without a
    // separator the whole name comes back.
    const char* cases[][3] = {{"a/b/c/file", "a/b/c/", "c"},
                              {"a/b/c/", "a/b/", "b"},
                              {"file.txt", "file.txt", ""},
                              {"dir\\file", "dir\\", ""},
                              {"c:file", "c:", ""}};
    for (const auto& [path, directory, lastDirectory] : cases) {
        EXPECT_EQ(String(path).ExtractDirName(), directory);
        EXPECT_EQ(String(path).ExtractLastDirName(), lastDirectory);
    }
    String name = "archive.tar.gz";
    EXPECT_EQ(name.GetFileExtension(), "gz");
    name.ChangeFileExtension("xml");
    EXPECT_EQ(name, "archive.tar.xml");
}

TEST(String, EditsInPlace)
{
    String text = " \taXa; b \t";
    text.Trim(" \t");
    text.SubstituteString("a", "aa");
    text.SubstituteString("", "never");
    text.Strip(";");
    text.ToLower();
    text.FirstCharToUpper();
    EXPECT_EQ(text, "Aaxaa");
    EXPECT_EQ(text.FindStringIndex("aa", 1), 3);
    EXPECT_EQ(text.FindStringIndex("", text.Length()), -1);
    char buffer[3];
    // Room for two characters and the terminator, so the copy is cut and the result is false.
    EXPECT_FALSE(text.CopyToBuffer(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Aa");
    text.Trim("Aax");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(String, TokenizesWithAndWithoutFences)
{
    EXPECT_EQ(String(",,a,, b").Tokenize(" ,"), (Strings{"a", "b"}));
    // A quote inside a token stays, a quoted pair may be empty or hold blanks, and an unclosed
    // quote is dropped and its text split as usual.
    EXPECT_EQ(String(R"(x "" "two three" a"b "open end)").Tokenize(" ", '"'),
              (Strings{"x", "", "two three", "a\"b", "open", "end"}));
    const auto pairs = String::ParseKeyValuePairs("zeta=\"x y\" alpha=1 beta");
    EXPECT_EQ(pairs.KeysAs(), (Strings{"alpha", "beta", "zeta"}));
    EXPECT_EQ(String::Concatenate(pairs.ValuesAs(), "|"), "1||x y");
}

TEST(String, ConvertsToOtherTypes)
{
    for (const char* word : {"yes", "on", "true", "TRUE", "True"})
        EXPECT_TRUE(String(word).AsBool()) << word;
    for (const char* word : {"1", "Yes", "false", ""})
        EXPECT_FALSE(String(word).AsBool()) << word;
    EXPECT_EQ(String("1, 2, 3").AsFloat2(), (Math::float2{1, 5}));
    EXPECT_EQ(String("1 2 3 4").AsFloat2(), (Math::float2{1, 2}));
    EXPECT_EQ(String("4").AsFloat3(), (Math::float3{4, 0, 0}));
    EXPECT_EQ(String("1 2 3 4 5").AsMatrix44(), (Math::matrix44{{{1, 2, 3, 4}, {5}}}));
}

TEST(String, MatchesPatterns)
{
    // [9-0] works as a reversed range, and a backslash makes the next character literal.
    for (const char* pattern : {"data_[0-9]?.xml", "*", "*a*.xml*", "d\\ata_[9-0][a1].xml"})
        EXPECT_TRUE(String::MatchPattern("data_01.xml", pattern)) << pattern;
    for (const char* pattern : {"*.XML", "", "data_[1-9]*", "data_[0-]*", "data_01.xml?", "data_[", "data\\"})
        EXPECT_FALSE(String::MatchPattern("data_01.xml", pattern)) << pattern;
}

TEST(String, HashesAndOrdersBytesBeyondAscii)
{
    EXPECT_EQ(String().HashCode(), 0);
    EXPECT_EQ(String("RefCount").HashCode(), 945639977);
    EXPECT_EQ(String("한글").HashCode(), 1821970119);
    // Bytes compare as unsigned: 0xED, the first byte of the Korean text, would be negative as a
    // signed char and sort before z.
    EXPECT_LT(String("z"), String("한"));
}
