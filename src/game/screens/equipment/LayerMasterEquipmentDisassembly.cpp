/*
 * Turns the spare master items of the ticked ranks into two materials. The ticks live in
 * m_selectedRanks, and a change to them redraws the check marks and the expected amounts. What is
 * shown, whether there is anything to take apart and the limits of the final draw come from the
 * same expectedYield, which looks up the spare items in the record anew on each call.
 */
#include "game/screens/equipment/LayerMasterEquipmentDisassembly.h"

#include "platform/engine/ui/Text.h"

#include "game/core/CEnv.h"
#include "game/data/UiUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"

#include <algorithm>

REGISTER_SCREEN(LayerMasterEquipmentDisassembly);

namespace {

// An item is spare when it is valid, not enchanted and not found among the equipped ones. The
// pointers lead into the record's own items, so use them at once and do not keep them across a
// change to item2.
std::vector<ItemDb*> spareItemsOf(ItemRank rank)
{
    std::vector<ItemDb*> items;
    for (ItemDb& item : userStore().item2) {
        if (item.valid && item.rank == rank && item.enchanted_option == enOptionType::None &&
            findEquippedPosition(userStore().master_tower.equipped, item) < 0)
            items.push_back(&item);
    }
    return items;
}

void refuse(const char* popupKey)
{
    playSound("button_warning_s.mp3");
    LayerManager::ShowPopup(popupKey);
}

} // namespace

void LayerMasterEquipmentDisassembly::SetupKanvoScene()
{
    DisassemblingPopup::SetupKanvoScene();
    // Walks the rank numbers from 0 up to Myth. A rank without a button in the layout gets no
    // entry in itemRankUis and so cannot be ticked.
    for (int number = 0; number <= toInt(ItemRank::Myth); ++number) {
        const auto rank = static_cast<ItemRank>(number);
        engine::Node* button = find(formatText("btn_item_%d", number));
        if (!button)
            continue;
        itemRankUis[rank] = {button, requireChild<engine::ui::Text>(button, "text_count"),
                             requireChild(button, "icon_check")};
        setChildImage(button, "rank_bg", UiUtil::getItemRankBgPath(rank));
        setChildText(button, "text_rank", UiUtil::getStringByItemRank(rank));
        onClick(button, [this, rank] { onButtonItemRank(rank); });
    }
    onClick("btn_disassemble", [this] { onButtonDisassemble(); });
}

void LayerMasterEquipmentDisassembly::SetData(const ScreenData* /*data*/)
{
    // Ticks from an earlier showing must not carry over, or a rank could be taken apart that the
    // player did not choose this time.
    m_selectedRanks.clear();
    for (const auto& [rank, ui] : itemRankUis) {
        if (ui.countText)
            ui.countText->setText(formatText("x%d", static_cast<int>(spareItemsOf(rank).size())));
    }
    showSelection();
}

std::array<ExpectedRewardItemInfo, 2> LayerMasterEquipmentDisassembly::expectedYield() const
{
    ExpectedRewardItemInfo common{.itemIndex = ItemId::MasterMaterial};
    ExpectedRewardItemInfo rare{.itemIndex = ItemId::RareMasterMaterial};
    // The ranges simply add up: ranks that yield 2 to 4 and 3 to 5 of a material give 5 to 9
    // together. A ticked rank without spare items goes in with a count of 0.
    for (const ItemRank rank : m_selectedRanks) {
        int least = 0, most = 0, leastRare = 0, mostRare = 0;
        UserInfoManager::getItemManager()->getMasterEquipmentExpectedDisassembleRewards(
            rank, static_cast<int>(spareItemsOf(rank).size()), least, most, leastRare, mostRare);
        common.minAmount += least;
        common.maxAmount += most;
        rare.minAmount += leastRare;
        rare.maxAmount += mostRare;
    }
    return {common, rare};
}

void LayerMasterEquipmentDisassembly::showSelection()
{
    for (const auto& [rank, ui] : itemRankUis) {
        if (ui.checkIcon)
            ui.checkIcon->setVisible(m_selectedRanks.contains(rank));
    }
    // The cell number follows the order of the returned array, so material_0 shows the common
    // material and material_1 the rare one. A maximum of 0 is written as "x0", not as a range.
    for (int cell = 0; const ExpectedRewardItemInfo& material : expectedYield()) {
        setChildText(find(formatText("material_%d", cell++)), "text_count",
                     material.maxAmount == 0 ? "x0" : formatText("x%d-%d", material.minAmount, material.maxAmount));
    }
}

void LayerMasterEquipmentDisassembly::onButtonItemRank(ItemRank rank)
{
    playButtonSound();
    // erase returns 0 if the rank was not ticked, and only then is it inserted, so a second click
    // takes the tick away.
    if (m_selectedRanks.erase(rank) == 0)
        m_selectedRanks.insert(rank);
    showSelection();
}

void LayerMasterEquipmentDisassembly::onButtonDisassemble()
{
    if (m_selectedRanks.empty()) {
        refuse("select_rank_to_disassemble");
        return;
    }
    // Ranks can be ticked even if they hold no spare items, so a selection alone does not prove
    // that there is something to gain.
    if (std::ranges::all_of(expectedYield(), [](const auto& material) { return material.maxAmount == 0; })) {
        refuse("no_equipments_to_disassemble");
        return;
    }

    playButtonSound();
    // The set is sorted, so its last element is the highest ticked rank, and one precious rank
    // among several plain ones is enough to ask first. The check for an empty selection above
    // keeps rbegin valid.
    if (*m_selectedRanks.rbegin() < kFirstPreciousRank)
        disassembleEquipment();
    else
        LayerManager::ShowPopup(
            "confirm_to_disassemble_good_equipments", [this] { disassembleEquipment(); }, {}, "UI_YES", "UI_NO");
}

// One draw for each material, over the range that the player was shown.
void LayerMasterEquipmentDisassembly::disassembleEquipment()
{
    std::vector<RewardItemInfo> rewards;
    for (const ExpectedRewardItemInfo& material : expectedYield()) {
        if (material.maxAmount > 0)
            rewards.push_back({material.itemIndex, CEnv::getRandomNumber(material.minAmount, material.maxAmount)});
    }

    std::vector<ItemDb*> items;
    // An item has one rank and the set holds a rank once, so no item is listed twice.
    for (const ItemRank rank : m_selectedRanks)
        std::ranges::copy(spareItemsOf(rank), std::back_inserter(items));
    disassemble(items, rewards);
}
