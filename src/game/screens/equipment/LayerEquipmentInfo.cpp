#include "game/screens/equipment/LayerEquipmentInfo.h"

#include "game/data/DataItem.h"
#include "game/data/UiUtil.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerEquipmentInfo);

using engine::ui::Text;

namespace {

constexpr int kOptionLineCount = 7;

} // namespace

void LayerEquipmentInfo::SetupKanvoScene()
{
    ItemUpgradePopup::SetupKanvoScene();
    for (int line = 0; line < kOptionLineCount; ++line) {
        // Lines that the scene lacks are left out of the map, and showOptions walks the map and
        // not the line count.
        if (engine::Node* node = find("item_options")->findChild(formatText("option_%d", line)))
            optionTexts[line] = node;
    }
    firstOptionText = UiTextMultiColor::create(requireChild<Text>(find("option_0"), "value"));
}

void LayerEquipmentInfo::showDetails(bool upgradable)
{
    setText("text_item_type", UiUtil::getStringByItemType(item().item_data->itemKind));
    setText("text_info", item().item_data->itemDesc);
    showOptions(upgradable);
}

void LayerEquipmentInfo::showOptions(bool withGain)
{
    for (const auto& [line, node] : optionTexts) {
        const auto rank = static_cast<ItemRank>(line);
        const ItemOption* option = rank <= item().rank ? requireOptionOfRank(item(), rank) : nullptr;
        node->setVisible(option != nullptr);
        if (!option)
            continue;

        setChildText(node, "name", optionName(option->id));
        const std::string value = signedOptionText(*option);
        if (line > 0)
            setChildText(node, "value", value);
        else if (withGain && !value.empty())
            firstOptionText->SetString(
                formatText("%s (&&00:@GREEN:%s&&)", value, optionGainText(*option, item().rank)));
        else
            firstOptionText->SetString(value);
    }
}

EquipmentIndex LayerEquipmentInfo::positionToEquip() const
{
    const ItemType kind = item().item_data->itemKind;
    // Kinds below Accessory use their own number as the position, whether or not it is taken.
    if (kind < ItemType::Accessory)
        return toInt(kind);
    // An accessory goes to the first free position, where a negative entry means free. If none is
    // free, or the kind comes after Accessory, the result is -1.
    for (EquipmentIndex position = kFirstAccessoryPosition; position < kFirstRunestonePosition; ++position) {
        if (kind == ItemType::Accessory && userStore().character.equipped[position] < 0)
            return position;
    }
    return -1;
}

// A tower kind always keeps a weapon: one is only ever replaced.
bool LayerEquipmentInfo::canBeTakenOff() const
{
    return item().item_data->itemKind == ItemType::Accessory;
}

void LayerEquipmentInfo::countUpgrade()
{
    ItemUpgradePopup::countUpgrade();
    // The message goes out only when the quest manager returns true for the added upgrade.
    if (UserInfoManager::getQuestManager()->updateByDeltaValue(QuestCompleteType::DailyEquipmentUpgraded, 1))
        postMessage("update_daily_quest_new_mark");
}
