/*
 * Installs tiny tables, written as rows of text, into the shared table set and checks what the
 * list classes make of them: lookups, values worked out from the rows, and the reaction to bad
 * rows. A row is a key, a colon and its fields; a two-part key such as 3/1 names a group and a
 * place in it. Reports are emptied by takeProblems, stops by takeStop or takeDataAssertion. A test
 * has to take what it provokes before it ends, because TableTest fails on leftovers.
 */
#include "TableTest.h"

#include "game/data/DataAttendanceRewardList.h"
#include "game/data/DataItemDecompositionList.h"
#include "game/data/DataItemEnchantList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/DataPopupList.h"
#include "game/data/DataQuestList.h"
#include "game/data/DataRankingList.h"
#include "game/data/DataRelicDecompositionList.h"
#include "game/data/DataShopList.h"
#include "game/data/DataTutorialFlowList.h"

using namespace testing;

using ProgressionTablesTest = TableTest;

TEST_F(ProgressionTablesTest, AnItemsKindDecidesItsOptionsAndFixedRank)
{
    auto& items =
        installTable(tables().m_itemList, {
                                              "12: itemType=2; rarity=3; normalOption=3; mythOption=9; godOption=8",
                                              "7: itemType=2",
                                              "20: itemType=10; normalOption=69; epicOption=104",
                                              "30: itemType=23; normalOption=203; goodOption=1",
                                              "853: itemType=850; rarity=3",
                                          });

    // Item 12 names three options and still gets seven entries, whereas the runestone (item 20)
    // and item 30 get entries for fewer ranks. Item 30 even loses its goodOption and keeps rank 0
    // alone.
    EXPECT_THAT(items.getData(12)->optionByRank, SizeIs(7));
    EXPECT_EQ(items.getData(12)->getOption(ItemRank::Myth), enOptionType::AttackSpeed);
    EXPECT_EQ(items.getData(12)->fixedRank, ItemRank::None);
    EXPECT_THAT(items.getData(20)->optionByRank, ElementsAre(Key(0), Key(4)));
    EXPECT_THAT(items.runestonesByRank, ElementsAre(Pair(ItemRank::Epic, items.getData(20))));
    EXPECT_THAT(items.getData(30)->optionByRank, ElementsAre(Key(0)));
    // Items 12 and 853 both say rarity=3, but the rank is fixed to Rare just for type 850; the
    // weapon stays at None.
    EXPECT_EQ(items.getData(853)->fixedRank, ItemRank::Rare);
    // The result follows the keys, 7 before 12, although the rows come the other way round.
    EXPECT_THAT(items.getDatas(ItemType::Weapon2), ElementsAre(items.getData(7), items.getData(12)));

    // A runestone with nothing but a normal option is reported by its key. The exact match also
    // proves that the first table gave no report.
    installTable(tables().m_itemList, {"20: itemType=10; normalOption=69"});
    EXPECT_THAT(takeProblems(), ElementsAre(HasSubstr("runestone 20")));
}

TEST_F(ProgressionTablesTest, OptionsAreFoundByKeyOrByTypeAndTypesAreUnique)
{
    const auto& options =
        installTable(tables().m_itemOptionList,
                     {"1: optionType=9; optionGroup=77; optionColor=FF8000", "9: optionType=1; optionGroup=77"});

    EXPECT_EQ(options.getData(enOptionType::AttackSpeed), options.getData(1));
    EXPECT_EQ(options.getData(1)->optionColor4B, engine::Rgba(255, 128, 0));
    // Both functions are static, so they have to find the installed table without being handed it.
    // The set is ordered by type: 1 comes before 9, against the order of the rows.
    EXPECT_THAT(DataItemOptionList::getOptionTypeSet(DataItemOptionList::getOptionGroup(enOptionType::AttackSpeed)),
                ElementsAre(enOptionType::BaseDamage0, enOptionType::AttackSpeed));
    // An unknown key quietly gives nothing, while an unknown type gives nothing and also stops the
    // application. The stop is checked after each lookup to keep the two cases apart.
    EXPECT_FALSE(options.getData(5));
    EXPECT_FALSE(takeStop());
    EXPECT_FALSE(options.getData(enOptionType::LuckySp));
    EXPECT_TRUE(takeStop());

    installTable(tables().m_itemOptionList, {"1: optionType=9", "2: optionType=9"});
    EXPECT_TRUE(takeStop());
}

