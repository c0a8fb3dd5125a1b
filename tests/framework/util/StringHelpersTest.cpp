/*
 * Runs the text helpers, the SHA-1 class and the string table on small inputs whose results are
 * written out. Several helpers hand back results through reference arguments: pieces are appended,
 * a position is moved on until it reaches -1, and a failed split leaves its outputs as they were.
 */
#include "framework/util/StringHelpers.h"
#include "framework/util/CStringTable.h"
#include "framework/util/SHA1.h"
#include "framework/util/WideStringHelpers.h"
#include "platform/engine/services/Files.h"

#include <gmock/gmock.h>

TEST(StringHelpers, FormatsAreCut)
{
    EXPECT_EQ(formatA("%2000d", 1).size(), 1023u);
    EXPECT_EQ(formatW(L"%2000d", 1).size(), 1023u);
    EXPECT_EQ(makeupperA("abc 한z"), "ABC 한Z");
    EXPECT_EQ(rightA("abc", 5) + rightA("abc", 2), "abcbc");
}

TEST(StringHelpers, ReplacesFromTheEnd)
{
    // Searching from the end turns aaa into ax, not xa. Inserted text is not searched again, or %d
    // to %d%d would never finish, and an empty search changes nothing.
    const char* cases[][4] = {
        {"aaa", "a", "b", "bbb"}, {"aaa", "aa", "x", "ax"}, {"a%d", "%d", "%d%d", "a%d%d"}, {"abc", "", "x", "abc"}};
    for (const auto& [original, search, replacement, expected] : cases) {
        std::string text = original;
        replaceA(text, search, replacement);
        EXPECT_EQ(text, expected);
    }
}

TEST(StringHelpers, SplitsByAPatternAndAppends)
{
    std::vector<std::string> pieces;
    // A leading or doubled comma yields an empty piece, a trailing one does not; empty text yields
    // one.
    splitA(",", ",a,,b,", pieces);
    splitA("\\s+", "one  two", pieces);
    splitA(",", "", pieces);
    EXPECT_THAT(pieces, testing::ElementsAre("", "a", "", "b", "one", "two", ""));
}

TEST(StringHelpers, ScansWideTexts)
{
    int position = 0;
    EXPECT_EQ(tokenizeW(L"  ab cd", position), L"ab");
    EXPECT_EQ(position, 5);
    EXPECT_EQ(tokenizeW(L"  ab cd", position), L"cd");
    EXPECT_EQ(position, -1);

    std::wstring first, second;
    EXPECT_TRUE(splitW(L" key = value = more", L"=", first, second));
    EXPECT_EQ(first + second, L"keyvalue");
    EXPECT_FALSE(splitW(L"alone", L"=", first, second));
    EXPECT_EQ(second, L"value");

    position = 0;
    for (int line = 0; line < 2; ++line)
        readlineW(L"last line\n", position);
    EXPECT_EQ(position, -1);
}

TEST(Sha1, GivesThePublishedDigests)
{
    // The 56-byte message leaves no room for the length in its 64-byte block, so padding spills
    // into a second one.
    const std::pair<std::string, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"}};
    for (const auto& [message, expected] : cases) {
        SHA1 sha;
        sha.addBytes(message.data(), static_cast<int>(message.size()));
        EXPECT_EQ(SHA1::hexPrinter(sha.getDigest().data(), 20), expected);
    }
}

TEST(StringTable, ReadsTextsByTableAndKeepsThem)
{
    const std::string path = engine::Files::writablePath() + "texts.plist";
    engine::Files::write(
        path, R"(<plist><dict><key>tooltip</key><dict><key>hi</key><string>a\nb\tc\</string></dict></dict></plist>)");
    CStringTable table(path);
    table.preloadStringTable();
    // The sequence \n becomes a real line break, while \t and the lone backslash at the end stay
    // as written.
    EXPECT_EQ(table.getString(enTableType::Tooltip, "hi"), "a\nb\\tc\\");
    EXPECT_EQ(table.getString(enTableType::Common, "hi"), "");

    // Loading an emptied file must not drop texts read earlier.
    engine::Files::write(path, "<plist><dict/></plist>");
    table.preloadStringTable();
    EXPECT_NE(table.getString(enTableType::Tooltip, "hi"), "");
}
