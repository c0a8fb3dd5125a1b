/*
 * Builds a user store on small hand-written tables and an in-memory cloud, and carries a player's
 * record between the two. SetUp fixes the time zone, clock and random seed, installs the tables
 * and makes the cloud; a test then calls load or logIn before it touches the store. Writes that
 * the store sends to the cloud land in `values`, where saved reads them and logInAgain collects
 * them for the next login. The problem observer counts assertions all the while, and TearDown
 * checks what is left of them.
 */
#include "support/game/RecordFixture.h"

#include "framework/util/StringHelpers.h"
#include "game/core/CEnv.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/DataAbilityUpgradeList.h"
#include "game/data/DataCharacterList.h"
#include "game/data/DataConstantList.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEquipmentUpgradeList.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataQuestList.h"
#include "game/data/DataRankingList.h"
#include "game/data/DataUiStringList.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/FirebaseDbEntry.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/base/Random.h"
#include "support/game/TableFixture.h"

#include <cstdlib>
#include <ctime>

using firebase::Variant;

namespace {

const TableRows kConstants = {
    "BATTLE_PASS_SEASON_DURATION: Data=864000", "DEFAULT_TIME_REWARD_PERIOD_100: Data=600",
    "DELTA_TIME_REWARD_PERIOD_100: Data=10",    "DEFAULT_TIME_REWARD_PERIOD_510: Data=900",
    "DELTA_TIME_REWARD_PERIOD_510: Data=20",    "MIN_LEAGUE_RANK_REFRESH_PERIOD: Data=60",
    "GEM_REWARD_BY_LEVEL_UP: Data=7",           "DELTA_MAX_UPGRADE_PER_LEVEL: Data=10",
    "DELTA_BASE_VALUE_PER_RANK: Data=0.5",      "DELTA_UPGRADE_VALUE_PER_RANK: Data=1",
};

const TableRows kItems = {
    "100: itemType=100; isStackable=true",
    "101: itemType=101; isStackable=true",
    "300: itemType=300; itemSetKey=1",
    "700: itemType=70",
    "1000: itemType=0; normalOption=1; goodOption=7; magicOption=9; rareOption=13; epicOption=15; legendOption=26; "
    "mythOption=27",
    "1400: itemType=4; normalOption=5; goodOption=8; magicOption=19; rareOption=20; epicOption=21; legendOption=22; "
    "mythOption=28",
    "2000: itemType=10; normalOption=73; goodOption=100; isActiveSkill=true; attribute1=3",
    "3000: itemType=20; normalOption=200",
    "3100: itemType=24; normalOption=300",
};

const TableRows kQuests = {
    "1/0: category=1; completeType=3; completeValue=10; rewardType=101; rewardAmount=5",
    "1/1: category=1; completeType=3; completeValue=20; rewardType=101; rewardAmount=6; isCumulative=true",
    "1/2: category=1; completeType=3; completeValue=5; rewardType=101; rewardAmount=7",
    "2/0: category=1; completeType=1; completeValue=2; rewardType=101; rewardAmount=1",
    "3/0: category=1; completeType=102; completeArg=2; completeValue=6; rewardType=101; rewardAmount=1",
    "4/0: category=0; completeType=2; completeValue=1; rewardType=700; rewardAmount=75",
    "5/0: category=2; completeType=111; completeArg=2; completeValue=3; rewardType=5000",
    "6/0: category=0; completeType=6; completeValue=1; rewardType=300; rewardAmount=1",
    "2001/0: category=3; completeType=300; completeValue=50; rewardType=101; rewardAmount=1",
};

// Appends a row for each key from `first` to `last`. Every "#" in the pattern stands for the key.
TableRows numbered(int first, int last, const std::string& pattern, TableRows rows = {})
{
    // The pattern is copied into the list and then changed in place. For keys 1 to 3, "#:
    // goldCost=#00" gives "1: goldCost=100" up to "3: goldCost=300".
    for (int key = first; key <= last; ++key)
        replaceA(rows.emplace_back(pattern), "#", std::to_string(key));
    return rows;
}

TableRows optionRows()
{
    // The key doubles as the option type. At level 3, options 1 to 4 are worth 10 + 3 = 13, and
    // those from 5 to 363 are worth 0.125 + 3 * 0.125 = 0.5.
    const std::string option = "#: optionType=#; dataType=3; optionColor=FFFFFF; ";
    TableRows rows = numbered(1, 4, option + "minValue=10; deltaValue=1");
    rows = numbered(5, 363, option + "minValue=0.125; deltaValue=0.125", rows);
    // Nine keys from each start, such as 3000 to 3008. They have no minValue, so only the level
    // gives them worth.
    for (const int first : {3000, 3100, 5000})
        rows = numbered(first, first + 8, option + "deltaValue=0.125", rows);
    return rows;
}

TableRows questRows()
{
    // kQuests is passed by value, so the new rows go to a copy and the constant stays as it is.
    TableRows rows = numbered(200, 203, "#/0: category=5; completeType=4000; completeValue=3", kQuests);
    // The key and the completion type rise together: n = 3 gives "103/0" with completeType=3003.
    for (int n = 0; n <= 14; ++n)
        rows.push_back(formatA("%d/0: category=4; completeType=%d; completeValue=1", 100 + n, 3000 + n));
    return rows;
}

void installTables()
{
    installTable(tables().m_constantList, kConstants);
    installTable(tables().m_uiStringList, {"TOWER:"});
    installTable(tables().m_characterList, numbered(0, 3, "#: name=TOWER; attackPeriod=2; criticalDamageRatio=1.5"));
    installTable(tables().m_itemOptionList, optionRows());
    installTable(tables().m_itemList, kItems);
    installTable(tables().m_itemSetList, {"1: GetItemNumber=ALL; ItemSet[]=101[30:30],1000; ItemSetRate[]=10000"});
    installTable(tables().m_questList, questRows());
    // Key 7 costs 700 gold and 7 scrolls here.
    installTable(tables().m_equipmentUpgradeList, numbered(1, 80, "#: goldCost=#00; scrollCost=#"));
    installTable(tables().m_abilityUpgradeList, numbered(1, 3, "#: goldCost=#00"));
    installTable(tables().m_ability2UpgradeList, numbered(1, 3, "#: cumulativeCost=#0"));
    installTable(tables().m_eventGameList, {"4: openChapterLimit=3"});
    installTable(tables().m_rankingList, numbered(0, 28, "#: scoreRange=0,500,1000; maxBucket=8; showTopN=3"));
    tables().m_dungeonList = DataDungeonList::Create();
}

const std::string kPlayerNode = "/users/abc/";

} // namespace

