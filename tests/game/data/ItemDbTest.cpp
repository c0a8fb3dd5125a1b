/*
 * Checks how an item record turns into text and back, how option values scale with the rank, and
 * how one league season is laid over another.
 */
#include "support/game/RecordFixture.h"

namespace {

using ItemDbTest = RecordFixture;

TEST_F(ItemDbTest, TheTextFormReadsBack)
{
    // Five numbers for the item, then the option count 2 and a type and level for each; the levels
    // 3 and 1 add up to the score 4.
    const std::string text = "1203 3 1 7 40 2 12 3 40 1";
    ItemDb item;
    item.initFromString(text);

    EXPECT_TRUE(item.valid);
    EXPECT_EQ(item.score, 4);
    EXPECT_EQ(item.options[enOptionType::CriticalChance], (ItemOption{enOptionType::CriticalChance, 3, 0.5f, 3}));
    EXPECT_EQ(item.toString(), text);
    EXPECT_EQ(item.convertOptionToString(), "2 12 3 40 1");
}

TEST_F(ItemDbTest, MalformedTextsClearValidAndKeepTheOptions)
{
    // Among these are a count of 0, counts that do not match the pairs after them, a negative one
    // and a huge one.
    for (const char* options : {"", "0", "1 12", "2 12 3", "-1 12 3", "1 12 3 4", "2147483647 12 3"}) {
        SCOPED_TRACE(options);
        ItemDb whole;
        whole.initFromString("1 0 0 0 0 1 7 2");
        ItemDb optionsOnly = whole;

        whole.initFromString(std::string("1 0 0 0 0 ") + options);
        optionsOnly.initOptionFromString(options);
        for (const ItemDb& item : {whole, optionsOnly}) {
            EXPECT_FALSE(item.valid);
            EXPECT_EQ(item.convertOptionToString(), "1 7 2");
        }
    }
}

TEST_F(ItemDbTest, ScaledValuesGrowWithTheRank)
{
    ItemOption damage{enOptionType::BaseDamage0, 4};
    damage.setRealData(false, ItemRank::Magic);
    EXPECT_EQ(damage.value, 14);
    damage.setRealData(true, ItemRank::Magic);
    // At Magic the base counts twice and the step three times: 20 + 12 = 32 instead of 10 + 4.
    EXPECT_EQ(damage.value, 10 * 2 + 3 * 4);
}

TEST(LeagueSeasonDbTest, AnOverlayRemovesNothing)
{
    LeagueCurrentSeasonDb source{.season_no = 4, .spec = {{LeagueType::First, {"a", 1, 2, {{0, 10}}}}}};
    LeagueCurrentSeasonDb target{
        .spec = {{LeagueType::First, {"b", 0, 0, {{0, 1}, {1, 2}}}}, {LeagueType::Third, {"c", 0, 0, {}}}}};
    source.copyTo(target);

    EXPECT_EQ(target.season_no, 4);
    EXPECT_EQ(target.spec[LeagueType::First].dungeon_key, "a");
    // Reward 0 is overwritten, while reward 1, absent from the source, stays, as does the Third
    // league below.
    EXPECT_EQ(target.spec[LeagueType::First].reward_keys, (std::map<RankType, int>{{0, 10}, {1, 2}}));
    EXPECT_EQ(target.spec[LeagueType::Third].dungeon_key, "c");
}

} // namespace
