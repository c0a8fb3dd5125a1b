/*
 * Checks upgrade and enchant costs, random draws and the marks that depend on what the user owns.
 * Each test starts from a login with an empty set of starting values, then changes items and
 * amounts directly in the record before asking the manager. Random results are checked by their
 * range and, over many draws, by their frequency.
 */
#include "support/game/RecordFixture.h"

#include "game/data/RewardItemInfo.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class ItemManagerTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        logIn();
    }

    // Bound before SetUp() logs in, so it relies on the manager staying the same object through
    // logins.
    ItemManager& items = *UserInfoManager::getItemManager();
};

TEST_F(ItemManagerTest, AnUpgradeNeedsItsCostsAndRoomBelowTheMaximum)
{
    ItemDb& weapon = putItem(0, kWeapon, ItemRank::Magic, 29);
    amount(ItemId::Gold) = 3000;
    amount(ItemId::FirstScroll) = 29;
    EXPECT_FALSE(items.isEquipmentUpgradable(&weapon));
    amount(ItemId::FirstScroll) = 30;
    EXPECT_TRUE(items.isEquipmentUpgradable(&weapon));
    // Scrolls and gold still suffice, so only the level limit can refuse here.
    weapon.level = 30;
    EXPECT_FALSE(items.isEquipmentUpgradable(&weapon));

    const ItemDb& runestone = putItem(1, kRunestone, ItemRank::Good);
    amount(ItemId::RunestoneScroll) = 1;
    EXPECT_FALSE(items.isEquipmentUpgradable(&runestone));
    // One runestone scroll alone was not enough; the whole range of ordinary scrolls is needed as
    // well.
    for (ItemIndex scroll = ItemId::FirstScroll; scroll <= ItemId::LastScroll; ++scroll)
        amount(scroll) = 1;
    EXPECT_TRUE(items.isEquipmentUpgradable(&runestone));

    EXPECT_FALSE(items.isEquipmentUpgradable(nullptr));
    EXPECT_FALSE(items.isEquipmentUpgradable(&putMasterItem(0, kMasterWeapon, "1 200 0")));
    EXPECT_TRUE(takeStop());
}

TEST_F(ItemManagerTest, EnchantingGetsDearerAndNeverWrapsRound)
{
    ItemDb& item = putMasterItem(0, kMasterWeapon, "1 200 0");
    const auto costAt = [&](ItemRank rank, int count, int innerLevel) {
        item.rank = rank;
        item.enchant_count = count;
        item.inner_level = innerLevel;
        // Starts at zero, so an output that is not set reads as 0.
        std::array<int, 3> cost{};
        items.getMasterEquipmentEnchantInfo(&item, cost[0], cost[1], cost[2]);
        return cost;
    };
    EXPECT_THAT(costAt(ItemRank::Normal, 0, 0), ElementsAre(3, 0, 100));
    EXPECT_THAT(costAt(ItemRank::Rare, 2, 300), ElementsAre(20, 1, 2040));
    // The gold cost stops at the greatest multiple of ten that fits an int, where plain arithmetic
    // would overflow.
    EXPECT_THAT(costAt(ItemRank::God, 60, 900), ElementsAre(100, 10, 2147483640));
}

TEST_F(ItemManagerTest, DrawsStayWithinTheirTables)
{
    std::set<int> materials, rareMaterials;
    std::map<ItemRank, int> ranks;
    int bossDrops = 0;
    for (int i = 0; i < 2600; ++i) {
        std::vector<RewardItemInfo> rewards;
        items.getMasterEquipmentDisassembleRewards(ItemRank::Rare, rewards);
        materials.insert(rewards[0].amount);
        // Stands -1 in for a missing second reward, so the set shows that it both occurs and stays
        // away.
        rareMaterials.insert(rewards.size() > 1 ? rewards[1].amount : -1);
        ++ranks[items.getRandomItemRank(ItemRank::Magic, ItemRank::Legend)];
        bossDrops += items.isMasterItemDroppedByEnemyKill(EnemyType::Boss);
    }
    EXPECT_THAT(materials, ElementsAre(4, 5, 6));
    EXPECT_THAT(rareMaterials, ElementsAre(-1, 1));
    EXPECT_EQ(ranks.size(), 4u);
    // Out of 2600 draws, 1200 and 200 are shares of 6/13 and 1/13. The tolerances are almost six
    // standard deviations wide, so chance alone hardly ever fails the test.
    EXPECT_NEAR(ranks[ItemRank::Magic], 1200, 150);
    EXPECT_NEAR(ranks[ItemRank::Legend], 200, 80);
    EXPECT_NEAR(bossDrops, 1300, 150);

    EXPECT_EQ(items.getRandomItemRank(ItemRank::Legend, ItemRank::Magic), ItemRank::Normal);
    EXPECT_EQ(takeAssertions(), 1);

    logIn({{"character/ability2/io3105", 4}});
    // At the plain rate of about one half, fifty drops in a row would be practically impossible;
    // the attribute must make them certain.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(items.isMasterItemDroppedByEnemyKill(EnemyType::Boss));
}

TEST_F(ItemManagerTest, AChestRoundsItsCountUp)
{
    EXPECT_EQ(items.getMasterEquipmentCountFromChest(0), 0);
    EXPECT_EQ(items.getMasterEquipmentCountFromChest(300), 1);
    EXPECT_EQ(items.getMasterEquipmentCountFromChest(301), 2);
}

TEST_F(ItemManagerTest, MarksFollowTheInventory)
{
    int slot = 0;
    for (const ItemRank rank :
         {ItemRank::Myth, ItemRank::Myth, ItemRank::Myth, ItemRank::Legend, ItemRank::Legend, ItemRank::Epic})
        putItem(slot++, kWeapon, rank);
    EXPECT_FALSE(items.hasFusableEquipments());
    // The third Legend tips the answer: three Myths, or two Legends, were not enough.
    putItem(999, kWeapon, ItemRank::Legend);
    EXPECT_TRUE(items.hasFusableEquipments());
    // Three copies of the same weapon count once, so the count is of different items, not of
    // pieces.
    EXPECT_EQ(items.getOwnedEquipmentCountByRank(ItemRank::Legend, ItemType::Weapon0), 1);

    EXPECT_TRUE(items.hasNotCreatedRunestones());
    putItem(slot, kRunestone, ItemRank::Good);
    EXPECT_FALSE(items.hasNotCreatedRunestones());
}

} // namespace