Variant treeOf(const PathValues& values)
{
    Variant tree = Variant::EmptyMap();
    for (const auto& [path, value] : values) {
        std::vector<std::string> names;
        splitA("/", path, names);
        // Walks down from the root, and indexing the map makes each name that is not there yet.
        // The path "common/nick" ends as "nick" inside "common", next to whatever other paths have
        // put there.
        Variant* node = &tree;
        for (const std::string& name : names)
            node = &node->mutable_map()[name];
        *node = value;
    }
    return tree;
}

// GoogleTest finds this by the argument's namespace, which is why it lives in firebase. A failed
// comparison then shows the kind and the text of a Variant.
void firebase::PrintTo(const Variant& value, std::ostream* out)
{
    *out << "(kind " << value.type() << ") " << value.AsString().text();
}

void FakeCloud::updateChildren(std::shared_ptr<FirebaseDbEntry> entry)
{
    // Counts calls, not children: an entry with five children raises it by one.
    ++updates;
    for (const auto& [path, value] : entry->children) {
        // A null removes the value, as in the Realtime Database. The two parts of the path are
        // joined without a slash, so one of them has to bring it.
        if (value.is_null())
            values.erase(entry->childrenPath + path);
        else
            values[entry->childrenPath + path] = value;
    }
}

void RecordFixture::SetUp()
{
    // The sign in a POSIX zone counts westwards, so "KST-9" lies nine hours east of UTC. tzset
    // makes the C library take up the change.
    setenv("TZ", "KST-9", 1);
    tzset();
    engine::Clock::freezeAt(kNoon);
    engine::Random::seed(1);
    // Clears what an earlier test in the same process may have left, before this one starts
    // counting.
    engine::resetDiagnostics();
    m_previousObserver = engine::observeProblems(
        [this](const engine::Problem& problem) { m_assertions += problem.kind == engine::Problem::Kind::Assertion; });

    cloud = std::make_shared<FakeCloud>();
    installTables();
    UserInfoManager::getRankingManager()->initAfterLoadingScript();
}

