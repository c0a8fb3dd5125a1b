/*
 * Loads the real game tables before each test and checks them as a whole, so an edit of the data
 * alone can make a test fail. The dungeon tests fetch or build a main record and pass it to
 * expectPlayable. The draw tests compare the shares seen in thousands of draws with shares worked
 * out from the rates or stated in the test. Tolerances are wide enough for chance but narrow
 * enough to show a wrong rate.
 */
#include "TableTest.h"

#include "framework/util/StringHelpers.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataShopList.h"
#include "game/data/RandomHelper.h"
#include "game/record/CUserManager.h"

#include <set>

using namespace testing;

namespace {

// These two describe the shipped tables and have to change together with them.
constexpr int kChapterCount = 13;
constexpr int kPhasesPerChapter = 21;

// The tables that the game ships with. Loading them must not give an assertion line.
class ShippedTablesTest : public TableTest {
protected:
    void SetUp() override
    {
        // The base has to come first: it starts to collect problems, so that an assertion line
        // during the loading below fails the test.
        TableTest::SetUp();
        CEnv::getInstance()->userManager = std::make_unique<CUserManager>();
        tables().LoadScriptData(true);
    }

    static DataDungeonList& stages() { return *tables().m_dungeonList; }

    // A failed draw is recorded but does not end the test, so a caller must check the size before
    // it reads an element.
    static std::vector<RewardItemInfo> draw(int set)
    {
        std::vector<RewardItemInfo> rewards;
        EXPECT_TRUE(tables().m_itemSetList->GetRandomItemInfo(set, rewards, true)) << set;
        return rewards;
    }

    // The fatal check leaves just this function, so a caller that uses the record afterwards must
    // wrap the call in ASSERT_NO_FATAL_FAILURE. The gold check grows with the phases: 21 of them
    // need 21 * 15 = 315 coins after the lowest roll, so baseGold has to be at least 606.
    static void expectPlayable(const std::shared_ptr<DataDungeon>& main, int phases)
    {
        ASSERT_TRUE(main);
        EXPECT_EQ(main->_phaseCount, phases);
        EXPECT_EQ(main->_enemyEntryCount, phases);
        // Health may stay level from one phase to the next but must not fall.
        EXPECT_TRUE(std::ranges::is_sorted(main->_redHpPerPhase));
        EXPECT_GE(main->_blueHpPerPhase.at(0), 1);
        for (const int key : main->getAllEnemyKeys())
            EXPECT_EQ(tables().m_enemyList->getData(key)->kind, EnemyType::Normal);
        for (const int key : main->getAllBossKeys())
            EXPECT_EQ(tables().m_enemyList->getData(key)->kind, EnemyType::Boss);

        // The drop plan marks up to every fourth kill and needs a coin for each, also after its lowest roll.
        EXPECT_GE(main->baseGold * 0.52f, phases * 15);
        EXPECT_GE(main->baseScroll, 2);
    }

    // How often one draw of the set yields each item, as its rates say. Every roll from 0 to 10000 is as likely, so a
    // slot's share is its rate in 10001, and the first slot of a set that picks one also takes the roll of 0.
    static std::map<int, double> expectedCounts(int key)
    {
        using DrawType = DataItemSet::DrawType;
        constexpr double kRolls = DataItemSet::kFullRate + 1;

        std::map<int, double> counts;
        const auto set = tables().m_itemSetList->GetData(key);
        for (const auto& [slot, entries] : set->slotEntries) {
            const int rate = set->ItemSetRate[slot];
            const bool byItsOwnChance = set->itemSetType >= DrawType::SlotOne;
            // With a chance of its own, a slot is hit by the rolls from 0 up to its rate: 5000
            // gives 5001 in 10001, a rate of 0 never hits, and a rate above the full one counts as
            // full. Otherwise one roll is shared out among the slots: rates of 3000 and 7000 give
            // 3001 and 7000 in 10001, which adds up to one.
            const double share = byItsOwnChance ? (rate < 1 ? 0 : (std::min(rate, DataItemSet::kFullRate) + 1) / kRolls)
                                                : (rate + (slot == 0 ? 1 : 0)) / kRolls;
            // These types hand out one entry of the slot, each equally likely, so the share is
            // divided among them. In the other types every entry comes with the slot.
            const bool takesOneEntry = set->itemSetType == DrawType::One || set->itemSetType == DrawType::SlotOne ||
                                       set->itemSetType == DrawType::SlotAll;
            for (const auto& entry : entries) {
                const double each = takesOneEntry ? share / static_cast<double>(entries.size()) : share;
                if (set->itemSetType != DrawType::SlotSet) {
                    counts[entry.entryKey] += each;
                    continue;
                }
                // The entry is the key of another set, so that set's own counts are scaled by the
                // chance of reaching it. Sets must not refer to each other in a circle, or this
                // would not end.
                for (const auto& [item, count] : expectedCounts(entry.entryKey))
                    counts[item] += each * count;
            }
        }

        // A day of time rewards becomes gold and scrolls.
        if (const auto day = counts.extract(ItemId::DayOfTimeRewards)) {
            counts[ItemId::Gold] += day.mapped();
            counts[ItemId::RandomScrollPack] += day.mapped();
        }
        return counts;
    }
};

} // namespace

