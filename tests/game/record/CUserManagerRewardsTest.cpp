/*
 * Checks that bonus equipment and event rewards are granted once per key, by granting, then asking
 * again under the same key.
 */
#include "game/data/RewardItemInfo.h"
#include "support/game/RecordFixture.h"

namespace {

using Rewards = RecordFixture;

TEST_F(Rewards, ABonusIsKeptUntilItFindsASlotAndThenGivenOnce)
{
    logIn();
    for (int slot = 0; slot < kItemSlotCount; ++slot)
        putItem(slot, kWeapon);
    const RewardItemInfo bonus{kAccessory, 1, ItemRank::Normal};
    EXPECT_FALSE(store().setBonusEquipmentData("pack", bonus));

    // With two slots freed, the lower one, 3, takes the accessory and 4 stays empty. The refusal
    // above did not use up "pack", so the same key still works.
    store().item[3].valid = store().item[4].valid = false;
    EXPECT_TRUE(store().setBonusEquipmentData("pack", bonus));
    EXPECT_FALSE(store().setBonusEquipmentData("pack", bonus));
    EXPECT_EQ(store().item[3].data_index, kAccessory);
    EXPECT_FALSE(store().item[4].valid);
    EXPECT_EQ(saved("common/used_bonus"), "pack");
}

TEST_F(Rewards, AnEventRewardStaysTakenOverALogin)
{
    logIn();
    EXPECT_TRUE(store().setEventData("day1", {{ItemId::Gold, 5}}));
    logInAgain();
    EXPECT_FALSE(store().setEventData("day1", {{ItemId::Gold, 5}}));
    EXPECT_EQ(amount(ItemId::Gold), 5);
}

} // namespace
