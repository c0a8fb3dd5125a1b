/*
 * Loads stored values into record fields, with one overload per field type. Each overload here
 * fetches its value through find, directly or by way of findText, so absence and a wrong kind are
 * handled in one place, and then decodes it for its field. Fields are written as they are read, so
 * a throw midway leaves the earlier ones changed.
 */
#include "game/record/RecordReader.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/data/DataQuestList.h"
#include "game/data/ResourceManager.h"

#include <algorithm>
#include <vector>

using firebase::Variant;

namespace {

// More numbers than atMost are refused, since the callers turn a number's position into an enum
// value; fewer are accepted and left to the caller.
std::vector<int> numbersIn(const std::string& key, const std::string& text, size_t atMost)
{
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(text, numbers);
    if (numbers.size() > atMost)
        throw MalformedRecord(key + " holds too many numbers");
    return numbers;
}

} // namespace

// Keeps references only, so the node, the style and the dump must outlive the reader.
RecordReader::RecordReader(const Variant& node, const DumpStyle& style, std::string& dump)
    : m_node(node), m_style(style), m_dump(dump)
{
}

const Variant* RecordReader::find(const std::string& key, Variant::Type kind) const
{
    const Variant& value = m_node.child(key);
    if (value.is_null())
        return nullptr;
    if (value.type() != kind)
        throw MalformedRecord(key + " is of the wrong kind");
    return &value;
}

const std::string* RecordReader::findText(const std::string& key)
{
    const Variant* value = find(key, Variant::kTypeMutableString);
    if (!value)
        return nullptr;
    dump(key, value->text(), m_style);
    return &value->text();
}

void RecordReader::dump(const std::string& key, const std::string& value, const DumpStyle& style)
{
    m_dump += style.before + key + style.between + value + style.after;
}

void RecordReader::operator()(const std::string& key, int& field)
{
    if (const Variant* value = find(key, Variant::kTypeInt64)) {
        field = static_cast<int>(value->int64_value());
        dump(key, std::to_string(value->int64_value()), m_style);
    }
}

// Expects a whole number although the field is a float, so a value stored with a fraction is
// refused as the wrong kind.
void RecordReader::operator()(const std::string& key, float& field)
{
    if (const Variant* value = find(key, Variant::kTypeInt64)) {
        field = static_cast<float>(value->int64_value());
        dump(key, std::to_string(value->int64_value()), m_style);
    }
}

// The style is compared by address, so a section's reader must be given kSectionKey itself; a copy
// with the same strings would put its flags inline.
void RecordReader::operator()(const std::string& key, bool& field)
{
    if (const Variant* value = find(key, Variant::kTypeBool)) {
        field = value->bool_value();
        // Only a section's own flags get a line each.
        dump(key, field ? "true" : "false", &m_style == &kSectionKey ? kSectionKey : kInlineKey);
    }
}

void RecordReader::operator()(const std::string& key, std::string& field)
{
    if (const std::string* text = findText(key))
        field = *text;
}

// Adds to the set: words already there stay, and duplicates in the text collapse.
void RecordReader::operator()(const std::string& key, std::set<std::string>& words)
{
    const std::string* text = findText(key);
    if (!text || text->empty())
        return;
    std::vector<std::string> pieces;
    splitA(" ", *text, pieces);
    words.insert(pieces.begin(), pieces.end());
}

// The character at position n is the state of tutorial n: "201" gives tutorial 0 state 2, tutorial
// 1 state 0 and tutorial 2 state 1. An entry already in the map wins, as try_emplace does not
// overwrite.
void RecordReader::operator()(const std::string& key, std::map<int, TutorialState>& states)
{
    const std::string* digits = findText(key);
    for (int tutorial = 0; digits && tutorial < std::ssize(*digits); ++tutorial)
        states.try_emplace(tutorial, static_cast<TutorialState>((*digits)[tutorial] - '0'));
}

void RecordReader::operator()(const std::string& key, std::map<TodayLimitedAdType, int>& allowances)
{
    const std::string* text = findText(key);
    if (!text || text->empty())
        return;

    const std::vector<int> counts = numbersIn(key, *text, kDailyAdAllowances.size());
    for (size_t i = 0; i < kDailyAdAllowances.size(); ++i) {
        const auto type = static_cast<TodayLimitedAdType>(i);
        // With an allowance of 5, a stored 8 becomes 5 and a stored 3 stays 3. Types before
        // TimeReward that the text does not reach are left alone.
        if (i < counts.size())
            allowances[type] = std::min(counts[i], kDailyAdAllowances[i]);
        else if (type >= TodayLimitedAdType::TimeReward)
            allowances[type] = kDailyAdAllowances[i]; // records of older versions lack these
    }
}

void RecordReader::operator()(const std::string& key, std::map<SettingCheckState, bool>& checks)
{
    if (const std::string* text = findText(key)) {
        int check = 0;
        // Position picks the check box, so 1, 0, 1 sets the first and third and clears the second;
        // boxes beyond the numbers keep their values.
        for (const int flag : numbersIn(key, *text, kSettingCheckCount))
            checks[static_cast<SettingCheckState>(check++)] = flag != 0;
    }
}

// Any text but "ko" becomes "en"; the dump shows both, as in "fr->en".
void RecordReader::operator()(const std::string& key, RecordLayout::Language language)
{
    if (const Variant* value = find(key, Variant::kTypeMutableString)) {
        language.code = value->text() == "ko" ? "ko" : "en";
        dump(key, value->text() + "->" + language.code, m_style);
    }
}

void RecordReader::operator()(const std::string& key, RecordLayout::DailyQuestKeys quests)
{
    const std::string* text = findText(key);
    if (!text)
        return;

    __UsefulFunction::extractNumbersFromString(*text, quests.keys);
    for (const int questKey : quests.keys) {
        const auto quest = ResourceManager::getInstance()->m_questList->getData(questKey, 0);
        if (!quest || quest->questCategory != quests.category)
            throw MalformedRecord(formatA("%s names quest %d, which is not of its kind", key.c_str(), questKey));
    }

    const bool bonus = quests.category == QuestCategory::DailyBonus;
    const auto count = static_cast<int>(quests.keys.size());
    // A wrong count is only logged and the keys stay, whereas a quest of the wrong kind throws
    // above; an empty text is not reported.
    if (!text->empty() && count != (bonus ? kDailyBonusQuestCount : kDailyQuestCount))
        debugLog(DebugLogType::Error, SubDebugLogType::FIREBASE,
                 bonus ? "daily quest reward count: %d" : "daily quest count: %d", count);
}

void RecordReader::operator()(const std::string& key, RecordLayout::OptionLevels options)
{
    if (const std::string* text = findText(key))
        options.item.initOptionFromString(*text);
}
