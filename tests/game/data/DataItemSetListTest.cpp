/*
 * Checks which rewards an item set yields, how often they come, and which sets Check refuses. The
 * fixture seeds the random engine and installs a few items; a test then installs its sets and
 * draws by key, through draw and shares or on the list that install returns. Reports gather
 * outside the list, so tests collect them with takeProblems or takeDataAssertion after the calls
 * that cause them.
 */
#include "TableTest.h"

#include "game/core/CEnv.h"
#include "game/data/DataConstantList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/RandomHelper.h"
#include "game/record/CUserManager.h"

using namespace testing;

namespace {

using Rewards = std::vector<RewardItemInfo>;

// A bar parts slots, a comma the entries of one slot, and rates pair with slots by position.
std::string set(int key, const std::string& type, const std::string& slots, const std::string& rates)
{
    return std::to_string(key) + ": GetItemNumber=" + type + "; ItemSet[]=" + slots + "; ItemSetRate[]=" + rates;
}

Matcher<RewardItemInfo> reward(int item, Matcher<int> amount, ItemRank rank = ItemRank::None)
{
    return FieldsAre(item, amount, rank);
}

class DataItemSetListTest : public TableTest {
protected:
    DataItemSetListTest()
    {
        RandomHelper::getEngine().seed(1);
        CEnv::getInstance()->userManager = std::make_unique<CUserManager>();
        installTable(tables().m_itemList,
                     {"100:", "101:", "102:", "803: itemType=800; rarity=3; itemSetKey=9", "804: itemType=800"});
    }

    static DataItemSetList& install(const TableRows& rows) { return installTable(tables().m_itemSetList, rows); }

    static Rewards draw(int key, bool gacha = false)
    {
        Rewards rewards;
        EXPECT_TRUE(tables().m_itemSetList->GetRandomItemInfo(key, rewards, gacha));
        return rewards;
    }

    // The share of many draws in which each item comes.
    static std::map<int, double> shares(int key)
    {
        constexpr int kDraws = 20000;
        std::map<int, double> shares;
        for (int i = 0; i < kDraws; ++i)
            for (const RewardItemInfo& drawn : draw(key))
                shares[drawn.itemIndex] += 1.0 / kDraws;
        return shares;
    }
};

auto share(int item, double expected)
{
    // Over 20000 draws a share has a standard deviation of at most about 0.0035, so 0.015 leaves a
    // margin of four times that.
    return Pair(item, DoubleNear(expected, 0.015));
}

} // namespace

TEST_F(DataItemSetListTest, EveryTypeDrawsAtItsRates)
{
    install({
        set(1, "one", "100,101|102", "7000|3000"),
        set(2, "ALL", "100,101|102", "7000|3000"),
        set(3, "SLOT_ONE", "100,101|102|103", "8000|7000|0"),
        set(4, "SLOT_ALL", "100,101", "10000"),
        set(5, "SLOT_SET", "1,4", "5000"),
    });

    EXPECT_THAT(shares(1), ElementsAre(share(100, 0.35), share(101, 0.35), share(102, 0.3)));
    // ALL gives the whole picked slot, so both items come at 0.7, where set 1 splits the 0.7
    // between them.
    EXPECT_THAT(shares(2), ElementsAre(share(100, 0.7), share(101, 0.7), share(102, 0.3)));
    // Each slot rolls on its own: 0.8 split over two items, and 0.7 beside it.
    EXPECT_THAT(shares(3), ElementsAre(share(100, 0.4), share(101, 0.4), share(102, 0.7)));
    EXPECT_THAT(shares(4), ElementsAre(share(100, 0.5), share(101, 0.5)));
    // Sets 1 and 4 are picked evenly: item 100 comes at 0.5 * 0.35 + 0.5 * 0.5 = 0.425. The shares
    // add up to 1, so the lone rate of 5000 did not thin them.
    EXPECT_THAT(shares(5), ElementsAre(share(100, 0.425), share(101, 0.425), share(102, 0.15)));
}

