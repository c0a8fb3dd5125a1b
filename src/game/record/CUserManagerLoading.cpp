/*
 * Fills the store once from the snapshot of the player's node, or gives a new player a starting
 * record. Defaults are laid down first, so that keys the snapshot lacks still have an entry. The
 * loader then sends each section to its own method, which reads the fields through a RecordReader
 * and adds to one shared dump. After all sections are in, equipped positions that lead to no item
 * are emptied and staged. A malformed record stops the application, while a good one marks the
 * store as loaded and announces it by message.
 */
#include "game/record/CUserManager.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CloudGateway.h"
#include "game/record/ManagerHooks.h"
#include "game/record/RecordReader.h"
#include "platform/cloud/DataSnapshot.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <span>

using firebase::Variant;
using namespace RecordLayout;

namespace {

// Keeps the rule that a slot's slot_index equals its place in the array. loadSlots has to restore
// it whenever it clears a slot.
void numberSlots(std::span<ItemDb> slots)
{
    for (int index = 0; index < std::ssize(slots); ++index)
        slots[index].slot_index = index;
}

// Gives the record every entry that its readers count on, whatever the snapshot holds.
void prepareForLoading(UserDb& record)
{
    numberSlots(record.item);
    numberSlots(record.item2);
    for (int type = 0; type < kListedRankingCount; ++type)
        record.ranking[static_cast<RankingType>(type)] = {};
    for (int mode = 0; mode < kGameModeCount; ++mode)
        record.dungeon[static_cast<GameMode>(mode)] = {};
    for (int league = 0; league < kLeagueCount; ++league) {
        record.league_rank[static_cast<LeagueType>(league)] = {};
        record.league_infinite[static_cast<LeagueType>(league)] = {};
    }
    for (int type = 0; type < std::ssize(kDailyAdAllowances); ++type)
        record.common.ads_limit[static_cast<TodayLimitedAdType>(type)] = 0;
    for (int check = 0; check < kSettingCheckCount; ++check)
        record.setting.check_state[static_cast<SettingCheckState>(check)] = false;

    for (const AttributeList& list : kAttributeLists) {
        ItemDb& attributes = record.character.*list.list;
        for (enOptionType id = list.first; id <= list.last; id = id + 1) {
            // Adds only the attributes that are missing, at level 0, so a level that the character
            // already has is kept.
            if (!attributes.options.contains(id))
                attributes.setOptionLevel(id, 0);
        }
    }
    // Gives every quest of the game's data an entry, so a quest that was added after the player's
    // last save is present too. An entry that exists already is left alone.
    for (const auto& quest : ResourceManager::getInstance()->m_questList->allDatas)
        record.quest.try_emplace(quest->key);
}

// One load of a stored record, section by section. Throws MalformedRecord.
class RecordLoader {
public:
    explicit RecordLoader(CUserManager& store) : m_store(store) {}

    void load(const Variant& playerNode)
    {
        for (const auto& [key, section] : playerNode.map()) {
            m_dump += key.text() + "\n";
            debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "/users/$uid/%s type(%d).", key.string_value(),
                     section.type());
            loadSection(key.text(), requireMap(key.text(), section));
        }
        // This waits until every section is read. The map is ordered by key, so "character" comes
        // before "item", and checking its positions any earlier would find the slots still empty
        // and strip the player's equipment.
        emptyDanglingPositions("character", m_store.character.equipped, &UserDb::equippedItem);
        emptyDanglingPositions("master_tower", m_store.master_tower.equipped, &UserDb::equippedMasterItem);
        debugDumpRecord(m_dump);
    }

private:
    static const Variant& requireMap(const std::string& key, const Variant& node)
    {
        if (!node.is_map())
            throw MalformedRecord(key + " is not a map");
        return node;
    }

