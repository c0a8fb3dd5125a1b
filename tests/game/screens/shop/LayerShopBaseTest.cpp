/*
 * Buys goods through the shop code shared by screens and checks the price, the grant, the popups
 * and the saved record. A minimal screen takes the shop's messages and counts the sales that
 * succeed. Each test sets the user's amounts directly, picks a good and presses buy, then lets the
 * game run for half a second before looking at the outcome. The goods come from the loaded shop
 * table, and some tests alter an entry first.
 */
#include "game/screens/shop/LayerShopBase.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataShopList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/LayerBase.h"
#include "support/game/DrivenGame.h"

#include <algorithm>

namespace {

// The least that a screen needs to sell.
class Stall : public LayerBase, public LayerShopBase {
public:
    // LayerBase is listed first among the bases, so it is already built when its pointer goes to
    // the shop part.
    Stall() : LayerShopBase(this) {}

    bool HandleMessage(const MessagePtr& message) override
    {
        // Whatever is not the notice of success belongs to the shop part and must be passed on to
        // it.
        if (!isMessage(message, "show_purchase_success_popup"))
            return shopHandleMessage(message);
        ++sales;
        // No popup is shown here, so the purchase is ended at once.
        endBuy();
        return true;
    }

    using LayerShopBase::m_adAllowance;
    using LayerShopBase::m_currentGood;
    using LayerShopBase::m_grantedRewards;
    int sales = 0;
};

class BuyFlowTest : public DrivenGame {
protected:
    void SetUp() override
    {
        run("sign-in");
        LayerManager::Register("Stall", []() -> LayerBase* { return createScreen<Stall>(); });
        LayerManager::Show("Stall");
        // The cast is unchecked and relies on the name having been registered for Stall just
        // above.
        stall = static_cast<Stall*>(LayerBase::GetPopup("Stall"));
    }

    // Returns the table's own entry, not a copy, so a test that writes to it changes what the shop
    // sells.
    static std::shared_ptr<DataShop> good(ShopType section, int key)
    {
        return ResourceManager::getInstance()->m_shopList->getShopData(section, key);
    }

    bool buy(ShopType section, int key)
    {
        stall->m_currentGood = good(section, key);
        // This is the answer to the press alone, taken before the wait. False can mean a refusal,
        // but also a confirmation that is still open.
        const bool answer = stall->onButtonBuy();
        run("wait 0.5");
        return answer;
    }

    static int& owned(ItemIndex item) { return userStore().stack_item[item].amount; }

    Stall* stall = nullptr;
};

TEST_F(BuyFlowTest, APriceMustBeMetAndPressesAreDebounced)
{
    const auto tickets = good(ShopType::Ticket, 0);
    const int ticketsBefore = owned(ItemId::Ticket);
    // One gem short of the price.
    owned(ItemId::Gem) = tickets->cost - 1;
    EXPECT_FALSE(buy(ShopType::Ticket, 0));
    run("expect-text LayerCommonPopup/text_info gems\ntap LayerCommonPopup/okBtn0");
    EXPECT_EQ(stall->sales, 0);

    owned(ItemId::Gem) = tickets->cost;
    EXPECT_TRUE(buy(ShopType::Ticket, 0));
    // Only the half second of buy() has passed, so the button is still held; moving the clock on
    // by 2 frees it.
    EXPECT_FALSE(stall->isBuyButtonAvailable());
    run("expect-db /users/$uid/stack_item/ii101/amount 0\nclock 2");
    EXPECT_TRUE(stall->isBuyButtonAvailable());
    EXPECT_EQ(owned(ItemId::Ticket), ticketsBefore + tickets->itemAmount);
}

TEST_F(BuyFlowTest, AConfirmationCanBeDismissedOrAccepted)
{
    const auto gold = good(ShopType::Gold, 0);
    gold->desc = "Get %d gold";
    owned(ItemId::Gem) = gold->cost;
    owned(ItemId::Gold) = 0;
    // The amount in the table is not the gold received: it goes through getTimeRewardGold, and
    // both the popup and the grant must show that result.
    const int worth = LayerShopBase::getTimeRewardGold(gold->itemAmount);
    EXPECT_TRUE(worth > 0 && worth % 100 == 0);

    // Nothing is sold yet, as the confirmation is open. Backing out of it must release the touch
    // block and leave the gems alone.
    EXPECT_FALSE(buy(ShopType::Gold, 0));
    run("expect-text LayerCommonPopup/text_info Get." + std::to_string(worth) + ".gold\nkey back\nwait 0.5");
    EXPECT_FALSE(stall->IsTouchBlocked());
    EXPECT_EQ(owned(ItemId::Gem), gold->cost);

    buy(ShopType::Gold, 0);
    run("tap LayerCommonPopup/okBtn1\nexpect-db /users/$uid/stack_item/ii100/amount " + std::to_string(worth));
    EXPECT_EQ(owned(ItemId::Gem), 0);
}

TEST_F(BuyFlowTest, TenEpicBoxesAlwaysHoldAnEpicItem)
{
    owned(ItemId::Gem) = 1'000'000;
    // Cleared first, so that finding it set at the end is the work of these purchases.
    gameStatus().equipmentInventoryReloadNeeded = false;
    // One box could hold an epic item by luck, so the promise is tried twenty times, with gems
    // enough for all of them.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(buy(ShopType::MasterChest, 3));
        ASSERT_EQ(stall->m_grantedRewards.size(), 10u);
        const auto [least, best] = std::ranges::minmax(stall->m_grantedRewards, {}, &RewardItemInfo::rank);
        EXPECT_GE(least.rank, ItemRank::Magic);
        // The best of the ten is exactly epic: at least one reaches that rank and none goes above
        // it.
        EXPECT_EQ(best.rank, ItemRank::Epic);
    }
    // The equipment page must read the new items before it sorts or shows them.
    EXPECT_TRUE(gameStatus().equipmentInventoryReloadNeeded);
}