void RecordFixture::TearDown()
{
    // takeAssertions sets the counter back to zero, so a test that expects an assertion takes it
    // before it ends.
    EXPECT_EQ(m_assertions, 0) << "assertion lines";
    EXPECT_EQ(engine::stopReason(), "");
    // The observer captures `this` and must not outlive the fixture.
    engine::observeProblems(m_previousObserver);
    engine::Clock::reset();
}

void RecordFixture::load(const Variant& record)
{
    sceneMessageQueue().clear();
    // The former store is destroyed here. References into it, such as those from putItem or
    // amount, are no longer valid after a load or a login.
    CEnv::getInstance()->userManager = std::make_unique<CUserManager>();
    // The new store gets its cloud and its player before any data is loaded into it.
    store().init(cloud);
    store().setUid("abc");
    store().loadDataFromServerDb(record);
}

void RecordFixture::logIn(const PathValues& record)
{
    // The record goes to the cloud as well as into the store, so saved and logInAgain also see
    // fields that the store never wrote. Other values already in the cloud stay there.
    for (const auto& [path, value] : record)
        cloud->values[kPlayerNode + path] = value;
    load(treeOf(record));
    // The managers are rebuilt after the load, as they take their state from the store. Messages
    // from both steps are dropped below.
    UserInfoManager::getInstance()->resetFromUserDb();
    sceneMessageQueue().clear();
}

void RecordFixture::logInAgain()
{
    // Writes that the store still holds back have to be in the cloud before its values are read.
    store().flushStackedDbEntry();
    PathValues record;
    // Collects the player's values under relative paths: "/users/abc/common/nick" becomes
    // "common/nick". Values outside the player's node are left out. The copy also keeps logIn from
    // changing the map while it is being read.
    for (const auto& [path, value] : cloud->values) {
        if (path.starts_with(kPlayerNode))
            record[path.substr(kPlayerNode.size())] = value;
    }
    logIn(record);
}

Variant RecordFixture::saved(const std::string& path) const
{
    const auto found = cloud->values.find(kPlayerNode + path);
    // A null Variant stands for a path without a value, whether it was never written or was
    // erased.
    return found == cloud->values.end() ? Variant() : found->second;
}

ItemDb& RecordFixture::putItem(int slot, ItemIndex index, ItemRank rank, int level)
{
    ItemDb& item = store().item[slot];
    item.valid = true;
    item.data_index = index;
    item.item_data = tables().m_itemList->getData(index);
    item.rank = rank;
    item.level = level;
    // Comes last because it is given the whole item, with its data, rank and level filled in.
    DataItemList::setItemOption(&item);
    return item;
}

ItemDb& RecordFixture::putMasterItem(int slot, ItemIndex index, const std::string& options)
{
    ItemDb& item = store().item2[slot];
    item.valid = true;
    item.data_index = index;
    item.item_data = tables().m_itemList->getData(index);
    // The options come from the caller's text here, not from a rank and level as in putItem, and
    // the item goes into `item2`.
    item.initOptionFromString(options);
    return item;
}

std::vector<std::string> RecordFixture::takeMessages()
{
    std::vector<std::string> texts;
    // The exchange leaves an empty queue behind, and the loop keeps the old messages alive until
    // it ends. Arguments are read as integers and appended in order, so 4 and 2 give "name 4 2".
    for (const MessagePtr& message : std::exchange(sceneMessageQueue(), {})) {
        texts.emplace_back(messageName(message));
        for (int i = 0; i < messageArgumentCount(message); ++i)
            texts.back() += " " + std::to_string(messageArgument(message, i).GetInt());
    }
    return texts;
}

bool RecordFixture::takeStop()
{
    // Read before the reset, which would clear it. The reset does not touch m_assertions, so an
    // assertion that came with the stop has to be taken separately.
    const bool stopped = engine::stopState() == engine::StopState::Failed;
    engine::resetDiagnostics();
    return stopped;
}