TEST_F(DataItemSetListTest, AmountsCoverTheirRangeAndMalformedEntriesAreLeftOut)
{
    const auto& sets = install({set(1, "ALL", "100[10:12],,803,101[5],102[9:3]", "10000")});
    EXPECT_THAT(takeProblems(), ElementsAre(HasSubstr("101[5]"), HasSubstr("102[9:3]")));

    std::set<int> amounts;
    for (int i = 0; i < 100; ++i)
        amounts.insert(draw(1).front().amount);
    EXPECT_THAT(amounts, ElementsAre(10, 11, 12));

    std::vector<ExpectedRewardItemInfo> expected;
    sets.GetExpectedRandomItemInfo(1, expected);
    // Both calls append to one vector, so the absent set 2 must leave the entries of set 1 alone.
    sets.GetExpectedRandomItemInfo(2, expected);
    EXPECT_THAT(expected, ElementsAre(FieldsAre(100, 10, 12, ItemRank::None), FieldsAre(803, 1, 1, ItemRank::Rare)));
    EXPECT_THAT(takeProblems(), ElementsAre(HasSubstr("no item set 2")));
}

TEST_F(DataItemSetListTest, AFailedDrawAppendsNothing)
{
    const auto& sets = install({set(1, "ONE", "", ""), set(2, "SOME", "100", "10000"), set(3, "ONE", ",", "10000")});
    for (const int key : {1, 2, 3, 4}) {
        Rewards rewards;
        EXPECT_FALSE(sets.GetRandomItemInfo(key, rewards, true)) << key;
        EXPECT_THAT(rewards, IsEmpty()) << key;
    }
    EXPECT_THAT(takeProblems(), SizeIs(1)) << "the empty slot";
}

TEST_F(DataItemSetListTest, ADrawWithoutRepetitionGivesDifferentEntriesOrNone)
{
    const auto& sets = install({set(1, "ONE", "100,101,102", "10000")});
    Rewards rewards;
    // Three entries cannot give four different ones, so this call must add nothing; a partial
    // result would show as duplicates below.
    sets.GetRandomItemInfoWithoutRepetition(4, 1, rewards);
    sets.GetRandomItemInfoWithoutRepetition(3, 1, rewards);
    EXPECT_THAT(rewards, UnorderedElementsAre(reward(100, 1), reward(101, 1), reward(102, 1)));
}

TEST_F(DataItemSetListTest, ADayOfTimeRewardsGrowsWithTheLevel)
{
    installTable(tables().m_constantList,
                 {"DEFAULT_TIME_REWARD_AMOUNT_100: Data=50", "DELTA_TIME_REWARD_PERIOD_100: Data=10",
                  "DEFAULT_TIME_REWARD_PERIOD_100: Data=600", "DEFAULT_TIME_REWARD_AMOUNT_510: Data=1",
                  "DELTA_TIME_REWARD_PERIOD_510: Data=0", "DEFAULT_TIME_REWARD_PERIOD_510: Data=3600"});
    install({set(1, "ALL", "600,101", "10000")});

    userStore().character.level = 10;
    // At level 10 the period is 600 - 10 * 10 = 500 seconds, and a day brings 86400 / 500 * 50 =
    // 8640 of item 100.
    EXPECT_THAT(draw(1), ElementsAre(reward(101, 1), reward(100, 8640), reward(510, 25)));

    userStore().character.level = 60;
    // At level 60 the period is 600 - 10 * 60 = 0, so item 100 drops out with a report; 510 has a
    // delta of 0 and stays the same.
    EXPECT_THAT(draw(1), ElementsAre(reward(101, 1), reward(510, 25)));
    EXPECT_THAT(takeProblems(), SizeIs(1)) << "a period of 0";
}

