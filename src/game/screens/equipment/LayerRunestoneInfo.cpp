/*
 * Supplies the runestone's part of the upgrade popup: its skill, its two option lines and the
 * position it would be equipped in. While an upgrade is possible, the line of the Normal option
 * also tells what the next level changes. The tutorial's equip message runs the same handler as
 * the button.
 */
#include "game/screens/equipment/LayerRunestoneInfo.h"

#include "game/data/DataItem.h"
#include "game/managers/TutorialManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/screens/equipment/RunestoneView.h"
#include "platform/engine/base/Diagnostics.h"

#include <cmath>

REGISTER_SCREEN(LayerRunestoneInfo);

namespace {

// The cooldowns of the rune skills.
constexpr int kFirstTimedOption = 69;
constexpr int kLastTimedOption = 82;

// Option ids 69 to 82, both included, get the unit with a space before it; others get an empty
// text, which can be appended as it is.
std::string unitOf(const ItemOption& option)
{
    const bool timed = toInt(option.id) >= kFirstTimedOption && toInt(option.id) <= kLastTimedOption;
    return timed ? " " + uiText("SEC") : "";
}

std::string optionLine(const ItemOption& option)
{
    const std::string value = optionMagnitudeText(option);
    return optionName(option.id) + (value.empty() ? "" : " : " + value + unitOf(option));
}

// Unlike that of equipment it does not grow with the rank, and it is negative where a cooldown shortens.
std::string nextLevelGain(const ItemOption& option, ItemRank rank)
{
    // Works on a copy, so the runestone on display keeps its level. With 20 now and 18 at the next
    // level the gain is -2, shown as "- 2".
    ItemOption gain = option;
    ++gain.level;
    gain.setRealData(false, rank);
    gain.value -= std::abs(option.value);
    const std::string text = signedOptionText(gain);
    return text.empty() ? text : formatText(" (&&00:@GREEN:%s%s&&)", text, unitOf(option));
}

} // namespace

bool LayerRunestoneInfo::HandleMessage(const MessagePtr& message)
{
    if (!isTutorialMessage(message, "EQUIP_RUNESTONE"))
        return ItemUpgradePopup::HandleMessage(message);
    onButtonEquipOrUnequip();
    return true;
}

void LayerRunestoneInfo::onShown()
{
    TutorialManager::PostTutorialStepEndMessage("OPEN_EQUIPMENT_INFO");
}

void LayerRunestoneInfo::showDetails(bool upgradable)
{
    RunestoneView::showSkill(this, item());
    for (const auto& [rank, id] : item().item_data->optionByRank) {
        const ItemOption* option = requireOptionOfRank(item(), static_cast<ItemRank>(rank));
        if (!option)
            return;
        // Only the Normal option carries a gain, whose colour marks need showMarkup instead of
        // plain text.
        if (rank != toInt(ItemRank::Normal))
            setText("option_1", optionLine(*option));
        else
            RunestoneView::showMarkup(this, "option_0",
                                      optionLine(*option) + (upgradable ? nextLevelGain(*option, item().rank) : ""));
    }
}

// Takes the lowest free runestone position, a negative entry meaning free. If the first two are
// filled and the third holds -1, the result is kFirstRunestonePosition + 2; with none free it is
// -1.
EquipmentIndex LayerRunestoneInfo::positionToEquip() const
{
    if (item().item_data->itemKind != ItemType::Runestone) {
        engine::stopApplication("only a runestone fits a runestone position");
        return -1;
    }
    for (EquipmentIndex position = kFirstRunestonePosition; position < kEquipmentPositionCount; ++position) {
        if (userStore().character.equipped[position] < 0)
            return position;
    }
    return -1;
}
