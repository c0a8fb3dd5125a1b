/*
 * Turns a key of the player's record into a database path with its current value, gathers such
 * pairs in a batch and hands the batch to the cloud gateway as one update. The stackDataToFlush
 * overloads resolve a key through findKey, which reads the record at that moment, and stageKey
 * adds the result to m_recordBatch. That batch waits until flushStackedDbEntry runs, so change the
 * record first, then stage, then flush. The best-ranking write has a batch of its own, because its
 * paths lie below another base path.
 */
#include "game/record/CUserManager.h"

#include "game/record/CloudGateway.h"
#include "game/record/FirebaseDbEntry.h"
#include "game/record/RecordLayout.h"
#include "platform/engine/base/Diagnostics.h"

#include <optional>
#include <span>
#include <utility>

using firebase::Variant;
using namespace RecordLayout;

namespace {

// Empty for what cannot be stored.
using Stored = std::optional<Variant>;

// The separator is empty for the first value and a space from then on, so 3 and 7 give "3 7" with
// no space at either end.
std::string spaced(const auto& values, auto toText)
{
    std::string text;
    const char* separator = "";
    for (const auto& value : values)
        text += std::exchange(separator, " ") + toText(value);
    return text;
}

// The numbers of a map's first keys, in order; an entry that is missing counts as 0.
template <class Key, class Value>
std::string firstValues(std::map<Key, Value>& values, int count)
{
    // Looking up a missing key inserts it, hence the non-const map. With a count of 4, the entries
    // 0:5 and 2:1 give "5 0 1 0".
    std::string text;
    for (int key = 0; key < count; ++key)
        text += (key == 0 ? "" : " ") + std::to_string(static_cast<int>(values[static_cast<Key>(key)]));
    return text;
}

template <class Field>
Stored storedForm(const Field& field)
{
    if constexpr (std::is_enum_v<Field>)
        return Variant(toInt(field));
    else
        return Variant(field);
}

// The cast drops the fraction, so 2.9 is stored as 2.
Stored storedForm(float real)
{
    return Variant(static_cast<int64_t>(real));
}

Stored storedForm(Language language)
{
    return Variant(language.code);
}

Stored storedForm(OptionLevels options)
{
    return Variant(options.item.convertOptionToString());
}

Stored storedForm(const std::set<std::string>& words)
{
    return Variant(spaced(words, [](const std::string& word) { return word; }));
}

// An empty list yields no value, which makes stageKey refuse the write instead of storing an empty
// text.
Stored storedForm(DailyQuestKeys quests)
{
    if (quests.keys.empty())
        return std::nullopt;
    return Variant(spaced(quests.keys, [](int key) { return std::to_string(key); }));
}

// One digit per tutorial key.
Stored storedForm(const std::map<int, TutorialState>& states)
{
    // The map is sorted, so its first key is the lowest; a negative one would index before the
    // start of the string.
    if (states.empty() || states.begin()->first < 0)
        return std::nullopt;
    // Sized by the highest key, with gaps left at '0': keys 0 and 3 completed give "1001".
    std::string digits(states.rbegin()->first + 1, '0');
    for (const auto& [key, state] : states)
        digits[key] = static_cast<char>('0' + toInt(state));
    return Variant(digits);
}

Stored storedForm(std::map<TodayLimitedAdType, int>& allowances)
{
    return Variant(firstValues(allowances, std::ssize(kDailyAdAllowances)));
}

Stored storedForm(std::map<SettingCheckState, bool>& checks)
{
    return Variant(firstValues(checks, kSettingCheckCount));
}

// Converts just the field whose key matches; the result stays empty when the part has no such key.
Stored valueOf(auto&& part, std::string_view wanted)
{
    Stored value;
    auto pick = [&](std::string_view key, auto&& field) {
        if (key == wanted)
            value = storedForm(field);
    };
    visitKeys(part, pick);
    return value;
}

Stored valueAt(std::span<const int> equipped, int position)
{
    return position >= 0 && position < std::ssize(equipped) ? Stored(equipped[position]) : std::nullopt;
}

// The list key selects a member pointer from kAttributeLists, through which the option's level is
// read; an unknown list key gives no value.
Stored attributeLevel(CharacterDb& character, std::string_view listKey, int option)
{
    for (const AttributeList& list : kAttributeLists) {
        if (list.key == listKey)
            return Variant((character.*list.list).options[static_cast<enOptionType>(option)].level);
    }
    return std::nullopt;
}

// A key below the player's node, and what the record holds for it.
struct RecordKey {
    std::string path;
    Stored value;
};

std::string joined(std::string_view parent, std::string_view child)
{
    return std::string(parent).append("/").append(child);
}

std::string numbered(std::string_view parent, const char* prefix, int number)
{
    return joined(parent, prefix + std::to_string(number));
}

// An unknown section or field still returns its path, so that stageKey can name it when it stops
// the application.
RecordKey findKey(UserDb& record, std::string_view section, std::string_view field)
{
    const std::string path = joined(section, field);
    if (section == "common")
        return {path, valueOf(record.common, field)};
    if (section == "setting")
        return {path, valueOf(record.setting, field)};
    if (section == "character")
        return {path, valueOf(record.character, field)};
    return {path, std::nullopt};
}

RecordKey findKey(UserDb& record, std::string_view section, int id)
{
    if (section == "stack_item")
        return {joined(numbered(section, kItemPrefix, id), "amount"), record.stack_item[id].amount};

    const std::string path = numbered(section, kPositionPrefix, id);
    if (section == "character")
        return {path, valueAt(record.character.equipped, id)};
    if (section == "master_tower")
        return {path, valueAt(record.master_tower.equipped, id)};
    return {path, std::nullopt};
}

// The number normally comes before the field, as in section/number/field. For "character" the
// field names an attribute list and the number comes last.
RecordKey findKey(UserDb& record, std::string_view section, int id, std::string_view field)
{
    const auto keyOf = [&](const char* prefix, auto&& entry) -> RecordKey {
        return {joined(numbered(section, prefix, id), field), valueOf(entry, field)};
    };

    if (section == "quest")
        return keyOf(kQuestPrefix, record.quest[id]);
    // The range is tested before the slot is read; an id outside it falls through to the empty
    // result at the end.
    if (section == "item" && id >= 0 && id < kItemSlotCount)
        return keyOf(kItemPrefix, record.item[id]);
    if (section == "item2" && id >= 0 && id < kMasterItemSlotCount)
        return keyOf(kItemPrefix, MasterItem{record.item2[id]});
    if (section == "dungeon")
        return keyOf(kDungeonPrefix, record.dungeon[static_cast<GameMode>(id)]);
    if (section == "ranking")
        return keyOf(kRankingPrefix, record.ranking[static_cast<RankingType>(id)]);
    if (section == "league_rank")
        return keyOf(kLeaguePrefix, record.league_rank[static_cast<LeagueType>(id)]);
    if (section == "league_infinite")
        return keyOf(kLeaguePrefix, record.league_infinite[static_cast<LeagueType>(id)]);
    if (section == "character")
        return {numbered(joined(section, field), kOptionPrefix, id), attributeLevel(record.character, field, id)};
    return {joined(numbered(section, "", id), field), std::nullopt};
}

// Erasing stages a null in place of the value, but the key must still resolve in the record, or
// nothing is staged and the result is false.
bool stageKey(auto& batch, const RecordKey& key, bool erase = false)
{
    if (!key.value) {
        engine::stopApplication("the player's record has nothing to save as " + key.path);
        return false;
    }
    batch.stage(key.path, erase ? Variant::Null() : *key.value);
    return true;
}

std::shared_ptr<FirebaseDbEntry> newUpdate()
{
    auto entry = std::make_shared<FirebaseDbEntry>();
    entry->type = FirebaseDbEntry::Type::UPDATE_CHILDREN;
    return entry;
}

} // namespace

