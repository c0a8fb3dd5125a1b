/*
 * Checks what a grant does to the player's record: the options an item rolls, the slot it takes,
 * and the fields staged for the cloud. The fixture starts from a fresh user manager with a
 * CloudGateway that keeps the last batch, and fills the option, constant and item tables. Tests
 * grant through UserManagerHelper or DataItemList; flush then sends what is staged and hands it
 * over, and takeStop tells whether a grant was refused as impossible.
 */
#include "TableTest.h"

#include "game/core/CEnv.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataConstantList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/DataQuestList.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/CloudGateway.h"
#include "game/record/FirebaseDbEntry.h"

using namespace testing;

namespace {

struct LastBatch final : CloudGateway {
    // Replaces rather than merges, so values holds a single batch. As flush empties it, an empty
    // map from the next flush means that nothing was staged.
    void updateChildren(std::shared_ptr<FirebaseDbEntry> entry) override { values = entry->children; }
    void setValue(std::string, firebase::Variant) override {}
    void increaseRankingBucket(RankingType, int) override {}
    void decreaseCouponAmount(const std::string&) override {}
    void queryMailboxData() override {}

    std::map<std::string, firebase::Variant> values;
};

class GrantsAndDropsTest : public TableTest {
protected:
    GrantsAndDropsTest()
    {
        CEnv::getInstance()->userManager = std::make_unique<CUserManager>();
        userStore().init(m_cloud);
        userStore().setUid("player");
        sceneMessageQueue().clear();
        for (const int slot : {0, 1}) // loading a record numbers its slots
            userStore().item[slot].slot_index = userStore().item2[slot].slot_index = slot;

        TableRows options;
        // Before any rank scaling an option is worth 10 + 2 * level, the sum behind the values
        // expected below.
        for (int type = 1; type < 400; ++type)
            options.push_back(std::to_string(type) + ": minValue=10; deltaValue=2; optionType=" + std::to_string(type));
        installTable(tables().m_itemOptionList, options);
        installTable(tables().m_constantList,
                     {"DELTA_BASE_VALUE_PER_RANK: Data=0.5", "DELTA_UPGRADE_VALUE_PER_RANK: Data=0.25"});
        installTable(tables().m_itemList,
                     {
                         "100: itemType=100; isStackable=true",
                         "104: itemType=90; isStackable=true",
                         "505: itemType=505; isStackable=true",
                         "700: itemType=70",
                         "1000: itemType=0; normalOption=1; goodOption=7; magicOption=1; rareOption=9; epicOption=11",
                         "2010: itemType=10; normalOption=69; epicOption=104",
                         "3000: itemType=20; normalOption=200",
                         "3001: itemType=21; normalOption=201",
                         "3002: itemType=22; normalOption=202",
                         "3101: itemType=25; normalOption=301",
                     });
    }

    static DataItemList& items() { return *tables().m_itemList; }

    std::map<std::string, firebase::Variant> flush()
    {
        userStore().flushStackedDbEntry();
        return std::exchange(m_cloud->values, {});
    }

    static ItemDb rollMaster(ItemIndex index, ItemRank rank, int innerLevel = 300)
    {
        ItemDb slot;
        slot.item_data = items().getData(index);
        slot.rank = rank;
        slot.inner_level = innerLevel;
        DataItemList::setMasterItemOption(&slot);
        return slot;
    }

private:
    std::shared_ptr<LastBatch> m_cloud = std::make_shared<LastBatch>();
};

auto option(int type, int level, float value)
{
    return Pair(static_cast<enOptionType>(type), FieldsAre(static_cast<enOptionType>(type), level, value, _));
}

auto optionIn(int first, int last)
{
    return Key(AllOf(Ge(static_cast<enOptionType>(first)), Le(static_cast<enOptionType>(last))));
}

} // namespace

