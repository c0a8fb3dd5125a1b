/*
 * Turns item options into the texts that the equipment screens show. Numbers are formatted in
 * valueText according to the option's kind, and a kind it does not know gives an empty text, which
 * the other helpers pass on without adding a sign or brackets. Equipment texts start from the size
 * of the value and add the sign separately, while master texts put the value as it is into the
 * option's sentence.
 */
#include "game/screens/equipment/OptionTexts.h"

#include "game/data/DataItem.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/ItemDb.h"
#include "game/data/ResourceManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <cmath>
#include <limits>

namespace {

using namespace OptionDataType;

constexpr float kPercent = 100;

// The casts cut off instead of rounding: 0.129 reads "12%" as Percent but "12.90%" as
// PrecisePercent.
std::string valueText(int kind, float value)
{
    switch (kind) {
    case Integer: return formatText("%d", static_cast<int>(value));
    case Decimal:
    case Factor: return formatText("%.2f", value);
    case Percent: return formatText("%d%%", static_cast<int>(value * kPercent));
    case PrecisePercent: return formatText("%.2f%%", value * kPercent);
    case Seconds: return valueText(Integer, value) + uiText("SEC_S");
    case PreciseSeconds: return valueText(Decimal, value) + uiText("SEC_S");
    default: return {};
    }
}

// Nudged upwards, so that a value just short of a whole percentage is not cut down to the one below.
float magnitude(const ItemOption& option)
{
    // The nudge is about 0.00000012, so it matters for fractions such as percentages; from 4
    // upwards a float is too coarse to take it in.
    return std::abs(option.value) + std::numeric_limits<float>::epsilon();
}

std::string withSign(const char* sign, const std::string& value)
{
    return value.empty() ? value : formatText("%s %s", sign, value);
}

// Kinds counted in seconds give no value here, so makeOptionString then removes the mark from the
// sentence without putting anything in its place.
std::string masterValueText(const ItemOption& option)
{
    return isShownInSeconds(option) ? std::string() : valueText(option.kind, option.value);
}

std::string sentenceWith(enOptionType id, const std::string& value)
{
    constexpr std::string_view kValueMark = "[v]";
    std::string text = optionName(id);
    // The search goes on behind the inserted value, so inserted text is never searched again. In
    // "Attack [v]" the mark is at 7, and after putting in "5%" the search resumes at 9.
    for (size_t at = text.find(kValueMark); at != std::string::npos; at = text.find(kValueMark, at + value.size()))
        text.replace(at, kValueMark.size(), value);
    return text;
}

} // namespace

std::string optionName(enOptionType id)
{
    const auto record = ResourceManager::getInstance()->m_itemOptionList->getData(id);
    return record ? std::string(record->option_g.view()) : std::string();
}

// Finds the option id that the item's design has for the rank, then the item's own option with
// that id. Callers must still test for null, which is returned after the application is told to
// stop.
const ItemOption* requireOptionOfRank(const ItemDb& item, ItemRank rank)
{
    const auto found = item.options.find(item.item_data->getOption(rank));
    if (found != item.options.end())
        return &found->second;
    engine::stopApplication(formatText("item %d lacks its option of rank %d", item.data_index, rank));
    return nullptr;
}

bool isShownInSeconds(const ItemOption& option)
{
    return option.kind == Seconds || option.kind == PreciseSeconds;
}

std::string optionMagnitudeText(const ItemOption& option)
{
    return valueText(option.kind, magnitude(option));
}

// The digits come from the absolute value, so the minus appears once: -3 gives "- 3", and 0 gives
// "+ 0".
std::string signedOptionText(const ItemOption& option)
{
    return withSign(option.value >= 0 ? "+" : "-", optionMagnitudeText(option));
}

std::string optionGainText(const ItemOption& option, ItemRank rank)
{
    ItemOption next = option;
    ++next.level;
    next.setRealData(true, rank);

    // A whole number gains what the player will see it gain.
    const bool isWhole = option.kind == Integer || option.kind == Seconds;
    // Each whole number is cut before subtracting. Going from 10.6 to 11.4 the player sees 10
    // become 11, so the gain is 1, where the plain difference of 0.8 would read 0.
    const float gain =
        isWhole ? std::trunc(next.value) - std::trunc(magnitude(option)) : next.value - magnitude(option);
    return withSign("+", valueText(option.kind, gain));
}

std::string makeOptionString(const ItemOption& option)
{
    return sentenceWith(option.id, masterValueText(option));
}

// Levels worth 3 and 9 put "[3~9]" into the sentence. Testing the low end for an empty text is
// enough, as both ends belong to the same option.
std::string makeOptionRangeString(enOptionType id, int lowestLevel, int highestLevel)
{
    const std::string low = masterValueText(makeMasterOption(id, lowestLevel));
    const std::string high = masterValueText(makeMasterOption(id, highestLevel));
    return sentenceWith(id, low.empty() ? low : formatText("[%s~%s]", low, high));
}

ItemOption makeMasterOption(enOptionType id, int level)
{
    ItemOption option{.id = id, .level = level};
    // Only the id and level are given above; setRealData has to run before the value is read.
    option.setRealData();
    return option;
}
