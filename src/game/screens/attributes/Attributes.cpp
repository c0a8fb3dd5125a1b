/*
 * Reads and stages attribute levels in the player's record and formats attribute values for
 * display. The id alone decides where a level is kept: listOf() finds the range that the id falls
 * in, and that entry supplies both the list in the user store and the key under which save()
 * stages the change.
 */
#include "game/screens/attributes/Attributes.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "game/record/RecordLayout.h"
#include "game/widgets/ScreenHelpers.h"

namespace {

constexpr int kOfferedGrowthCount = 6;

// Keeps a product such as 0.029999 from being cut to 2%.
constexpr float kNudge = 0.0000001f;

// An id of no list counts as a battle attribute.
const auto& listOf(enOptionType id)
{
    for (const auto& list : RecordLayout::kAttributeLists) {
        if (id >= list.first && id <= list.last)
            return list;
    }
    return RecordLayout::kAttributeLists[0];
}

ItemDb& heldList(enOptionType id)
{
    // The entry holds a pointer to a member of the character, so the result is the live list and
    // changes made through it reach the store.
    return userStore().character.*listOf(id).list;
}

} // namespace

enOptionType Attributes::firstOf(AttributeType type)
{
    return type == AttributeType::Battle ? enOptionType::BattleAttributeFirst : enOptionType::GrowthAttributeFirst;
}

int Attributes::offeredCount(AttributeType type)
{
    // Battle offers all 9 of its ids, growth the first 6.
    return type == AttributeType::Battle ? kPerType : kOfferedGrowthCount;
}

bool Attributes::isMissionAttribute(enOptionType id)
{
    return id >= enOptionType::MissionAttributeFirst && id <= enOptionType::MissionAttributeLast;
}

ItemOption Attributes::saved(enOptionType id)
{
    const ItemOptionMap& options = heldList(id).options;
    const auto found = options.find(id);
    return found != options.end() ? found->second : ItemOption{.id = id};
}

int Attributes::total(AttributeType type)
{
    return heldList(firstOf(type)).sumOfOptionLevels();
}

void Attributes::save(enOptionType id, int level)
{
    heldList(id).setOptionLevel(id, level);
    // The call passes the id and the key but no level, so the list is updated first.
    userStore().stackDataToFlush("character", id, listOf(id).key);
}

std::string Attributes::nameText(enOptionType id)
{
    const auto record = ResourceManager::getInstance()->m_itemOptionList->getData(id);
    return record ? record->option_g.c_str() : "";
}

std::string Attributes::descriptionText(enOptionType id)
{
    return uiText(formatText("ATTRIBUTE_DESC_%d", id));
}

std::string Attributes::levelText(int level)
{
    return formatText("Lv.%d", level);
}

std::string Attributes::valueText(float value, int kind)
{
    // The integer casts cut towards zero, so the nudge points away from zero for either sign. As a
    // Percent, 0.05 becomes about 5.00001 and prints as "5%".
    value += value >= 0 ? kNudge : -kNudge;
    switch (kind) {
    case OptionDataType::Integer: return std::to_string(static_cast<int>(value));
    case OptionDataType::Decimal:
    case OptionDataType::Factor: return formatText("%.1f", value);
    case OptionDataType::Percent: return formatText("%d%%", static_cast<int>(value * 100));
    case OptionDataType::PrecisePercent: return formatText("%.1f%%", value * 100);
    default: return {};
    }
}

std::string Attributes::signedValueText(float value, int kind)
{
    const std::string number = valueText(value, kind);
    // A negative number brings its own minus sign, zero gets a plus, and an unknown kind stays
    // empty instead of becoming a lone "+".
    return value >= 0 && !number.empty() ? "+" + number : number;
}
