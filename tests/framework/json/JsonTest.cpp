/*
 * Checks the JSON parser and its compact output. A parse always yields a value: is_complete tells
 * whether the whole text was good, and a failure at the top level is returned as a string value
 * describing it. Further tests cover cut-off text, deep nesting, and building and finding members
 * by key or path.
 */
#include "framework/json/Json.h"

#include <gtest/gtest.h>

using jsontext::Json;

TEST(Json, ParsesAndWritesCompactly)
{
    // Members come out sorted by key, and the last duplicate wins, hence "b":-2 after "a". Numbers
    // beyond float range become null: 1e39 is too large, 3.4e38 still fits. A high surrogate
    // without its partner is encoded by itself in three bytes. The expected text is split before
    // A, which would otherwise continue the hex escape.
    const char* cases[][2] = {
        {R"( { "b" : 1, "a" : [ true, null, {}, [ ] ], "b" : -2 } )", R"({"a":[true,null,{},[]],"b":-2})"},
        {"5e-1", "0.500000"},
        {"[1e39,-1234e0070,3.4e38]", "[null,null,339999995214436424907732413799364296704.000000]"},
        {"123456789012", "123456789012"},
        {R"({"quo\"te":"\u0001\n\/\u2028"})", R"({"quo\"te":"\u0001\n/\u2028"})"},
        {R"("\ud83d\ude00\u00e9")", "\"😀é\""},
        {R"("\ud83d\u0041")", "\"\xed\xa0\xbd"
                              "A\""},
    };
    for (const auto& [text, dumped] : cases) {
        const Json value = Json::parse(text);
        EXPECT_TRUE(value.is_complete()) << text;
        EXPECT_EQ(value.dump(), dumped);
    }
    // Twelve digits are printed as an integer above, but eighteen are kept as a real number.
    EXPECT_EQ(Json::parse("123456789012345678").type(), Json::Type::Real);
}

TEST(Json, DescribesAFailureAtTheTopAndIsNullAroundOne)
{
    // The first ten rows expect the failure text itself. In the last three string_value returns
    // its fallback, "null", because the result is not a string.
    const char* cases[][2] = {
        {"012", "leading 0s not permitted in numbers"},
        {"-x", "invalid 'x' (120) in number"},
        {"1.", "at least one digit required in fractional part"},
        {"1e+", "at least one digit required in exponent"},
        {"trux", "parse error: expected true, got trux"},
        {"\"a\nb\"", "unescaped (10) in string"},
        {R"("\u12g4")", "bad \\u escape: 12g4"},
        {R"("\q")", "invalid escape character 'q' (113)"},
        {"[1 2]", "expected ',' in list, got '2' (50)"},
        {R"({"a" 1})", "expected ':' in object, got '1' (49)"},
        {"[1,]", "null"},
        {R"({"a":tru})", "null"},
        {"", "null"},
    };
    for (const auto& [text, failure] : cases) {
        const Json value = Json::parse(text);
        EXPECT_EQ(value.string_value("null"), failure);
        EXPECT_FALSE(value.is_complete()) << text;
    }
    // Text after a finished value makes it incomplete, but the value itself is kept.
    EXPECT_EQ(Json::parse("7 x").int_value(), 7);
    EXPECT_FALSE(Json::parse("7 x").is_complete());
}

TEST(Json, CutOffOrBottomlessTextIsNeverComplete)
{
    // Cutting at every length also hits the middle of escapes, of a surrogate pair and of a
    // number.
    const std::string text = R"({"a":[1.5e3,"\ud83d\ude00\\",false]})";
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_FALSE(Json::parse(text.substr(0, length)).is_complete()) << length;

    // One hundred levels are the limit. A million must be refused too, not exhaust the stack
    // through recursion.
    const auto nested = [](int depth) { return Json::parse(std::string(depth, '[') + '1' + std::string(depth, ']')); };
    EXPECT_TRUE(nested(100).is_complete());
    EXPECT_FALSE(nested(101).is_complete());
    EXPECT_FALSE(nested(1000000).is_complete());
}

TEST(Json, MembersAreMadeByKeyAndFoundByPath)
{
    Json root;
    // Indexing a null value turns it into an object and creates the missing members on the way.
    root["a"]["b"] = 4;
    EXPECT_EQ(root.JsonAtPath("a/b").int_value(9), 4);
    // An empty path, a slash at either end and a missing member all lead to the default, 9.
    for (const char* path : {"", "/a/b", "a/b/", "x/b"})
        EXPECT_EQ(root.JsonAtPath(path).int_value(9), 9) << path;
    // The source lives inside the value being overwritten, so it must survive the release of the
    // old content.
    root = root["a"];
    EXPECT_EQ(root.dump(), R"({"b":4})");
}