TEST_F(ProgressionTablesTest, TheInnerLevelSetsTheRangeOfOptionLevels)
{
    // The upper end is the inner level itself, held at 1000. The lower end fits one step for every
    // ten levels above 1000: 1009 gives 0, 1010 gives 1 and 1500 gives 50. At 7000 that would be
    // 600, but it is held at 500.
    for (const auto& [inner, lowest, highest] :
         {std::tuple{250, 0, 250}, {1009, 0, 1000}, {1010, 1, 1000}, {1500, 50, 1000}, {7000, 500, 1000}}) {
        EXPECT_EQ(DataItemOptionList::getMinOptionRank(inner), lowest) << inner;
        EXPECT_EQ(DataItemOptionList::getMaxOptionRank(inner), highest) << inner;
    }
}

TEST_F(ProgressionTablesTest, AnAbsentPopupShowsItsKeyOnTheFallback)
{
    const std::string fallback = std::string(": Message_g=Oops; Key=") + DataPopupList::kFallbackKey;
    // The second quit row replaces the first. The last row has no key, yet Check accepts it
    // because it is marked as not implemented.
    auto& popups = installTable(tables().m_popupList, {": Key=quit; Type=OK", fallback, ": Key=quit; Type=OKCANCEL",
                                                       ": IsNotImplemented=true"});

    EXPECT_TRUE(popups.Check());
    EXPECT_EQ(popups.getData("quit")->Type, "OKCANCEL");
    // Keys are case-sensitive, so QUIT is absent. The popup handed out instead has the requested
    // key as its caption and the message of the fallback row.
    EXPECT_EQ(popups.getData("QUIT")->Caption_g, "QUIT");
    EXPECT_EQ(popups.getData("QUIT")->Message_g, "Oops");
    EXPECT_FALSE(takeStop());

    // An empty key is refused at lookup instead of being answered with the fallback. A row with an
    // empty key and a table without the fallback row are refused as well, each with its own
    // message.
    popups.getData("");
    EXPECT_THAT(takeDataAssertion(), HasSubstr("parameter is EMPTY STRING"));
    installTable(tables().m_popupList, {fallback, ": Type=OK"}).Check();
    EXPECT_THAT(takeDataAssertion(), HasSubstr("EMPTY STRING KEY EXISTS"));
    installTable(tables().m_popupList, {": Key=quit"}).Check();
    EXPECT_THAT(takeDataAssertion(), HasSubstr("Someone deleted key [__DO_NOT_DELETE_THIS_LINE__]"));
}

TEST_F(ProgressionTablesTest, QuestsAreChainsOfStepsWithoutGaps)
{
    const auto& quests =
        installTable(tables().m_questList, {"3/1: category=1; score=20", "3/0: category=1; score=10",
                                            "3/2: category=1; score=30", "1/0: category=2; completeType=4; score=5"});

    // Rows are ordered by quest and then by step, whatever their order in the table. The wildcard
    // stands for step 1 of quest 3.
    EXPECT_THAT(quests.allDatas, ElementsAre(quests.getData(1, 0), quests.getData(3, 0), _, quests.getData(3, 2)));
    EXPECT_EQ(quests.getData(1, 0)->questCompleteType, QuestCompleteType::GoldGained);
    EXPECT_FALSE(quests.getData(3, 3) || quests.getData(2, 0));
    // The result is the number of steps, not the highest step index: steps 0 to 2 give 3, and an
    // unknown quest gives 0.
    EXPECT_EQ(quests.getMaxStep(3), 3);
    EXPECT_EQ(quests.getMaxStep(2), 0);
    // 10 + 20 + 30 from quest 3; the 5 points of quest 1 belong to another category.
    EXPECT_EQ(quests.getTotalScore(QuestCategory::Achievement), 60);
    // The given step is included: step 1 gives 10 + 20 = 30. A step before the first gives 0, and
    // one past the end gives the whole 60.
    for (const auto& [step, score] : {std::pair{-1, 0}, {0, 10}, {1, 30}, {7, 60}})
        EXPECT_EQ(quests.getCumulativeScore(3, step), score) << step;

    // Step 1 is missing, so the message names step 2, the first that does not follow its
    // predecessor.
    installTable(tables().m_questList, {"8/0:", "8/2:"});
    EXPECT_THAT(takeDataAssertion(), EndsWith("DataQuest : invalid step found... key(8) step(2)"));
}

