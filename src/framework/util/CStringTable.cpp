/*
 * Serves texts by table and key from a property list. preloadStringTable reads the list and splits
 * it into one slot per table name; getString finds only what was put there, so the preload comes
 * first. A text is copied into its table's cache on first use, with written line breaks turned
 * into real ones, and later requests are answered from the cache.
 */
#include "framework/util/CStringTable.h"

#include "framework/util/StringHelpers.h"
#include "platform/engine/services/PropertyList.h"

namespace {

// In the order of enTableType.
constexpr const char* kTableNames[] = {"common",
                                       "item_common",
                                       "normal_item",
                                       "legend_item",
                                       "set_item",
                                       "character_detail_info",
                                       "common_detail_info",
                                       "chaos_mode",
                                       "relic",
                                       "unlock_relic_slot",
                                       "chaos_result",
                                       "item_decomposition",
                                       "unity_ads",
                                       "purchase",
                                       "disconnection_reward",
                                       "achievement",
                                       "settings",
                                       "enchant",
                                       "tutorial",
                                       "google_play",
                                       "game_loading",
                                       "prologue",
                                       "item_info",
                                       "intro",
                                       "coupon",
                                       "gameplay",
                                       "enhancement",
                                       "repeat_quest",
                                       "inven_double_tap",
                                       "tooltip"};
// Catches a name that is missing or left over, but not two that are swapped: a swap would compile
// and serve texts from the wrong table.
static_assert(std::size(kTableNames) == CStringTable::kTableCount);

// getString returns a reference, so the answer for a missing text must outlive the call; a local
// string would not.
const std::string kNoText;

} // namespace

void CStringTable::preloadStringTable()
{
    const engine::Value root = engine::readPropertyList(m_path);
    for (int kind = 0; kind < kTableCount; ++kind)
        m_tables[kind] = engine::valueOf(root.asMap(), kTableNames[kind]);
}

const std::string& CStringTable::getString(enTableType kind, const std::string& key)
{
    const auto table = static_cast<std::size_t>(kind);
    // As an unsigned number a negative kind becomes huge, so this one comparison rejects values
    // below and above the range.
    if (table >= m_tables.size())
        return kNoText;
    auto& cache = m_caches[table];
    if (const auto cached = cache.find(key); cached != cache.end())
        return cached->second;

    const engine::Value& stored = engine::valueOf(m_tables[table].asMap(), key);
    // A missing key is not cached, so it is looked up again each time and adds no entry.
    if (stored.isNull())
        return kNoText;
    // The reference is to the cache entry itself, so the replacement below edits the stored text
    // and is done once per key. It turns a backslash followed by the letter n into a line break.
    std::string& text = cache[key] = stored.asString();
    replaceA(text, "\\n", "\n");
    return text;
}

const std::string& CStringTable::getLanguageTypeString() const
{
    return kNoText;
}