// Here and in flush a new entry is put in place at once, so stage can rely on m_entry without a
// null check.
CUserManager::WriteBatch::WriteBatch() : m_entry(newUpdate()) {}

// Staging a path again before the flush replaces the earlier value, so the last one is written.
void CUserManager::WriteBatch::stage(const std::string& relativePath, const Variant& value)
{
    const std::lock_guard lock(m_lock);
    m_entry->children[relativePath] = value;
}

// Returns false, without calling the gateway, when nothing is staged.
bool CUserManager::WriteBatch::flush(const std::string& basePath, CloudGateway& cloud)
{
    std::unique_lock lock(m_lock);
    if (m_entry->children.empty())
        return false;
    m_entry->childrenPath = basePath;
    // The full entry is swapped for a fresh one while the lock is held, so a later stage cannot
    // touch what the gateway now owns.
    auto entry = std::exchange(m_entry, newUpdate());

    // The gateway may run a loader before it returns, and a loader may stage.
    lock.unlock();
    cloud.updateChildren(std::move(entry));
    return true;
}

bool CUserManager::stackDataToFlush(std::string_view section, std::string_view field)
{
    return stageKey(m_recordBatch, findKey(*this, section, field));
}

bool CUserManager::stackDataToFlush(std::string_view section, int id)
{
    return stageKey(m_recordBatch, findKey(*this, section, id));
}

bool CUserManager::stackDataToFlush(std::string_view section, int id, std::string_view field, bool erase)
{
    return stageKey(m_recordBatch, findKey(*this, section, id, field), erase);
}

void CUserManager::flushStackedDbEntry()
{
    m_recordBatch.flush(m_userPathPrefix, *m_cloud);
}

// Stages and sends in one call. The uid is part of the path, so an empty one has to be ruled out
// first; type number 3 and uid "abc" give the base "/ranking/ri3/best/abc/".
void CUserManager::flushBestRankingDb(RankingType type)
{
    if (!engine::verify(!common.uid.empty()))
        return;

    m_bestRankingBatch.stage("score", ranking[type].score);
    m_bestRankingBatch.stage("data", ranking[type].data);
    m_bestRankingBatch.stage("nick", common.nick);
    m_bestRankingBatch.flush("/ranking/ri" + std::to_string(toInt(type)) + "/best/" + common.uid + "/", *m_cloud);
}

// Stages the amount and the time together so that one flush can write both; the caller still has
// to flush.
void CUserManager::setTicketTimeData()
{
    stackDataToFlush("stack_item", ItemId::Ticket);
    stackDataToFlush("common", "last_ticket_time");
}