TEST_F(ShippedTablesTest, EveryChapterIsPlayableAndHarderThanTheOneBefore)
{
    for (const GameMode mode : {GameMode::Normal, GameMode::Hard, GameMode::Extreme}) {
        ASSERT_EQ(stages().getMaxChapterNo(mode), kChapterCount);
        // Starts again for each mode, so chapters are compared within a mode and not across modes.
        int lastHp = 0;
        std::set<std::string> maps;
        for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
            SCOPED_TRACE(formatA("mode %d, chapter %d", toInt(mode), chapter));
            const auto main = stages().GetDataDungeonMain(mode, chapter);
            ASSERT_NO_FATAL_FAILURE(expectPlayable(main, kPhasesPerChapter));
            // The last phases are compared, and here equal health is not enough.
            EXPECT_GT(main->_redHpPerPhase.back(), lastHp);
            lastHp = main->_redHpPerPhase.back();
            maps.insert(stages().GetDataDungeon(mode, chapter, 1)->mapFile.str());
        }
        EXPECT_EQ(std::ssize(maps), kChapterCount) << "each chapter has a map and a backdrop of its own";
    }
}

TEST_F(ShippedTablesTest, TheTutorialAndPvpArePlayable)
{
    expectPlayable(stages().GetDataDungeonMain(GameMode::Tutorial, 1), 6);

    const auto pvp = stages().GetDataDungeonMain(GameMode::Pvp, 1);
    // The record is filled for a chapter first and then checked through the same pointer.
    stages().updateMainDataDungeon(pvp, kChapterCount);
    expectPlayable(pvp, kPhasesPerChapter);
}

TEST_F(ShippedTablesTest, EveryLeagueBuildsItsMainRecord)
{
    // Looks the record up again after creating it, so the check covers what the list has stored
    // and the key it is stored under.
    const auto build = [](GameMode mode, LeagueType league) {
        const auto first = stages().GetDataDungeon(mode, league, 1);
        stages().createMainDataDungeon(first, league);
        return stages().GetDataDungeonMain(league, first->_key);
    };
    for (int number = 1; number <= kLeagueCount; ++number) {
        // Leagues count from 0 but their dungeon keys from 1: the first league gets LR0101 and
        // IM01001. The keys are set before the records are built.
        const auto league = static_cast<LeagueType>(number - 1);
        userStore().getServerDb()->leagueRankCurrentSeason.spec[league].dungeon_key = formatA("LR%02d01", number);
        userStore().getServerDb()->leagueInfiniteCurrentSeason.spec[league].dungeon_key = formatA("IM%02d001", number);

        expectPlayable(build(GameMode::LeagueRank, league), kPhasesPerChapter);
        // The infinite dungeon's records have to be created before its main record can be built
        // from the first of them.
        stages().createInfiniteDataDungeon(league);
        expectPlayable(build(GameMode::LeagueInfinite, league), 60 * 3);
    }
}

TEST_F(ShippedTablesTest, EverySetDrawsAtItsRates)
{
    constexpr int kDraws = 10000;
    // A fixed seed gives the same draws in every run, so a failure can be repeated.
    RandomHelper::getEngine().seed(1);
    for (const auto& [key, set] : tables().m_itemSetList->List) {
        SCOPED_TRACE(formatA("item set %d", key));
        std::map<int, double> counts;
        for (int count = 0; count < kDraws; ++count) {
            std::vector<RewardItemInfo> rewards;
            EXPECT_TRUE(tables().m_itemSetList->GetRandomItemInfo(key, rewards, false));
            for (const RewardItemInfo& reward : rewards)
                counts[reward.itemIndex] += 1.0 / kDraws;
        }

        // Counts are sums of single chances, so their spread is at most the root of what is expected.
        const std::map<int, double> expected = expectedCounts(key);
        // Both directions are needed: this loop finds items that no rate explains, and the next
        // one finds wrong shares. There, an item that was never drawn counts as 0. For an expected
        // 0.5 the tolerance is 6 * sqrt(0.5 / 10000), about 0.042.
        for (const auto& [item, count] : counts)
            EXPECT_TRUE(expected.contains(item)) << "item " << item;
        for (const auto& [item, count] : expected)
            EXPECT_NEAR(counts[item], count, 6 * std::sqrt(count / kDraws)) << "item " << item;
    }
}

TEST_F(ShippedTablesTest, BoxesDrawAtTheRatesThatTheShopStates)
{
    constexpr int kDraws = 20000;
    // The second number is the lowest rank in the box. Subtracting it lets both boxes be compared
    // with the same three shares.
    for (const auto& [section, lowestRank] : {std::pair{ShopType::EquipmentBox, 0}, {ShopType::MasterChest, 2}}) {
        std::map<int, double> shares;
        for (int count = 0; count < kDraws; ++count) {
            const auto rewards = draw(tables().m_shopList->getShopData(section, 1)->itemIndex);
            ASSERT_THAT(rewards, SizeIs(1));
            ASSERT_TRUE(isEquipment(tables().m_itemList->getData(rewards[0].itemIndex)->itemKind));
            shares[static_cast<int>(rewards[0].rank) - lowestRank] += 1.0 / kDraws;
        }
        // No seed is set here, so the tolerance has to cover chance: for a share of 0.5 the
        // standard deviation over 20000 draws is about 0.0035, and 0.02 is more than five times
        // that. A fourth rank would fail as well.
        EXPECT_THAT(shares, ElementsAre(Pair(0, DoubleNear(0.5, 0.02)), Pair(1, DoubleNear(0.4, 0.02)),
                                        Pair(2, DoubleNear(0.1, 0.02))));
    }
    EXPECT_THAT(draw(tables().m_shopList->getShopData(ShopType::MasterChest, 3)->itemIndex), SizeIs(10));
}