    // The names must match those used for staging. An unknown name is an error and not skipped, so
    // a new section needs its branch here before any record contains it.
    void loadSection(const std::string& name, const Variant& section)
    {
        if (name == "common")
            loadCommon(section);
        else if (name == "setting")
            loadSetting(section);
        else if (name == "stack_item")
            loadStackableItems(section);
        else if (name == "item")
            loadSlots(section, m_store.item, false);
        else if (name == "item2")
            loadSlots(section, m_store.item2, true);
        else if (name == "character")
            loadCharacter(section);
        else if (name == "master_tower")
            loadPositions(section, m_store.master_tower.equipped);
        else if (name == "quest")
            loadQuests(section);
        else if (name == "dungeon")
            loadDungeons(section);
        else if (name == "ranking")
            loadRankings(section);
        else if (name == "league_rank")
            loadLeagues(section, m_store.league_rank);
        else if (name == "league_infinite")
            loadLeagues(section, m_store.league_infinite);
        else
            throw MalformedRecord(name + " is not a section");
    }

    // Answers the reader, which can tell what keys were there.
    RecordReader read(auto&& part, const Variant& node, const RecordReader::DumpStyle& style = RecordReader::kChildKey)
    {
        // The reader notes which keys it met while visitKeys goes through the part's fields.
        // Callers use that to tell a stored value from one that kept its default.
        RecordReader reader(node, style, m_dump);
        visitKeys(part, reader);
        return reader;
    }

    // Hands over each child with the number in its key.
    void forEachChild(const Variant& section, const char* prefix, auto loadChild, const char* afterKey = "\n")
    {
        for (const auto& [key, child] : section.map()) {
            // The prefix may stand anywhere in the key, and the number is taken from the key's
            // text. One foreign key rejects the whole record.
            if (key.text().find(prefix) == std::string::npos)
                throw MalformedRecord(key.text() + " lacks the prefix " + prefix);
            m_dump += "  " + key.text() + afterKey;
            loadChild(__UsefulFunction::extractNumberFromString(key.text()), requireMap(key.text(), child));
        }
    }

    void loadCommon(const Variant& section)
    {
        CommonDb& common = m_store.common;
        // Has to be taken before the read, which can overwrite the field with a stored false.
        const bool ownedAdsSkip = common.ads_skip;
        const RecordReader keys = read(common, section, RecordReader::kSectionKey);

        // A purchase is never taken back.
        common.ads_skip = common.ads_skip || ownedAdsSkip;
        if (keys.has("tutorial_state"))
            managerHooks().tutorialStatesRead();
        // The start is not read but derived from the due time: a due time of 1000 and a duration
        // of 300 give 700. Without a stored due time the start is left alone.
        if (keys.has("bp_due_time"))
            common.battle_pass.bp_start_time =
                common.battle_pass.bp_due_time - ResourceManager::GetConstantInt("BATTLE_PASS_SEASON_DURATION");
    }

    void loadSetting(const Variant& section)
    {
        const RecordReader keys = read(m_store.setting, section, RecordReader::kSectionKey);
        managerHooks().soundSettingsRead(m_store.setting, keys);
    }

    void loadStackableItems(const Variant& section)
    {
        auto& stacks = m_store.stack_item;
        forEachChild(section, kItemPrefix, [&](ItemIndex index, const Variant& child) {
            // An entry without its amount counts as damage, unlike a half-written equipment slot,
            // which is merely emptied.
            if (!read(stacks[index], child).has("amount"))
                throw MalformedRecord(formatA("item %d has no amount", index));
        });

        // Saved first because reloadBadgePoints overwrites the amount with the sum over the
        // badges. The stored points are then added on top: 5 stored and 30 from badges make 35.
        // The badges must all be read by then, so this follows the loop.
        const int storedPoints = stacks[ItemId::BadgePoint].amount;
        m_store.reloadBadgePoints();
        stacks[ItemId::BadgePoint].amount += storedPoints;
    }

