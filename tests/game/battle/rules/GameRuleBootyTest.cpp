/*
 * Follows a game's loot from the plans rolled when it loads, through the drops and the bonuses at
 * its end, to the account that the next login finds. Tests change the chapter's record and call
 * load() again, because the plans are made there. Setting a final dungeon state pays out the
 * booties; the amounts are then read from the store, and the cloud's update count shows how often
 * it was saved.
 */
#include "game/data/DataDungeon.h"
#include "game/data/DataEventGameList.h"
#include "support/game/RuleFixture.h"
#include "support/game/TableFixture.h"

#include <gmock/gmock.h>

#include <numeric>

using namespace testing;

namespace {

class GameRuleBootyTest : public RuleFixture {
protected:
    static int sum(const std::vector<int>& plan) { return std::accumulate(plan.begin(), plan.end(), 0); }
    // Counts the slots of the ordinary equipment only; master equipment lies in item2.
    static int ownedEquipment() { return static_cast<int>(std::ranges::count(store().item, true, &ItemDb::valid)); }
};

TEST_F(GameRuleBootyTest, ThePlansHoldTheChaptersLootWhateverIsRolled)
{
    load();
    // The reference is used across later loads: the record belongs to the chapter and not to one
    // game, so edits to it shape every following plan.
    DataDungeon& chapter = *rule->mainDungeon;
    chapter.baseGold = 1000;
    chapter._itemChances = {0, 0, 1, 0};
    for (const int scrolls : {0, 1, 2, 8, 200}) {
        chapter.baseScroll = scrolls;
        for (int roll = 0; roll < 40; ++roll) {
            load();
            // Both gold shares vary by a quarter: 300 gives 225 to 375 at the start, and 700 gives
            // 525 to 875 for the waves, with one coin allowed for rounding.
            ASSERT_THAT(rule->startGold, AllOf(Ge(225), Le(375)));
            ASSERT_THAT(sum(rule->goldPlan), AllOf(Ge(524), Le(875)));
            // Integer division sets the bounds for small counts: 1 scroll allows 0 to 1, 2 allow 1
            // to 2, and 200 allow 150 to 250.
            ASSERT_THAT(sum(rule->scrollPlan), AllOf(Ge(scrolls * 3 / 4), Le(scrolls * 5 / 4)));
            ASSERT_THAT(sum(rule->equipmentPlan), AnyOf(1, 2));
        }
    }
}

TEST_F(GameRuleBootyTest, WhatAClearedChapterDroppedIsThereAfterTheNextLogin)
{
    load();
    rule->mainDungeon->_itemChances = {0, 1, 0, 0};
    // The second load rolls the plans with the new chances; the amounts before the game are read
    // only after it.
    load();
    const int gold = amount(ItemId::Gold);
    const int equipment = ownedEquipment();
    playWaves(rule->mainDungeon->_phaseCount);
    logInAgain();

    const auto booty = rule->getStackableBooties();
    // The gold dropped may miss the plan by as much as its last entry, but what was dropped must
    // reach the account exactly.
    EXPECT_NEAR(booty.at(ItemId::Gold), sum(rule->goldPlan), rule->goldPlan.back());
    EXPECT_EQ(amount(ItemId::Gold), gold + booty.at(ItemId::Gold));
    int scrolls = 0;
    for (ItemIndex scroll = ItemId::FirstScroll; scroll <= ItemId::LastScroll; ++scroll)
        scrolls += amount(scroll);
    EXPECT_EQ(scrolls, sum(rule->scrollPlan));
    EXPECT_EQ(ownedEquipment(), equipment + 1);
}

TEST_F(GameRuleBootyTest, BonusesApplyByItem)
{
    installTable(tables().m_eventGameList, {"4: rewardItemKey=505; rewardRatio1=1.5"});
    game().eventDifficulty = 1;
    game().extraModeCount = 3;
    ASSERT_EQ(ResourceManager::GetConstantFloatArray("REWARD_BONUS_BY_EXTRA_MODE_COUNT", 3), 0.5f);
    store().getServerDb()->eventNames.insert("xp_gold_x2");
    store().stack_item.clear();
    load(GameMode::Normal, GameRule::EventShieldOnly);
    sheet().goldBootyBonus = 1;
    // The getter returns a reference, so this replaces the game's whole booty. The sheet's bonus
    // and these amounts come after load(), which starts a new game.
    rule->getStackableBooties() = {{100, 100}, {101, 7}, {500, 10}, {501, 0}, {505, 10}, {700, 5}};

    rule->setDungeonState(DungeonState::DEFEAT);
    // The ratios for item 505 add up: 10 plus 50 percent for the extra modes plus 150 percent for
    // the event makes 30, logged as 10 base and 20 bonus. Item 500 gets only the 50 percent.
    for (const auto& [item, expected] : {std::pair{100, 600}, {101, 7}, {500, 15}, {501, 2}, {505, 30}, {700, 0}})
        EXPECT_EQ(amount(item), expected) << item;
    EXPECT_EQ(rule->battleLog->baseBooty[505], 10);
    EXPECT_EQ(rule->battleLog->bonusBooty[505], 20);
    EXPECT_EQ(cloud->updates, 1);
}

TEST_F(GameRuleBootyTest, EquipmentWonAfterTheEndIsSavedToo)
{
    store().dungeon[GameMode::Normal].max_chapter = 12;
    load();
    const int equipment = ownedEquipment();
    rule->setDungeonState(DungeonState::CLEAR);

    sheet().bonusEquipmentChance = 1;
    rule->dropBonusEquipment();
    const Enemy boss = makeEnemy(1001);
    boss->enemyDetail->alive = false;
    // Master equipment is a matter of chance, so the boss is tried until one drops; the limit ends
    // the loop if none ever does.
    for (int attempt = 0; attempt < 10000 && rule->getMasterEquipmentBooties().empty(); ++attempt)
        rule->dropMasterEquipment(boss);

    // Attempts that yield nothing must not save, or this count would depend on luck.
    EXPECT_EQ(cloud->updates, 2);
    logInAgain();
    EXPECT_EQ(ownedEquipment(), equipment + 1);
    EXPECT_TRUE(store().item2[0].valid);
}

TEST_F(GameRuleBootyTest, AnEarlyEndInTheInfiniteLeagueGivesTheTicketBack)
{
    // Wave 30 is the last that still returns the ticket. The tickets are counted after the start,
    // so the price of entry does not enter into it.
    for (const auto& [waves, refund] : {std::pair{30, 1}, {31, 0}}) {
        load(GameMode::LeagueInfinite);
        startWaves(waves);
        const int tickets = amount(ItemId::Ticket);
        rule->setDungeonState(DungeonState::DEFEAT);
        EXPECT_EQ(amount(ItemId::Ticket), tickets + refund);
    }
}

TEST_F(GameRuleBootyTest, ExperienceGrowsWithProgressAndBonuses)
{
    installTable(tables().m_eventGameList, {"6: rewardItemKey=700; rewardRatio0=0.5"});
    // Switched off to keep the battle pass out of the sums.
    store().common.battle_pass.bp_active = false;
    load();
    rule->mainDungeon->accountExp = 100;
    // A game without progress earns half of the chapter's 100.
    EXPECT_EQ(rule->getUserAccountExp(), 50);

    load(GameMode::Normal, GameRule::EventMasterTower);
    // Stands in for playing all waves: full progress earns the whole 100, and the bonuses of 0.25
    // and 0.5 add up to 175.
    rule->phaseIndex = rule->mainDungeon->_phaseCount;
    sheet().accountExpBonus2 = 0.25f;
    EXPECT_EQ(rule->getUserAccountExp(), 175);
    EXPECT_EQ(rule->getStackableBooties()[ItemId::Experience], 51);
}

} // namespace