TEST_F(ProgressionTablesTest, TheShopStopsForWhatItDoesNotSell)
{
    auto& shop = installTable(tables().m_shopList, {"10/1: costType=3; title_g=Ticket", "10/0: costType=1; cost=20"});

    EXPECT_THAT(shop.getShopMap(ShopType::Ticket), ElementsAre(Key(0), Key(1)));
    const DataShop& good = *shop.getShopData(ShopType::Ticket, 1);
    // The two parts of the key 10/1 become the shop type and the item key, and title_g is read
    // into title.
    EXPECT_THAT(std::tie(good.shopType, good.itemKey, good.shopCostType, good.title),
                FieldsAre(ShopType::Ticket, 1, CostType::RewardedAd, "Ticket"));

    // A section without goods still returns a usable empty map, but the application is stopped
    // too. The same goes for a missing good, which comes back as nothing.
    EXPECT_THAT(shop.getShopMap(ShopType::MasterChest), IsEmpty());
    EXPECT_THAT(takeDataAssertion(), EndsWith("getShopMap : invalid shopType : 8"));
    EXPECT_FALSE(shop.getShopData(ShopType::Ticket, 3));
    EXPECT_THAT(takeDataAssertion(), EndsWith("invalid shopType/itemKey : 10/3"));
    // Goods are numbered like quest steps, from 0 and without gaps, so a section that begins at 1
    // is refused.
    installTable(tables().m_shopList, {"5/1:"});
    EXPECT_THAT(takeDataAssertion(), HasSubstr("key(5) step(1)"));
}

TEST_F(ProgressionTablesTest, ARisingScoreEntersTheBucketsThatItPasses)
{
    const auto& rankings = installTable(tables().m_rankingList, {
                                                                    "18: scoreRange=0,10,30; maxBucket=4; showTopN=50",
                                                                    "0: scoreRange=1,2,3,4,5; maxBucket=2",
                                                                    "1: scoreRange=7",
                                                                });

    const RankingType pvp = RankingType::Pvp;
    // Three bounds are filled up to maxBucket=4 by repeating the last distance: 30 - 10 = 20, so
    // the fourth is 50.
    EXPECT_THAT(rankings.getData(pvp)->_bucketBounds, ElementsAre(0, 10, 30, 50));
    // The index is that of the first bound not below the score. A score equal to a bound stays
    // there, so 10 gives 1 and 11 gives 2; 51 is over the last bound and gives 4.
    for (const auto& [score, bucket] : {std::pair{0, 0}, {10, 1}, {11, 2}, {51, 4}})
        EXPECT_EQ(rankings.getNextBucketIndex(pvp, score), bucket) << score;
    // The result holds the indexes after the old score's up to and including the new one's: 0 has
    // index 0 and 35 has index 3, which gives 1, 2 and 3. From 5 to 10 both have index 1, so
    // nothing is entered, and a falling score enters nothing either.
    EXPECT_THAT(rankings.getRankingIndexToUpdate(pvp, 0, 35), ElementsAre(1, 2, 3));
    EXPECT_THAT(rankings.getRankingIndexToUpdate(pvp, 40, 1000), ElementsAre(4));
    EXPECT_THAT(rankings.getRankingIndexToUpdate(pvp, 5, 10), IsEmpty());
    EXPECT_THAT(rankings.getRankingIndexToUpdate(pvp, 40, 3), IsEmpty());

    // This row lists five bounds but has maxBucket=2, so a score above them all gives 2.
    EXPECT_EQ(rankings.getNextBucketIndex(RankingType::NormalProgress, 99), 2);
    EXPECT_EQ(rankings.getNextBucketIndex(RankingType::HardProgress, 99), 1) << "one bound cannot be extended";
    // A ranking without a row gives 0 and does not stop the application.
    EXPECT_EQ(rankings.getNextBucketIndex(RankingType::Chapter1, 99), 0);
    EXPECT_EQ(rankings.getMaxTopN(), 50);
}