    void loadSlots(const Variant& section, std::span<ItemDb> slots, bool master)
    {
        const auto loadSlot = [&](int index, const Variant& child) {
            // The number comes from the stored key, so it is checked before it indexes the fixed
            // span. With 100 slots, 0 to 99 are accepted.
            if (index < 0 || index >= std::ssize(slots))
                throw MalformedRecord(formatA("there is no item slot %d", index));

            ItemDb& slot = slots[index];
            const RecordReader keys = master ? read(MasterItem{slot}, child, RecordReader::kInlineKey)
                                             : read(slot, child, RecordReader::kInlineKey);
            m_dump += "\n";
            // The item's data is looked up only for an index that was really stored. Otherwise the
            // pointer keeps its default, and the check below empties the slot.
            if (keys.has("data_index"))
                slot.item_data = ResourceManager::getInstance()->m_itemList->getData(slot.data_index);

            // A failed write is not repeated, so later writes can leave half a slot. That must not lock the account,
            // and neither must an item of another kind than the slots hold, which nothing could use there.
            const auto holdsItsKind = [&] {
                return master ? isMasterEquipment(slot.item_data->itemKind)
                              : isEquipmentOrRunestone(slot.item_data->itemKind);
            };
            // The order matters: holdsItsKind follows the item_data pointer, so the null check has
            // to come first.
            if (!keys.has("valid") || !slot.item_data || !holdsItsKind()) {
                slot = {};
                // The reset also wiped the slot's number, which must equal its place again. The
                // cleared slot is not staged, so the stored one stays as it is.
                slot.slot_index = index;
            } else if (!master) {
                // The options of ordinary equipment are set from the loaded slot, so this must
                // come after both its fields and its item data are in place. Master equipment does
                // not go through this step.
                DataItemList::setItemOption(&slot);
            }
        };
        forEachChild(section, kItemPrefix, loadSlot, "");
    }

    void loadCharacter(const Variant& section)
    {
        // The section is read in three passes, because plain fields, equipped positions and
        // attribute lists lie side by side in the same node.
        read(m_store.character, section);
        loadPositions(section, m_store.character.equipped);
        for (const AttributeList& list : kAttributeLists) {
            if (const Variant& levels = section.child(list.key); !levels.is_null())
                loadAttributes(list, requireMap(list.key, levels));
        }
    }

    void loadPositions(const Variant& section, std::span<int> equipped)
    {
        RecordReader reader(section, RecordReader::kChildKey, m_dump);
        for (size_t position = 0; position < equipped.size(); ++position)
            reader(kPositionPrefix + std::to_string(position), equipped[position]);
    }

    void loadAttributes(const AttributeList& list, const Variant& levels)
    {
        // Leaves before the heading is added, so an empty list puts no bare line into the dump.
        if (levels.map().empty())
            return;

        m_dump += formatA("    %s: ", list.key);
        // Goes by the list's own range and not by the stored keys. An attribute without a stored
        // level keeps the one from prepareForLoading, and stored keys outside the range are
        // ignored.
        for (enOptionType id = list.first; id <= list.last; id = id + 1) {
            const std::string key = kOptionPrefix + std::to_string(toInt(id));
            const Variant& stored = levels.child(key);
            if (stored.is_null())
                continue;
            if (!stored.is_int64())
                throw MalformedRecord(key + " is of the wrong kind");
            const auto level = static_cast<int>(stored.int64_value());
            (m_store.character.*list.list).setOptionLevel(id, level);
            m_dump += formatA("%d(%d) ", toInt(id), level);
        }
        m_dump += "\n";
    }

    void loadQuests(const Variant& section)
    {
        forEachChild(section, kQuestPrefix, [&](int key, const Variant& child) {
            // A quest that is no longer in the game's data still gets an entry, because operator[]
            // creates it.
            if (read(m_store.quest[key], child, RecordReader::kQuestKey).has("state"))
                m_dump += "\n";
        });
    }

