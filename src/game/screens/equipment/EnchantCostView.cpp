/*
 * Works out what an item's next enchant costs and writes it into the panel's rows as owned against
 * needed. bind must run before show, since it collects the rows that show fills. Costs take the
 * rows from the first on without gaps, and rows left over are hidden.
 */
#include "game/screens/equipment/EnchantCostView.h"

#include "game/data/DataItem.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/ui/Text.h"

namespace {

// Gold is cut to whole thousands, rounding down: 12999 becomes "12K", while 999 stays "999".
std::string amountText(ItemIndex index, int amount)
{
    constexpr int kThousand = 1000;
    return index == ItemId::Gold && amount >= kThousand ? formatText("%dK", amount / kThousand)
                                                        : std::to_string(amount);
}

std::string ownedAgainstCost(const RewardItemInfo& cost)
{
    const int owned = ownedAmount(cost.itemIndex);
    // The comparison uses the exact amounts, not the shortened texts: 1500 gold against a cost of
    // 1900 reads "x1K/1K" and is still red.
    return formatText(owned < cost.amount ? "&&00:@RED:x%s&&/%s" : "x%s/%s", amountText(cost.itemIndex, owned),
                      amountText(cost.itemIndex, cost.amount));
}

} // namespace

std::vector<RewardItemInfo> EnchantCostView::costOf(const ItemDb& item)
{
    int material = 0, rareMaterial = 0, gold = 0;
    UserInfoManager::getItemManager()->getMasterEquipmentEnchantInfo(&item, material, rareMaterial, gold);
    std::vector<RewardItemInfo> costs{
        {ItemId::RareMasterMaterial, rareMaterial}, {ItemId::MasterMaterial, material}, {ItemId::Gold, gold}};
    // Dropping a zero cost moves the later ones up: without a rare material, the common one takes
    // row 0 and gold row 1.
    std::erase_if(costs, [](const RewardItemInfo& cost) { return cost.amount < 1; });
    return costs;
}

void EnchantCostView::bind(const engine::Node* panel)
{
    // Rows are numbered from 0 and the first missing name ends the search, so a gap in the
    // numbering hides what follows it.
    while (engine::Node* row = panel->findChild(formatText("material_%zu", materialUis.size())))
        materialUis.push_back({row, UiTextMultiColor(requireChild<engine::ui::Text>(row, "text_count"))});
}

void EnchantCostView::show(const ItemDb& item)
{
    const std::vector<RewardItemInfo> costs = costOf(item);
    for (size_t index = 0; index < materialUis.size(); ++index) {
        const auto record = index < costs.size() ? requireItemRecord(costs[index].itemIndex) : nullptr;
        materialUis[index].materialNode->setVisible(record != nullptr);
        if (record) {
            setChildImage(materialUis[index].materialNode, "icon", record->itemIcon);
            materialUis[index].countText.SetString(ownedAgainstCost(costs[index]));
        }
    }
}
