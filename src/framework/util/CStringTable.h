#pragma once

#include "platform/engine/base/Value.h"

#include <array>

enum class enTableType : int {
    Common,
    ItemCommon,
    NormalItem,
    LegendItem,
    SetItem,
    CharacterDetailInfo,
    CommonDetailInfo,
    ChaosMode,
    Relic,
    UnlockRelicSlot,
    ChaosResult,
    ItemDecomposition,
    UnityAds,
    Purchase,
    DisconnectionReward,
    Achievement,
    Settings,
    Enchant,
    Tutorial,
    GooglePlay,
    GameLoading,
    Prologue,
    ItemInfo,
    Intro,
    Coupon,
    Gameplay,
    Enhancement,
    RepeatQuest,
    InvenDoubleTap,
    Tooltip,
};

enum class enLanguageType : int { Default = 0 };

// Texts by table and key, from one property-list file whose root holds a dictionary for each table. A file holds one
// language. The game's own screens take their texts from the resource manager instead.
class CStringTable {
public:
    static constexpr int kTableCount = static_cast<int>(enTableType::Tooltip) + 1;

    explicit CStringTable(std::string path = {}) : m_path(std::move(path)) {}

    // Reads the file; what is missing from it is empty. Texts that were asked for earlier stay as they were.
    void preloadStringTable();
    // With each "\n" turned into a line feed; empty for an unknown key. The reference lives as long as the object.
    const std::string& getString(enTableType kind, const std::string& key);

    // The file decides the language, and texts are UTF-8 throughout: there is nothing to switch or to convert.
    void setLanguageType(enLanguageType) {}
    enLanguageType getLanguageType() const { return enLanguageType::Default; }
    const std::string& getLanguageTypeString() const;
    void getUnicodeValue(enTableType, const std::string& /*key*/, int* /*values*/, int& count) const { count = 0; }
    void getUnicodeValue(const char* /*text*/, int* /*values*/, int& count) const { count = 0; }

private:
    std::string m_path;
    std::array<engine::Value, kTableCount> m_tables;
    std::array<std::map<std::string, std::string>, kTableCount> m_caches;
};

// There is no ANSI code page on this platform, so the result is always empty.
inline const char* UTF8ToANSI(const char* /*text*/)
{
    return "";
}