TEST_F(BuyFlowTest, GoodsThatDoNotFitAreRefusedBeforePaying)
{
    // Leaves nine slots free for a box of ten: with 100 free slots, 91 are filled.
    const int spare = static_cast<int>(std::ranges::count(userStore().item, false, &ItemDb::valid)) - 9;
    run("give-equipment 1000 0 " + std::to_string(spare));
    owned(ItemId::Gem) = 5000;
    EXPECT_FALSE(buy(ShopType::MasterChest, 3));
    run("expect-text LayerCommonPopup/text_info room\ntap LayerCommonPopup/okBtn0\nwait 0.5");

    // The item from the pack's chest goes into item2, so this array has to be full for the pack to
    // be refused.
    for (ItemDb& slot : userStore().item2)
        slot.valid = true;
    EXPECT_FALSE(buy(ShopType::LimitPack, 2));
    EXPECT_EQ(owned(ItemId::Gem), 5000);
    EXPECT_TRUE(userStore().common.granted_packs.empty());
    EXPECT_FALSE(stall->IsTouchBlocked());
}

// Only the boxes give equipment: a piece in another good is neither granted nor shown as received.
TEST_F(BuyFlowTest, EquipmentOutsideTheBoxesIsNotListed)
{
    constexpr ItemIndex kSword = 1000;
    const auto gems = good(ShopType::Gem, 0);
    // Turns a gem good into a free sword, so that no payment stands between the press and the
    // grant.
    gems->shopCostType = CostType::Free;
    gems->itemIndex = kSword;
    gems->itemAmount = 1;
    const auto pieces = [] { return std::ranges::count(userStore().item, true, &ItemDb::valid); };
    const auto before = pieces();

    // The purchase itself succeeds and the piece left out is reported as a problem, which the
    // driver has to be told to expect beforehand.
    driver.expectProblem("ShopGrant");
    EXPECT_TRUE(buy(ShopType::Gem, 0));
    EXPECT_TRUE(stall->m_grantedRewards.empty());
    EXPECT_EQ(pieces(), before);
}

TEST_F(BuyFlowTest, APackIsRememberedAndItsChestOpened)
{
    gameStatus().masterInventoryReloadNeeded = false;
    buy(ShopType::LimitPack, 2);
    EXPECT_TRUE(gameStatus().masterInventoryReloadNeeded);
    run("match-db /users/$uid/common/granted_packs pack_master");
    // The item won from the chest is last in the list. The chest itself must not be listed, only
    // what came out of it.
    const RewardItemInfo won = stall->m_grantedRewards.back();
    EXPECT_EQ(std::ranges::count(stall->m_grantedRewards, ItemId::MasterChestBox, &RewardItemInfo::itemIndex), 0);
    EXPECT_TRUE(std::ranges::any_of(userStore().item2, [&](const ItemDb& slot) {
        return slot.valid && slot.data_index == won.itemIndex && slot.rank == won.rank;
    }));
}

TEST_F(BuyFlowTest, OnlyAFinishedAdSpendsTheAllowance)
{
    // A reference, so the later checks read the current value.
    const int& allowance = userStore().common.ads_limit[TodayLimitedAdType::Ticket];
    owned(ItemId::Gem) = 1000;
    run("wait 3");

    stall->m_adAllowance = TodayLimitedAdType::Ticket;
    EXPECT_TRUE(buy(ShopType::Ticket, 1));
    run("tap HouseAd/btn_close\ntap LayerCommonPopup/okBtn0\nwait 0.5");
    // The ad before was closed early and its allowance was never used. This purchase for gems must
    // not be charged to it, so the count stays at 5.
    buy(ShopType::Ticket, 0);
    EXPECT_EQ(allowance, 5);

    // The second network's turn.
    stall->m_adAllowance = TodayLimitedAdType::Ticket;
    EXPECT_TRUE(buy(ShopType::Ticket, 1));
    run("await-gone HouseAd\nwait 0.5");
    EXPECT_EQ(allowance, 4);
    // The gem purchase and the finished ad; the ad closed early is no sale.
    EXPECT_EQ(stall->sales, 2);
}

TEST_F(BuyFlowTest, AnEventGoodTopsTrialsUpButNeverDown)
{
    const auto& games = *ResourceManager::getInstance()->m_eventGameList;
    const auto spent = games.getData(GameRule::EventHpOnly);
    const auto hoarded = games.getData(GameRule::EventSpeedRun);
    // One amount to be topped up and one already past the refill, so that both directions are
    // tried.
    owned(spent->trialItem) = 1;
    owned(hoarded->trialItem) = 99;
    owned(ItemId::Gem) = 1000;

    buy(ShopType::EventGame, 0);
    // The amount is raised to the refill count, not increased by it: the 1 left over is not added
    // on top.
    EXPECT_EQ(owned(spent->trialItem), spent->trialRechargeCount);
    EXPECT_EQ(owned(hoarded->trialItem), 99);
}

} // namespace