TEST_F(DataItemSetListTest, TheGachaStepOpensPacksAndBoxes)
{
    install({set(1, "ALL", "510[600:600],803[2:2],100", "10000"), set(2, "ALL", "804,510", "10000"),
             set(9, "ONE", "1200", "10000")});
    EXPECT_THAT(draw(1), SizeIs(3));

    const Rewards opened = draw(1, true);
    const auto scroll = [](int item) { return reward(item, AllOf(Ge(54), Le(177))); };
    // The two boxes 803 become two of item 1200 from set 9, their itemSetKey, and the 600 of item
    // 510 spread at random over six scrolls.
    EXPECT_THAT(opened, ElementsAre(reward(1200, 2, ItemRank::Rare), reward(100, 1), scroll(500), scroll(501),
                                    scroll(502), scroll(503), scroll(504), scroll(505)));
    int total = 0;
    for (const RewardItemInfo& drawn : opened)
        total += ItemId::isScroll(drawn.itemIndex) ? drawn.amount : 0;
    EXPECT_EQ(total, 600);

    // Scrolls that get nothing stay in the list with 0. Box 804 names no set, so it is reported
    // and gives nothing.
    EXPECT_THAT(draw(2, true), ElementsAre(reward(500, 0), _, _, _, reward(504, 0), reward(505, 1)));
    EXPECT_THAT(takeProblems(), ElementsAre(HasSubstr("rank box 804")));
}

TEST_F(DataItemSetListTest, AFaultySetStopsTheApplicationNamingFileAndKey)
{
    const std::string eleven = "1|1|1|1|1|1|1|1|1|1|1";
    // With eleven slots and eleven rates, the slots are reported first. For ONE, 5000 + 4000
    // misses the sum of 10000; for ALL, 10000|0 has the sum but a zero rate. Set 7 naming itself
    // fails because it is a SLOT_SET.
    const std::pair<std::string, std::string> cases[] = {
        {set(7, "ONE", eleven, eleven), "WRONG ITEM SET COLUMN!! KEY[7]"},
        {set(7, "ONE", "100", eleven), "WRONG ITEM SET RATE COLUMN!! KEY[7]"},
        {set(7, "ONE", "100|101", "10000"), "WRONG ITEM SET / RATE COLUMN!! KEY[7]"},
        {set(7, "ONE", "100|101", "5000|4000"), "WRONG ITEM SET XML KEY[7]!! WRONG SLOT RATE SUM"},
        {set(7, "ALL", "100|101", "10000|0"), "WRONG ITEM SET XML KEY[7]!! NOT EXIST SLOT OR RATE"},
        {set(7, "SLOT_ALL", "100,55", "1"), "WRONG ITEM SET XML KEY[7]!! NOT EXIST ITEM[55]"},
        {set(7, "SLOT_SET", ",", "1"), "WRONG ITEM SET XML KEY[7]!! NOTHING SLOT OR RATE"},
        {set(7, "SLOT_SET", "8", "1"), "WRONG ITEM SET XML KEY[7]!! NOT EXIST ITEM SET[8]"},
        {set(7, "SLOT_SET", "7", "1"), "WRONG ITEM SET XML KEY[7]!! WRONG ITEM SET TYPE[7]"},
        {set(999906, "SOME", "", ""), "WRONG ITEM SET XML KEY[999906]!! WRONG TYPE[-1]"},
    };
    for (const auto& [row, message] : cases) {
        install({row}).Check();
        EXPECT_EQ(takeDataAssertion(), "file : DataItemSetList.xml\nmsg : " + message);
    }

    // SLOT_ONE needs no fixed rate sum: 8000 + 7000 passes. An unknown type passes under key
    // 999905 but not under 999906.
    EXPECT_TRUE(install({set(1, "SLOT_ONE", "100|101", "8000|7000"), set(2, "ONE", "", ""),
                         set(3, "SLOT_SET", "1", "1"), set(999905, "SOME", "", "1")})
                    .Check());
}