    void loadDungeons(const Variant& section)
    {
        forEachChild(section, kDungeonPrefix, [&](int mode, const Variant& child) {
            read(m_store.dungeon[static_cast<GameMode>(mode)], child);
        });

        for (int number = 0; number < kGameModeCount; ++number) {
            const auto mode = static_cast<GameMode>(number);
            const int lastChapter = ResourceManager::getInstance()->m_dungeonList->getMaxChapterNo(mode);
            DungeonDb& progress = m_store.dungeon[mode];
            // Selects the chapter after the highest one reached, but none beyond the last. With 10
            // chapters, a max_chapter of 3 selects 4, while both 9 and 10 select 10.
            progress.selected_chapter = std::min(progress.max_chapter, lastChapter - 1) + 1;
        }
    }

    void loadRankings(const Variant& section)
    {
        forEachChild(section, kRankingPrefix, [&](int type, const Variant& child) {
            RankingDb& entry = m_store.ranking[static_cast<RankingType>(type)];
            // A stored score, even 0, clears no_score, so the flag separates a player who scored 0
            // from one who has no entry.
            const RecordReader keys = read(entry, child);
            if (keys.has("score"))
                entry.no_score = false;
            // The other rankings' texts are lists of numbers too, and could pass for an item by chance.
            if (keys.has("data") && type >= kListedRankingCount)
                entry.data_item.initFromString(entry.data);
        });
    }

    void loadLeagues(const Variant& section, std::map<LeagueType, LeagueUserDb>& leagues)
    {
        forEachChild(section, kLeaguePrefix,
                     [&](int league, const Variant& child) { read(leagues[static_cast<LeagueType>(league)], child); });
    }

    // The repair is staged, or the next item granted into that slot would turn up equipped after the next login.
    void emptyDanglingPositions(const char* section, std::span<int> equipped, ItemDb* (UserDb::*itemAt)(int))
    {
        for (int position = 0; position < std::ssize(equipped); ++position) {
            if (equipped[position] != kNoSlot && !(m_store.*itemAt)(position)) {
                // The position is emptied before it is staged, since staging copies the value of
                // that moment. The repair is written with the next flush of the record.
                equipped[position] = kNoSlot;
                m_store.stackDataToFlush(section, position);
            }
        }
    }

    CUserManager& m_store;
    std::string m_dump;
};

} // namespace

void CUserManager::loadDataFromServerDb(const firebase::database::DataSnapshot* snapshot)
{
    loadDataFromServerDb(snapshot->value());
}

void CUserManager::loadDataFromServerDb(const Variant& playerNode)
{
    // A second load would lay the defaults over a record in use and lose changes that are not
    // saved yet.
    if (is_loaded)
        return engine::stopApplication("the player's record is loaded already");

    prepareForLoading(*this);
    debugLog(DebugLogType::Detail, SubDebugLogType::FIREBASE, "loadLocalDbFromServerDb: type(%d)", playerNode.type());

    // A null node means that the player has no record. Any other value that is not a map is
    // treated as damage, so it can never be mistaken for a new player and replaced by starting
    // values.
    const bool isNewPlayer = playerNode.is_null();
    if (isNewPlayer) {
        setInitialDataToServer();
    } else {
        if (!playerNode.is_map())
            return engine::stopApplication("the player's record is not a map");
        try {
            RecordLoader(*this).load(playerNode);
        } catch (const MalformedRecord& fault) {
            // The store may be partly filled at this point. Returning here keeps is_loaded false
            // and posts no message, so nothing is told that the record is ready.
            return engine::stopApplication(std::string("the player's record is malformed: ") + fault.what());
        }
        // Needs the gateway from init. Only a returning player's mailbox is queried here.
        m_cloud->queryMailboxData();
    }

    // Set before the messages go out, so whoever handles them finds the store marked as loaded. A
    // new player's "user_joined" is posted ahead of the general message, which carries the same
    // fact as its argument.
    is_loaded = true;
    if (isNewPlayer)
        postMessage("user_joined");
    postMessage("user_db_is_loaded", isNewPlayer);
}
