/*
 * Runs the text rules of the operator's input boxes on typed samples. A rule takes the text and
 * returns a verdict, which holds a tidied text or a number when valid and a message when not.
 * Messages are compared in full, so rewording one in the rules means changing it here.
 */
#include "game/screens/operator/BoxRules.h"

#include "game/data/UtilManager.h"

#include <gtest/gtest.h>

TEST(BoxRules, RefusalsNameTheirReason)
{
    using namespace BoxRules;
    // Length is not counted in letters: the two Korean ones take six bytes in UTF-8 and fail a
    // limit of five. The last quantity is 2^32 + 1, which 32 bits would turn into 1.
    const struct {
        BoxRule rule;
        const char* text;
        const char* message;
    } cases[] = {
        {length(5, 50), "four", "length : 5 ~ 50"},
        {length(1, 5), "한글", "length : 1 ~ 5"},
        {date, "26011", "enter 6-digit of YYMMDD"},
        {date, "26 101", "only supports number."},
        {date, "410101", "need 20 <= year <= 40"},
        {date, "261301", "need 1 <= month <= 12"},
        {date, "260100", "need 1 <= day <= 31"},
        {date, "380121", "need date <= 380119"},
        {itemList, "100", "enter [item_index] [count] ..."},
        {itemList, "100 1 101", "enter pair : item_index + count"},
        {itemList, "100 1 201 1", "invalid item : 201"},
        {itemList, "100 -1", "need item count >= 1"},
        {couponName, "a b", "length : 3 ~ 20"},
        {couponName, "1gift", "first character must be alphabet."},
        {couponName, "my_gift", "only supports alphabet and number."},
        {quantity, "-3", "need quantity >= 1"},
        {quantity, "4294967297", "quantity is too large"},
    };
    for (const auto& [rule, text, message] : cases) {
        const BoxVerdict verdict = rule(text);
        EXPECT_FALSE(verdict.isValid) << text;
        EXPECT_EQ(verdict.message, message);
    }
}

TEST(BoxRules, AcceptedTextsAreTidiedAndRead)
{
    // Players' clients split the stored text at single spaces.
    for (const char* typed : {"100 5    505 1", "100,5 505,1", " 100 5 505 1 "})
        EXPECT_EQ(BoxRules::itemList(typed).text, "100 5 505 1") << typed;
    EXPECT_EQ(BoxRules::couponName("My Gift 1").text, "MyGift1");
    EXPECT_EQ(BoxRules::quantity("1 2x").number, 12);
    // A 31st passes in any month and rolls over: February 2026 has 28 days, so three more lead to
    // 3 March.
    EXPECT_EQ(BoxRules::date("260231").number, UtilManager::convertToTimet(2026, 3, 3));
    EXPECT_EQ(BoxRules::userList("a b").message, "OK. for 2 users");
}
