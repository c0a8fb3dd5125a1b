#pragma once

#include "game/record/CUserManager.h"
#include "game/record/CloudGateway.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/protocol/Variant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Values by absolute or relative path.
using PathValues = std::map<std::string, firebase::Variant>;

// The tree that the paths span.
firebase::Variant treeOf(const PathValues& values);

// A cloud database that takes every write at once and remembers what it was asked.
class FakeCloud final : public CloudGateway {
public:
    void updateChildren(std::shared_ptr<FirebaseDbEntry> entry) override;
    void setValue(std::string path, firebase::Variant value) override { values[path] = std::move(value); }
    void increaseRankingBucket(RankingType, int bucketIndex) override { raisedBuckets.push_back(bucketIndex); }
    void decreaseCouponAmount(const std::string& code) override { redeemedCoupons.push_back(code); }
    void queryMailboxData() override { ++mailboxQueries; }

    PathValues values;
    int updates = 0;
    int mailboxQueries = 0;
    std::vector<int> raisedBuckets;
    std::vector<std::string> redeemedCoupons;
};

// A user store and its managers over small tables of their own and a FakeCloud, with no scene. The clock stands at
// kNoon. A test fails on an assertion line or a stop that it has not taken.
//
// In the option table, an option of an item is worth 10 + level as a base damage and (1 + level) / 8 otherwise; an
// attribute is worth level / 8. The rest of the tables is at the top of RecordFixture.cpp.
class RecordFixture : public testing::Test {
protected:
    // 2024-03-05 12:00 in the fixture's time zone, which is nine hours ahead of UTC.
    static constexpr int kNoon = 1709607600;

    // Items.
    static constexpr ItemIndex kWeapon = 1000; // for tower kind 0
    static constexpr ItemIndex kAccessory = 1400;
    static constexpr ItemIndex kRunestone = 2000;
    static constexpr ItemIndex kMasterWeapon = 3000;
    static constexpr ItemIndex kMasterAura = 3100;

    // Quests.
    static constexpr int kKillQuest = 1;         // 10 kills, 20 in all, then 5 afresh
    static constexpr int kLevelQuest = 2;        // level 2
    static constexpr int kHardPhaseQuest = 3;    // 6 phases of the hard chapter 2
    static constexpr int kExpQuest = 4;          // one game, for 75 experience
    static constexpr int kMissionQuest = 5;      // 3 kills in chapter 2
    static constexpr int kBoxQuest = 6;          // one fusion, for a box with gems and a weapon
    static constexpr int kFirstDailyQuest = 100; // key 100 + n has the completion type 3000 + n, n up to 14
    static constexpr int kFirstBonusQuest = 200; // four of them

    void SetUp() override;
    void TearDown() override;

    // Makes a new store for the player "abc" and loads a record into it; a null one is a new player's.
    void load(const firebase::Variant& record);
    // Loads the record and rebuilds the managers, as a login does. Its messages are dropped.
    void logIn(const PathValues& record = {{"common/nick", "Ann"}});
    // Flushes, and logs in again with what the cloud holds.
    void logInAgain();

    static CUserManager& store() { return userStore(); }
    static int& amount(ItemIndex index) { return userStore().stack_item[index].amount; }
    // What the cloud holds at a path of the player's record.
    firebase::Variant saved(const std::string& path) const;
    ItemDb& putItem(int slot, ItemIndex index, ItemRank rank = ItemRank::Normal, int level = 0);
    ItemDb& putMasterItem(int slot, ItemIndex index, const std::string& options);

    // Each answers what has happened since it was last asked. A message reads "name" or "name 4".
    static std::vector<std::string> takeMessages();
    static bool takeStop();
    int takeAssertions() { return std::exchange(m_assertions, 0); }

    std::shared_ptr<FakeCloud> cloud;

private:
    int m_assertions = 0;
    engine::ProblemObserver m_previousObserver;
};

namespace firebase {
void PrintTo(const Variant& value, std::ostream* out);
}
