/*
 * Reads families of colours from the constants table and turns their hex texts into engine
 * colours. A family is a Palette kept as a function's static: its first use copies the texts out
 * of ResourceManager, so the table must be loaded by then and later changes to it do not show. The
 * getters turn an enumerator into an index, and the palette's Fallback decides what an index
 * outside the family gives. Difficulty colours have no palette and are looked up at each call.
 */
#include "game/data/UiUtil.h"

#include "game/core/EnumValue.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <set>
#include <sstream>
#include <vector>

namespace {

// What a palette answers for a number that it lacks.
enum class Fallback { White, Nothing, NothingWithAssertion };

// A numbered family of colours of the constants table.
class Palette {
public:
    Palette(std::vector<std::string> colors, Fallback fallback) : m_colors(std::move(colors)), m_fallback(fallback) {}

    std::string text(int index)
    {
        if (index >= 0 && index < std::ssize(m_colors))
            return m_colors[index];
        // insert().second is true only for an index not seen before, so a screen that keeps asking
        // for the same missing colour is reported once per palette.
        if (m_fallback == Fallback::NothingWithAssertion && m_reported.insert(index).second)
            engine::assertionFailed("there is no colour " + std::to_string(index));
        return m_fallback == Fallback::White ? "ffffff" : "";
    }

    engine::Rgba color(int index)
    {
        // An empty text must not reach the parser, which would read it as 0 and give black. It
        // becomes a default Rgba, while the White fallback is parsed like a table entry.
        const std::string hex = text(index);
        return hex.empty() ? engine::Rgba() : UiUtil::convertHexStringToColor4B(hex);
    }

private:
    std::vector<std::string> m_colors;
    Fallback m_fallback;
    std::set<int> m_reported;
};

// Keeps the order of the names, since a name's position becomes the palette's index.
std::vector<std::string> constants(std::initializer_list<const char*> names)
{
    std::vector<std::string> values;
    for (const char* name : names)
        values.push_back(ResourceManager::GetConstantString(name));
    return values;
}

std::vector<std::string> constantArray(const char* name, int count)
{
    std::vector<std::string> values;
    for (int index = 0; index < count; ++index)
        values.push_back(ResourceManager::GetConstantStringArray(name, index));
    return values;
}

// The names must stand in the order of CommonColor: Sky is 8, so COLOR_CODE_SKY has to be the
// ninth. A new enumerator needs its name at the same place.
Palette& commonColors()
{
    static Palette palette(
        constants({"COLOR_CODE_WHITE", "COLOR_CODE_BLACK", "COLOR_CODE_GRAY", "COLOR_CODE_RED", "COLOR_CODE_YELLOW",
                   "COLOR_CODE_GREEN", "COLOR_CODE_ORANGE", "COLOR_CODE_BLUE", "COLOR_CODE_SKY",
                   "COLOR_CODE_LIGHT_GREEN", "COLOR_CODE_LIGHT_RED", "COLOR_CODE_PURPLE"}),
        Fallback::NothingWithAssertion);
    return palette;
}

// A type other than 0 or 1 is shown in white, without a report.
Palette& hpColors()
{
    static Palette palette(constants({"ENEMY_HP_COLOR_0", "ENEMY_HP_COLOR_1"}), Fallback::White);
    return palette;
}

Palette& phaseColors()
{
    constexpr int kPhaseTypes = 3;
    static Palette palette(constantArray("PHASE_COLOR_CODE", kPhaseTypes), Fallback::White);
    return palette;
}

// Rank 7 and beyond, or a negative one, quietly gives an empty text or a default Rgba.
Palette& rankColors()
{
    constexpr int kNamedRanks = 7;
    static Palette palette(constantArray("ITEM_RANK_COLOR", kNamedRanks), Fallback::Nothing);
    return palette;
}

Palette& optionColors()
{
    constexpr int kOptionLines = 7;
    static Palette palette(constantArray("OPTION_COLOR_BY_OPTION_LINE", kOptionLines), Fallback::NothingWithAssertion);
    return palette;
}

} // namespace

engine::Rgb UiUtil::convertHexStringToColor3B(const std::string& text)
{
    int value = 0;
    // The whole text is read as one number: "FF8000" becomes 0xFF8000, red 255, green 128, blue 0.
    // A text that does not start as a hex number, such as one with a leading "#", leaves 0, which
    // is black.
    std::istringstream(text) >> std::hex >> value;
    return engine::Rgb::hex(static_cast<std::uint32_t>(value));
}

engine::Rgba UiUtil::convertHexStringToColor4B(const std::string& text)
{
    return convertHexStringToColor3B(text);
}

// The enumerator's number is the array index, from VeryEasy at 0 to VeryHard at 4.
std::string UiUtil::getColorCodeByDifficuly(StageDifficulty difficulty)
{
    return ResourceManager::GetConstantStringArray("DIFFICULTY_COLOR_CODE", toInt(difficulty));
}

engine::Rgba UiUtil::getColor4bByDifficuly(StageDifficulty difficulty)
{
    return convertHexStringToColor4B(getColorCodeByDifficuly(difficulty));
}

std::string UiUtil::getCommonColorHex(CommonColor color)
{
    return commonColors().text(toInt(color));
}

engine::Rgb UiUtil::getCommonColor3B(CommonColor color)
{
    return commonColors().color(toInt(color)).rgb();
}

engine::Rgba UiUtil::getCommonColor4B(CommonColor color)
{
    return commonColors().color(toInt(color));
}

engine::Rgb UiUtil::getHpColor3B(EnemyHpType type)
{
    return hpColors().color(toInt(type)).rgb();
}

std::string UiUtil::getHpColorHex(EnemyHpType type)
{
    return hpColors().text(toInt(type));
}

engine::Rgb UiUtil::getPhaseColor3B(PhaseType type)
{
    return phaseColors().color(toInt(type)).rgb();
}

engine::Rgba UiUtil::getPhaseColor4B(PhaseType type)
{
    return phaseColors().color(toInt(type));
}

std::string UiUtil::getPhaseColorHex(PhaseType type)
{
    return phaseColors().text(toInt(type));
}

engine::Rgba UiUtil::getColor4bByItemRank(ItemRank rank)
{
    return rankColors().color(toInt(rank));
}

std::string UiUtil::getColorHexByItemRank(ItemRank rank)
{
    return rankColors().text(toInt(rank));
}

std::string UiUtil::getEquipmentOptionColorCode(int optionLine)
{
    return optionColors().text(optionLine);
}

engine::Rgba UiUtil::getEquipmentOptionColor4B(int optionLine)
{
    return optionColors().color(optionLine);
}