TEST_F(GrantsAndDropsTest, EquipmentCarriesTheOptionsUpToItsRankAndAScaledBaseOption)
{
    ItemDb slot;
    slot.item_data = items().getData(1000);
    slot.rank = ItemRank::Rare;
    slot.level = 10;
    DataItemList::setItemOption(&slot);
    // Rare is rank 3, so the base grows by 1 + 3 * 0.5 = 2.5 and the step by 1 + 3 * 0.25 = 1.75:
    // 25 + 35 = 60. magicOption repeats option 1 and adds no second entry, and option 11 is
    // missing because it belongs to Epic.
    EXPECT_THAT(slot.options,
                ElementsAre(option(1, 10, 10 * 2.5f + 2 * 1.75f * 10), option(7, 0, 10), option(9, 0, 10)));

    slot.item_data = items().getData(2010);
    DataItemList::setItemOption(&slot);
    // The options of the former item are gone. Option 69 is not scaled, 10 + 2 * 10 = 30, and 104
    // is there at Rare although it comes from epicOption.
    EXPECT_THAT(slot.options, ElementsAre(option(69, 10, 30), option(104, 0, 10)));
}

TEST_F(GrantsAndDropsTest, MasterEquipmentRollsOneMoreOptionPerRank)
{
    std::map<ItemIndex, std::set<int>> topOptions;
    for (int round = 0; round < 60; ++round) {
        for (int rank = 0; rank <= toInt(ItemRank::Legend); ++rank)
            ASSERT_THAT(rollMaster(3000, static_cast<ItemRank>(rank)).options, SizeIs(rank + 1));
        // Options are ordered by type, so rbegin is the highest one; sixty rounds let each weapon
        // show the whole choice it has there.
        for (const ItemIndex weapon : {3000, 3001, 3002})
            topOptions[weapon].insert(toInt(rollMaster(weapon, ItemRank::Legend).options.rbegin()->first));

        const ItemDb aura = rollMaster(3101, ItemRank::Legend, 6000);
        // The ranges leave open which types come, but a map cannot hold one twice, so the two from
        // 320 to 323 differ.
        ASSERT_THAT(aura.options, ElementsAre(optionIn(301, 301), optionIn(320, 323), optionIn(320, 323),
                                              optionIn(340, 343), optionIn(340, 343), optionIn(360, 363)));
        ASSERT_THAT(aura.options, Each(Pair(_, Field(&ItemOption::level, AllOf(Ge(500), Le(1000))))));
        ASSERT_EQ(aura.score, aura.sumOfOptionLevels());
    }
    EXPECT_THAT(topOptions, ElementsAre(Pair(3000, ElementsAre(261, 262)), Pair(3001, ElementsAre(262)),
                                        Pair(3002, ElementsAre(260, 262))));

    // Myth rolls six options, no more than Legend does, and is reported.
    EXPECT_THAT(rollMaster(3000, ItemRank::Myth).options, SizeIs(6));
    EXPECT_THAT(takeProblems(), SizeIs(1));
    EXPECT_EQ(DataItemList::getMasterInnerLevel(2, EnemyType::Elite), 325);
}

TEST_F(GrantsAndDropsTest, EquipmentTakesTheFirstFreeSlotAndStagesOnlyWhatChanged)
{
    // Slot 0 is taken, and slot 1 keeps a level of 4 from before, which the grant has to reset and
    // therefore stages.
    userStore().item[0].valid = true;
    userStore().item[1].level = 4;
    EXPECT_TRUE(UserManagerHelper::saveEquipmentItemData(1000, ItemRank::Good));
    EXPECT_THAT(flush(), ElementsAre(Key("item/ii1/data_index"), Key("item/ii1/level"), Key("item/ii1/rank"),
                                     Key("item/ii1/valid")));
    EXPECT_TRUE(userStore().item[1].is_new);
    EXPECT_THAT(userStore().item[1].options, SizeIs(2));

    // Only valid differs now: the same item at the same rank finds its other fields already in
    // place.
    userStore().item[1].valid = false;
    UserManagerHelper::saveEquipmentItemData(1000, ItemRank::Good);
    EXPECT_THAT(flush(), ElementsAre(Key("item/ii1/valid")));
}