TEST_F(ProgressionTablesTest, TutorialsGatherTheirStepsInFileOrder)
{
    auto& flow = installTable(tables().m_tutorialFlowList,
                              {
                                  ": Key=7; StartArg=Intro; SameTutorials=7,8,7; FinalRewardItemSetIndex=-1",
                                  ": Key=1; FinalRewardItemSetIndex=0",
                                  ": Key=7; Func=1; Title=Towers; StartArg=later; FinalRewardItemSetIndex=5",
                              });

    EXPECT_TRUE(flow.Check());
    EXPECT_EQ(flow.getSteps(7).back()->FuncType, TutorialFuncType::Script);
    // Of the listed 7,8,7 just the first 7 is left out; the second one stays.
    EXPECT_THAT(flow.GetSameTutorials(7), ElementsAre(8, 7));
    // The first step has no title, so the title comes from a later one. The final reward likewise
    // comes from the last step.
    EXPECT_EQ(flow.GetTitle(7), "Towers");
    EXPECT_EQ(flow.GetFinalRewardItemSetIndex(7), 5);
    // A reward index of 0 reads back as -1, the same as no reward.
    EXPECT_EQ(flow.GetFinalRewardItemSetIndex(1), -1);
    // Letter case does not matter, but the first step's StartArg is what counts: later belongs to
    // the second step and is not found.
    EXPECT_EQ(flow.getCheatkeyTutorialIndex("iNTRO"), 7);
    EXPECT_EQ(flow.getCheatkeyTutorialIndex("later"), -1);
    // This is an index, so two steps give 1, and -1 stands for an unknown tutorial.
    EXPECT_EQ(flow.GetLastStep(7), 1);
    EXPECT_EQ(flow.GetLastStep(2), -1);
    EXPECT_FALSE(flow.IsTutorialExist(2));
    EXPECT_FALSE(takeStop());

    // Tutorial 7 was accepted with -1 on its earlier step; a 0 in that place is refused.
    installTable(tables().m_tutorialFlowList,
                 {": Key=3; FinalRewardItemSetIndex=0", ": Key=3; FinalRewardItemSetIndex=6"})
        .Check();
    EXPECT_THAT(takeDataAssertion(), EndsWith("WRONG FINAL REWARD ITEM SET!! || KEY[3]"));
    // A row without a key stops the application while loading, without a call of Check.
    installTable(tables().m_tutorialFlowList, {": Func=2"});
    EXPECT_TRUE(takeStop());
}

TEST_F(ProgressionTablesTest, AttendanceExpectsThirtyDaysOfGrantableItems)
{
    TableRows days;
    for (int day = 0; day < 30; ++day)
        days.push_back(std::to_string(day) + ": itemIndex=505");
    EXPECT_EQ(installTable(tables().m_attendanceRewardList, days).getDayPeriod(), 30);
    EXPECT_THAT(takeProblems(), IsEmpty());

    // Too few days and the item 201 are reported, but neither stops the application: the row of
    // day 5 is kept, and the missing day 1 simply gives nothing.
    const auto& rewards = installTable(tables().m_attendanceRewardList, {"0: itemIndex=202", "5: itemIndex=201"});
    EXPECT_THAT(takeProblems(), ElementsAre(_, HasSubstr("item 201")));
    EXPECT_TRUE(rewards.getData(5));
    EXPECT_FALSE(rewards.getData(1));
}

TEST_F(ProgressionTablesTest, EnchantAndDecompositionValuesGoByLevelSteps)
{
    // Both rows describe item 550 at rank 3, and the results come from row 9, not from the -1 of
    // row 4. Its values equal their own positions, so a result shows directly which level step was
    // chosen.
    const TableRows rows = {"4: itemIndex=550; itemRank=3; valuesByLevel[]=-1",
                            "9: itemIndex=550; itemRank=3; valuesByLevel[]=0|1|2|3|4|5|6|7|8|9|10|11|12"};
    const auto& enchant = installTable(tables().m_itemEnchantList, rows);
    const auto& decomposition = installTable(tables().m_itemDecompositionList, rows);
    // Up to level 999 both tables move on every 100 levels: 99 gives 0 and 999 gives 9. Above that
    // their steps differ, as 1100 gives 10 for enchanting and 11 for decomposing. Levels beyond
    // the last step keep the last value.
    for (const auto& [level, enchanting, decomposing] :
         {std::tuple{99, 0, 0}, {999, 9, 9}, {1100, 10, 11}, {2000, 11, 12}, {50000, 12, 12}}) {
        EXPECT_EQ(enchant.getMaterialAmount(550, ItemRank::Rare, level), enchanting) << level;
        EXPECT_EQ(decomposition.getReward(550, ItemRank::Rare, level), decomposing) << level;
    }
    // An unknown rank and an unknown item both stop the application. Taking the stop after each
    // call keeps the first from hiding a missing second.
    enchant.getMaterialAmount(550, ItemRank::Good, 0);
    EXPECT_TRUE(takeStop());
    decomposition.getReward(551, ItemRank::Rare, 0);
    EXPECT_TRUE(takeStop());

    // Rarities count from 1, so rarity 3 takes the third value, 9, while 0 and 4 fall outside the
    // list.
    const auto& relics = installTable(tables().m_relicDecompositionList, {"1: itemIndex=700; valuesByRarity[]=1|3|9"});
    EXPECT_EQ(relics.getReward(700, 3), 9);
    for (const auto& [index, rarity] : {std::pair{700, 0}, {700, 4}, {701, 1}}) {
        relics.getReward(index, rarity);
        EXPECT_TRUE(takeStop()) << index << " " << rarity;
    }
}
