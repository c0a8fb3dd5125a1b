/*
 * Drives the player's record through its cycle of loading a tree of paths, changing fields,
 * staging keys and flushing them to the fixture's cloud. Loading parses and repairs values and
 * derives further fields; staging copies a value into a pending batch, and flushing sends that
 * batch as one update. The tests read results from the store's fields, from the values the cloud
 * received and from the messages sent on loading. A stop, collected with takeStop, is how the
 * store refuses a malformed record or an unknown key.
 */
#include "support/game/RecordFixture.h"

#include "game/managers/UserInfoManager.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"

#include <gmock/gmock.h>

namespace {

using firebase::Variant;
using testing::ElementsAre;
using CUserManagerTest = RecordFixture;

// A key of every kind.
const PathValues kFullRecord = {
    {"common/join_time", -5},
    {"common/ads_skip", true},
    {"common/tutorial_state", "10001"},
    {"common/daily_quests", "103 101"},
    {"common/daily_quest_rewards", "201 200"},
    {"common/used_coupon", "a b"},
    {"common/used_notice", ""},
    {"common/granted_packs", "pack0"},
    {"common/nick", "Ann Lee"},
    {"common/language", "ko"},
    {"common/ads_limit", "4 3 0 1"},
    {"common/bp_due_time", 1000000},
    {"common/bp_bought", true},
    {"setting/bgm_on", false},
    {"setting/effect_volume", 30},
    {"setting/check_state", "1 0 1"},
    {"stack_item/ii100/amount", 250},
    {"item/ii999/valid", true},
    {"item/ii999/data_index", 1000},
    {"item/ii999/rank", 1},
    {"item/ii999/level", 4},
    {"item2/ii99/valid", true},
    {"item2/ii99/data_index", 3000},
    {"item2/ii99/inner_level", 300},
    {"item2/ii99/enchanted_option", 220},
    {"item2/ii99/options", "2 200 3 220 1"},
    {"character/level", 3},
    {"character/exp", 12},
    {"character/si0", 999},
    {"character/ability/io3001", 7},
    {"character/mission/io5000", 2},
    {"master_tower/si0", 99},
    {"quest/qk1/step", 1},
    {"quest/qk1/state", 1},
    {"dungeon/gm2/max_chapter", 3},
    {"ranking/ri5/score", 0},
    {"ranking/ri5/data", "1 2"},
    {"league_rank/li2/is_rewarded", true},
    {"league_infinite/li0/score", 77},
};

// Stages a key by its path, through whichever form takes it.
void stage(const std::string& path)
{
    // The path is cut at its slashes, and the number of a part follows a two-letter prefix:
    // "item/ii999/valid" gives "item", 999 and "valid", while "ii-1" gives -1.
    std::vector<std::string> names;
    std::istringstream stream(path);
    for (std::string name; std::getline(stream, name, '/');)
        names.push_back(name);
    const auto numberOf = [](const std::string& name) { return std::stoi(name.substr(2)); };

    // The order of these branches matters. "character/si0" also has two parts, so the slot form
    // must be tried before the plain group and key form. Character paths of three parts carry the
    // number last, as in "character/ability/io3001", where the other groups carry it in the
    // middle.
    if (names[0] == "stack_item" || names[1].starts_with("si"))
        userStore().stackDataToFlush(names[0], numberOf(names[1]));
    else if (names.size() == 2)
        userStore().stackDataToFlush(names[0], names[1]);
    else if (names[0] == "character")
        userStore().stackDataToFlush(names[0], numberOf(names[2]), names[1]);
    else
        userStore().stackDataToFlush(names[0], numberOf(names[1]), names[2]);
}

// The record is complete before it is announced, and the mailbox is asked for once. Several checks
// below concern fields that kFullRecord has no key for, so loading must have derived them.
TEST_F(CUserManagerTest, LoadingFillsTheRecordAndWhatFollowsFromIt)
{
    load(treeOf(kFullRecord));

    EXPECT_TRUE(store().is_loaded);
    EXPECT_THAT(takeMessages(), ElementsAre("user_db_is_loaded 0"));
    EXPECT_EQ(cloud->mailboxQueries, 1);
    EXPECT_THAT(store().common.daily_quests, ElementsAre(103, 101));
    EXPECT_THAT(store().common.used_coupon, ElementsAre("a", "b"));
    // The start is counted back from the stored due time: 1000000 - 864000 = 136000.
    EXPECT_EQ(store().common.battle_pass.bp_start_time, 1000000 - 864000);
    // Each character of "10001" is the flag of the tutorial at that position, so 0 and 4 are
    // completed and 3 is not.
    EXPECT_TRUE(UserInfoManager::getInstance()->IsCompletedTutorial(4));
    EXPECT_FALSE(UserInfoManager::getInstance()->IsCompletedTutorial(3));
    EXPECT_EQ(store().item[999].slot_index, 999);
    EXPECT_EQ(store().item[999].options.size(), 2u);
    EXPECT_EQ(store().equippedMasterItem(0)->score, 4);
    EXPECT_EQ(store().character.ability.options[enOptionType::AttributeEliteSummonChance].value, 0.875f);
    // A stored score of 0 still counts as a score; a ranking that the record lacks is marked as
    // having none.
    EXPECT_FALSE(store().ranking[RankingType::Chapter1].no_score);
    EXPECT_TRUE(store().ranking[RankingType::Chapter2].no_score);

    store().flushStackedDbEntry();
    EXPECT_EQ(cloud->updates, 0) << "loading a sound record stages nothing";
}

// The second flush finds nothing pending, so the update count stays at 1. Comparing the sizes as
// well shows that no key was written beyond those staged.
TEST_F(CUserManagerTest, EveryKindOfKeyIsSavedAsItWasLoadedInOneUpdate)
{
    load(treeOf(kFullRecord));
    for (const auto& [path, value] : kFullRecord)
        stage(path);
    store().flushStackedDbEntry();
    store().flushStackedDbEntry();

    EXPECT_EQ(cloud->updates, 1);
    EXPECT_EQ(cloud->values.size(), kFullRecord.size());
    for (const auto& [path, value] : kFullRecord)
        EXPECT_EQ(saved(path), value) << path;
}

// A later change needs staging again: 99 is not saved because it was set after the last staging.
// Staging a key twice keeps the later copy, and the float 12.9 is cut to 12.
TEST_F(CUserManagerTest, StagingCopiesTheValueOfThatMoment)
{
    logIn({{"quest/qk1/value", 3}});
    store().character.exp = 5;
    stage("character/exp");
    store().character.exp = 12.9f;
    stage("character/exp");
    store().character.exp = 99;
    // The last argument saves null in place of the held value 3, which clears the key.
    store().stackDataToFlush("quest", 1, "value", true);
    store().flushStackedDbEntry();

    EXPECT_EQ(saved("character/exp"), 12);
    EXPECT_TRUE(saved("quest/qk1/value").is_null());
}

// Unknown groups and keys, and numbers outside their range, stop at staging. So do the last two
// paths, which are proper keys in kFullRecord but were given no value by this login. A refused key
// leaves nothing behind for the flush to send.
TEST_F(CUserManagerTest, StagingWhatTheRecordLacksStops)
{
    logIn();
    for (const char* path :
         {"common/colour", "nowhere/level", "character/rank", "character/si10", "master_tower/si8", "item/ii1000/valid",
          "item/ii-1/valid", "item/ii0/options", "item2/ii100/valid", "quest/qk1/goal", "character/skills/io3000",
          "common/tutorial_state", "common/daily_quests"}) {
        stage(path);
        EXPECT_TRUE(takeStop()) << path;
    }
    store().flushStackedDbEntry();
    EXPECT_EQ(cloud->updates, 0);
}

// Loading writes nothing back by itself here, so each case stages its key and reads the held form
// from the save. 4294967297 is 2^32 + 1 and keeps its low 32 bits, 1. The ads limits are capped by
// position, giving "5 5 1 1", and a short list is filled up, so "3" becomes "3 0 1 1". Repeated
// coupons merge and come out sorted, and the flag 7 becomes 1.
TEST_F(CUserManagerTest, LoadingNormalisesValues)
{
    const struct {
        const char* path;
        Variant stored;
        Variant held;
    } cases[] = {
        {"common/language", "KO", "en"},
        {"common/join_time", 4294967297, 1},
        {"common/ads_limit", "9 9 9 9", "5 5 1 1"},
        {"common/ads_limit", "-1 5", "-1 5 1 1"},
        {"common/ads_limit", "3", "3 0 1 1"},
        {"common/ads_limit", "", "0 0 0 0"},
        {"common/used_coupon", "b a b", "a b"},
        {"setting/check_state", "7", "1 0 0"},
    };
    for (const auto& [path, stored, held] : cases) {
        load(treeOf({{path, stored}}));
        stage(path);
        store().flushStackedDbEntry();
        EXPECT_EQ(saved(path), held) << path;
    }
}

// Where a short list is padded, one with too many numbers stops the load: five ads limits or four
// check states. A wrong type, a wrong prefix or a slot past the end, such as 1000 in item or 100
// in item2, does the same. The record then stays unloaded and no message goes out.
TEST_F(CUserManagerTest, AMalformedRecordStopsWithoutBeingAnnounced)
{
    const PathValues::value_type cases[] = {
        {"pets/pi0/name", "Rex"},
        {"common", 1},
        {"common/join_time", 1.5},
        {"common/nick", 1},
        {"common/ads_limit", "1 1 1 1 1"},
        {"common/daily_quests", "200"},
        {"common/daily_quests", "9999"},
        {"setting/check_state", "1 1 1 1"},
        {"stack_item/si100/amount", 1},
        {"stack_item/ii100/count", 1},
        {"item/ii1000/valid", true},
        {"item2/ii100/valid", true},
        {"character/ability", 1},
        {"character/ability/io3000", "1"},
        {"quest/qk1", 1},
    };
    for (const auto& key : cases) {
        load(treeOf({key}));
        EXPECT_TRUE(takeStop()) << key.first;
        EXPECT_FALSE(store().is_loaded);
        EXPECT_TRUE(takeMessages().empty());
    }

    logIn();
    store().loadDataFromServerDb(Variant::EmptyMap());
    EXPECT_TRUE(takeStop()) << "a second load";
}

// Half-written items, such as a level without the valid flag or a valid flag without a data index,
// load as empty slots instead of stopping. Equipped references to an emptied slot, or outside the
// range like 1000 and -7, become kNoSlot.
TEST_F(CUserManagerTest, WhatALostWriteLeftBehindDoesNotLockTheAccount)
{
    logIn({{"item/ii0/level", 3},
           {"item/ii1/valid", false},
           {"item/ii2/valid", true},
           {"item/ii2/data_index", 9999},
           {"item2/ii0/valid", true},
           {"character/si0", 0},
           {"character/si1", 1000},
           {"character/si2", -7},
           {"master_tower/si0", 0}});

    for (const ItemDb* slot : {&store().item[0], &store().item[1], &store().item[2], &store().item2[0]}) {
        EXPECT_FALSE(slot->valid);
        EXPECT_EQ(slot->level, 0);
    }
    EXPECT_EQ(store().item[2].slot_index, 2);
    EXPECT_THAT(store().character.equipped, testing::Each(kNoSlot));

    // Unlike a sound record, a repaired one has staged its corrections during the load, so this
    // flush saves them without further staging.
    store().flushStackedDbEntry();
    EXPECT_EQ(saved("character/si0"), kNoSlot);
    EXPECT_EQ(saved("master_tower/si0"), kNoSlot);
}

// The badges are worth 20 points, which loading adds to the stored 7 to give 27. Reloading counts
// from the badges alone, so the 7 drops out.
TEST_F(CUserManagerTest, BadgesAddUpToPoints)
{
    logIn({{"stack_item/ii900/amount", 2}, {"stack_item/ii905/amount", 1}, {"stack_item/ii104/amount", 7}});
    EXPECT_EQ(amount(ItemId::BadgePoint), 27);
    store().reloadBadgePoints();
    EXPECT_EQ(amount(ItemId::BadgePoint), 20);
}

// A null tree means a player without a record. The join is announced before the load, whose
// message then carries 1 instead of 0, and neither an update nor a mailbox query is made at that
// point.
TEST_F(CUserManagerTest, ANewPlayerGetsAStartingRecordThatLoadsBack)
{
    engine::System::setLocale("ko_KR.UTF-8");
    load(Variant::Null());
    EXPECT_THAT(takeMessages(), ElementsAre("user_joined", "user_db_is_loaded 1"));
    EXPECT_EQ(cloud->updates + cloud->mailboxQueries, 0);

    store().writeUserJoinLogToServer("gpg");
    // The locale supplies both the country in the path and the language in the value; the rest of
    // the path is the date and the account.
    EXPECT_EQ(cloud->values["/server/join/2024/03/05/KR/abc"], "gpg ko");

    logInAgain();
    EXPECT_EQ(amount(ItemId::Ticket), 5);
    EXPECT_EQ(saved("common/ads_limit"), "5 5 1 1");
    EXPECT_EQ(store().common.country, "kr");
    EXPECT_EQ(store().common.today, kNoon / 86400);
    EXPECT_EQ(store().common.last_epic_box_time, kNoon);
    EXPECT_EQ(store().common.last_great_box_time, 0);
    EXPECT_EQ(store().common.daily_quests.size(), 6u);
    EXPECT_EQ(store().common.daily_quest_rewards.size(), 2u);
}

TEST_F(CUserManagerTest, TheAccountNamesLogsAndOperators)
{
    logIn();
    EXPECT_EQ(engine::KeyValueStore::instance().getString("last_login_uid"), "abc");

    // Emptied so that the comparison below sees the logs alone. The call without text writes no
    // entry.
    cloud->values.clear();
    store().writeLogToServer("shop", "");
    store().writeLogToServer("shop", "sold");
    EXPECT_EQ(cloud->values, (PathValues{{"/server/log/shop/abc/240305_120000", "sold"}}));

    // The match respects case, so "ABC" does not cover "abc". A manager on which no one logged in
    // is no master account either.
    engine::Settings::current().operators = {"", "ABC"};
    EXPECT_FALSE(store().isMasterAccount());
    EXPECT_FALSE(CUserManager().isMasterAccount());
    engine::Settings::current().operators = {"x", "abc"};
    EXPECT_TRUE(store().isMasterAccount());
    // The operators are reached through a static call, outside the store, so they are emptied
    // rather than left set for a later test.
    engine::Settings::current().operators.clear();
}

} // namespace