TEST_F(GrantsAndDropsTest, BaseMasterEquipmentIsSavedAndScoredAtTheGivenLevel)
{
    ItemDb& slot = userStore().item2[0];
    slot.enchant_count = 3;
    EXPECT_TRUE(UserManagerHelper::saveBaseMasterEquipmentItemData(3000, 777));

    // 777 becomes both the level of the option and the score, while inner_level is 300. The value
    // is 10 + 2 * 777 = 1564.
    EXPECT_THAT(slot.options, ElementsAre(option(200, 777, 10 + 2 * 777)));
    EXPECT_THAT(std::tie(slot.score, slot.inner_level, slot.enchant_count), FieldsAre(777, 300, 0));
    auto saved = flush();
    EXPECT_EQ(saved["item2/ii0/options"].text(), slot.convertOptionToString());
    EXPECT_THAT(saved, IsSupersetOf({Key("item2/ii0/inner_level"), Key("item2/ii0/enchant_count")}));
}

TEST_F(GrantsAndDropsTest, AFullInventoryRefusesTheGrant)
{
    // Ordinary equipment goes into item and master equipment into item2, so both have to be full.
    for (ItemDb& slot : userStore().item)
        slot.valid = true;
    for (ItemDb& slot : userStore().item2)
        slot.valid = true;

    EXPECT_FALSE(UserManagerHelper::saveEquipmentItemData(1000, ItemRank::Normal));
    EXPECT_FALSE(UserManagerHelper::saveBaseMasterEquipmentItemData(3000, 300));
    EXPECT_THAT(flush(), IsEmpty());
}

TEST_F(GrantsAndDropsTest, ImpossibleGrantsStopTheApplicationAndChangeNothing)
{
    ItemDb taken;
    taken.slot_index = 0;
    taken.valid = true;
    ItemDb placeless;
    // Besides absent items, these are a master item granted the ordinary way and the reverse, a
    // slot already taken, and one that was given no slot_index. The draw from an empty table has
    // to stay last, as it replaces the item table the others use.
    const std::function<void()> grants[] = {
        [] { UserManagerHelper::saveStackableItemData(104, 1); },
        [] { UserManagerHelper::saveStackableItemData(101, 1); },
        [] { UserManagerHelper::saveEquipmentItemData(3000, ItemRank::Normal); },
        [] { UserManagerHelper::saveEquipmentItemData(1, ItemRank::Normal); },
        [] { UserManagerHelper::saveBaseMasterEquipmentItemData(1000, 1); },
        [&] { items().dropEquipment(&taken, items().getData(1000), ItemRank::Normal); },
        [&] { items().dropMasterEquipment(&placeless, items().getData(3000), ItemRank::Normal, 1); },
        [] { installTable(tables().m_itemList, {}).getRandomEquipment(); },
    };
    for (const auto& grant : grants) {
        grant();
        // The pointer difference is the position in grants, which names the failing case.
        EXPECT_TRUE(takeStop()) << &grant - grants;
        EXPECT_THAT(flush(), IsEmpty());
    }
}

TEST_F(GrantsAndDropsTest, OnlyGainedGoldAdvancesQuestsAndOnlyCurrenciesAreAnnounced)
{
    installTable(tables().m_questList, {"1/0: category=1; completeType=4; completeValue=9999"});
    UserInfoManager::getInstance();
    // The quest table has to be installed before this call, which sets the quests up from it.
    UserInfoManager::getQuestManager()->reloadDefaultInfos();

    UserManagerHelper::saveStackableItemData(ItemId::Gold, 500);
    UserManagerHelper::saveStackableItemData(ItemId::Gold, -300);
    UserManagerHelper::saveStackableItemData(ItemId::RunestoneScroll, 3);
    UserManagerHelper::saveStackableItemData(ItemId::Experience, 3);

    // The quest counts the 500 gained and not the 300 spent, while the stack holds 500 - 300 =
    // 200. Experience stages no stack entry.
    EXPECT_THAT(flush(), ElementsAre(Pair("quest/qk1/value", firebase::Variant(500)),
                                     Pair("stack_item/ii100/amount", firebase::Variant(200)),
                                     Pair("stack_item/ii505/amount", firebase::Variant(3))));
    const auto updateAsset = ResultOf(messageName, "update_asset");
    // One message for each gold change, the loss included, and none for the scrolls or the
    // experience.
    EXPECT_THAT(sceneMessageQueue(), ElementsAre(updateAsset, updateAsset));
}
