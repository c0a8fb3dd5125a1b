/*
 * Works out the rules for items: what upgrading and enchanting cost, what taking apart yields,
 * what the player owns, and what drops. The methods report through return values and out
 * parameters, and none of them spends or grants anything. The random draws read two tables that
 * initManager fills, so it has to run before them. It must run again after the stat sheet changes,
 * because the boss chance includes a bonus from the sheet.
 */
#include "game/managers/ItemManager.h"

#include "game/core/CEnv.h"
#include "game/data/DataEquipmentUpgradeList.h"
#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/data/RewardItemInfo.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace {

// Chances are counted in ten-thousandths: 20 is 0.2%, 1000 is 10% and 5000 is 50%.
constexpr int kCertain = 10000;
constexpr int kNormalEnemyDropChance = 20;
constexpr int kEliteDropChance = 1000;
constexpr int kBossDropChance = 5000;

// One weight for each rank, in rank order. The last two are 0, so those ranks are never drawn, and
// the assertion makes a changed table add up to the whole again.
constexpr std::array<int, kItemRankCount> kRankWeights{5000, 2400, 1200, 800, 400, 200, 0, 0};
static_assert(std::accumulate(kRankWeights.begin(), kRankWeights.end(), 0) == kCertain);

constexpr int kCopiesPerFusion = 3;
constexpr ItemRank kHighestFusableRank = ItemRank::Legend;

struct EnchantCost {
    int material = 1;
    int rareMaterial = 0;
    int goldMultiplier = 1;
};

// A row for each rank: material, rare material and the factor on the gold price.
constexpr std::array<EnchantCost, kItemRankCount> kEnchantCosts{
    {{3, 0, 1}, {7, 0, 2}, {13, 0, 4}, {20, 1, 7}, {30, 3, 11}, {50, 5, 16}, {70, 7, 22}, {100, 10, 30}}};
constexpr double kFirstEnchantGold = 100;
constexpr double kEnchantGoldGrowth = 1.5;
constexpr float kInnerLevelsToDoubleGold = 1000;
constexpr int kEnchantGoldUnit = 10;

struct DisassemblyYield {
    int minMaterial = 0;
    int maxMaterial = 0;
    int minRareMaterial = 0;
    int maxRareMaterial = 0;
};

constexpr std::array<DisassemblyYield, kItemRankCount> kDisassemblyYields{
    {{1, 3, 0, 0}, {2, 4, 0, 0}, {3, 5, 0, 0}, {4, 6, 0, 1}, {5, 7, 1, 2}, {6, 8, 2, 3}, {7, 9, 3, 4}, {8, 10, 4, 5}}};

// An unknown rank gets the row's defaults.
template <class Row>
Row rowOf(const std::array<Row, kItemRankCount>& table, ItemRank rank)
{
    return toInt(rank) >= 0 && toInt(rank) < kItemRankCount ? table[toInt(rank)] : Row{};
}

// The price grows without bound, and must never wrap round to a gift.
int wholeGold(double gold)
{
    // The limit is applied before the cast, since casting a double outside the range of int is
    // undefined. A price of 3000000000 becomes 2147483647.
    return static_cast<int>(std::min<double>(gold, std::numeric_limits<int>::max()));
}

ItemType kindOf(const ItemDb& item)
{
    return item.item_data ? item.item_data->itemKind : ItemType::None;
}

bool isRunestone(ItemType kind)
{
    return kind == ItemType::Runestone;
}

bool requireKind(const ItemDb* item, bool (*accepts)(ItemType),
                 engine::SourcePlace caller = engine::SourcePlace::here())
{
    // A null item fails like one of the wrong kind. The callers set their out parameters to zero
    // before they ask, so a refusal leaves no stale numbers behind.
    if (item && accepts(kindOf(*item)))
        return true;
    engine::stopApplication("the rule does not apply to this kind of item", caller);
    return false;
}

std::shared_ptr<DataEquipmentUpgrade> upgradeTo(int level)
{
    // The row of a level holds the cost of reaching it from the level below, together with the
    // totals up to it.
    auto record = ResourceManager::getInstance()->m_equipmentUpgradeList->getData(level);
    if (!record)
        engine::stopApplication("the equipment-upgrade table lacks level " + std::to_string(level));
    return record;
}

int amountOf(ItemIndex index)
{
    return userStore().stack_item[index].amount;
}

} // namespace

void ItemManager::initManager()
{
    const auto sheet = UserInfoManager::getCharacterManager()->getCharacterDetail();
    // Without a sheet the bonus is 0. A bonus of 0.1 adds 1000 to the 5000 for bosses, which makes
    // 60%.
    const float bossBonus = sheet ? sheet->masterItemDropBonus : 0;
    masterDropChanceByEnemyType = {{EnemyType::Normal, kNormalEnemyDropChance},
                                   {EnemyType::Elite, kEliteDropChance},
                                   {EnemyType::Boss, static_cast<int>(bossBonus * kCertain + kBossDropChance)}};
    for (int rank = 0; rank < kItemRankCount; ++rank)
        itemRankWeights[static_cast<ItemRank>(rank)] = kRankWeights[rank];
}

int ItemManager::getEquipmentMaxLevel(const ItemDb* item) const
{
    if (!requireKind(item, isEquipmentOrRunestone))
        return 0;
    // The limit grows by the same step with each rank. If the constant were 10, rank number 0
    // would end at level 10 and rank number 2 at level 30.
    return ResourceManager::GetConstantInt("DELTA_MAX_UPGRADE_PER_LEVEL") * (toInt(item->rank) + 1);
}

void ItemManager::getEquipmentUpgradeInfo(const ItemDb* item, int& maxLevel, int& scrollCost, int& goldCost,
                                          ItemIndex& scrollItem) const
{
    maxLevel = scrollCost = goldCost = 0;
    scrollItem = ItemId::None;
    if (!requireKind(item, isEquipmentOrRunestone))
        return;

    maxLevel = getEquipmentMaxLevel(item);
    scrollItem = getUpgradeScrollType(kindOf(*item));
    // At the top level there is no next row to ask for, and the costs stay 0. Callers therefore
    // have to compare the levels too, or a finished item would look like a free upgrade.
    if (const auto next = item->level < maxLevel ? upgradeTo(item->level + 1) : nullptr) {
        scrollCost = next->scrollCost;
        goldCost = next->goldCost;
    }
}

void ItemManager::getRunestoneUpgradeInfo(const ItemDb* item, int& maxLevel, int& scrollCost, int& goldCost) const
{
    maxLevel = scrollCost = goldCost = 0;
    if (ItemIndex scroll; requireKind(item, isRunestone))
        getEquipmentUpgradeInfo(item, maxLevel, scrollCost, goldCost, scroll);
}

bool ItemManager::isEquipmentUpgradable(const ItemDb* item) const
{
    if (!item)
        return false;
    // Runestones are sent on because their check looks at more kinds of scroll than the one below.
    if (isRunestone(kindOf(*item)))
        return isRunestoneUpgradable(item);

    int maxLevel, scrollCost, goldCost;
    ItemIndex scroll;
    getEquipmentUpgradeInfo(item, maxLevel, scrollCost, goldCost, scroll);
    return item->level < maxLevel && amountOf(scroll) >= scrollCost && amountOf(ItemId::Gold) >= goldCost;
}

bool ItemManager::isRunestoneUpgradable(const ItemDb* item) const
{
    if (!item)
        return false;

    int maxLevel, scrollCost, goldCost;
    getRunestoneUpgradeInfo(item, maxLevel, scrollCost, goldCost);
    // The mark asks for every kind of scroll, although the upgrade spends only the runestones' own.
    for (ItemIndex scroll = ItemId::FirstScroll; scroll <= ItemId::LastScroll; ++scroll) {
        if (amountOf(scroll) < scrollCost)
            return false;
    }
    return item->level < maxLevel && amountOf(ItemId::Gold) >= goldCost;
}

ItemIndex ItemManager::getUpgradeScrollType(ItemType type) const
{
    if (!engine::verify(isEquipmentOrRunestone(type)))
        return ItemId::None;
    // The scrolls for equipment are numbered in the order of the item types, so the type serves as
    // the distance from the first scroll.
    return isRunestone(type) ? ItemId::RunestoneScroll : ItemId::FirstScroll + toInt(type);
}

void ItemManager::getAccumulatedUpgradeMaterials(const ItemDb* item, int& gold, int& scrolls) const
{
    gold = scrolls = 0;
    // An item at level 0 has used up nothing, so the table is not asked for a row.
    if (!requireKind(item, isEquipment) || item->level <= 0)
        return;
    if (const auto reached = upgradeTo(item->level)) {
        gold = reached->cumulatedGold;
        scrolls = reached->cumulatedScroll;
    }
}

void ItemManager::getMasterEquipmentEnchantInfo(const ItemDb* item, int& material, int& rareMaterial, int& gold) const
{
    material = rareMaterial = gold = 0;
    if (!requireKind(item, isMasterEquipment))
        return;

    const EnchantCost cost = rowOf(kEnchantCosts, item->rank);
    material = cost.material;
    rareMaterial = cost.rareMaterial;

    // An example with an enchant count of 3, a rank factor of 2 and inner level 100: 337.5 is cut
    // to 337, doubled to 674, and multiplied by 1.1 to 741.4, which ends as 740.
    const double byCount = std::trunc(std::pow(kEnchantGoldGrowth, item->enchant_count) * kFirstEnchantGold);
    const int byRank = wholeGold(byCount * cost.goldMultiplier);
    const float levelFactor =
        (static_cast<float>(item->inner_level) + kInnerLevelsToDoubleGold) / kInnerLevelsToDoubleGold;
    // The level factor can push a price already at the limit beyond it, so it is limited a second
    // time. Dividing and multiplying as whole numbers then rounds down to full tens.
    gold = wholeGold(levelFactor * static_cast<float>(byRank)) / kEnchantGoldUnit * kEnchantGoldUnit;
}

void ItemManager::getMasterEquipmentDisassembleRewards(ItemRank rank, std::vector<RewardItemInfo>& rewards) const
{
    rewards.clear();
    const auto addDrawn = [&](ItemIndex index, int low, int high) {
        // An upper bound of 0 means that the rank does not yield this material, and no number is
        // drawn. A draw of 0, possible where the range is 0 to 1, adds no entry either.
        if (const int amount = high > 0 ? CEnv::getRandomNumber(low, high) : 0; amount > 0)
            rewards.push_back({index, amount});
    };
    const DisassemblyYield yield = rowOf(kDisassemblyYields, rank);
    addDrawn(ItemId::MasterMaterial, yield.minMaterial, yield.maxMaterial);
    addDrawn(ItemId::RareMasterMaterial, yield.minRareMaterial, yield.maxRareMaterial);
}

void ItemManager::getMasterEquipmentExpectedDisassembleRewards(ItemRank rank, int count, int& minMaterial,
                                                               int& maxMaterial, int& minRareMaterial,
                                                               int& maxRareMaterial) const
{
    const DisassemblyYield yield = rowOf(kDisassemblyYields, rank);
    // The bounds for one piece times the number of pieces: three pieces of the lowest rank give
    // between 3 and 9 materials.
    minMaterial = yield.minMaterial * count;
    maxMaterial = yield.maxMaterial * count;
    minRareMaterial = yield.minRareMaterial * count;
    maxRareMaterial = yield.maxRareMaterial * count;
}

int ItemManager::getMasterEquipmentIndex(ItemType type) const
{
    return engine::verify(isMasterEquipment(type)) ? toInt(type) - toInt(ItemType::MasterWeapon0) : -1;
}

int ItemManager::getMasterEquipmentCountFromChest(int amount, int* innerLevel) const
{
    const int chapter = userStore().dungeon[GameMode::Normal].max_chapter + 1;
    const int level = DataItemList::getMasterInnerLevel(chapter, EnemyType::Boss);
    if (innerLevel)
        *innerLevel = level;
    // Rounds up, so that a remainder still makes a piece: an amount of 10 at level 4 gives (10 +
    // 3) / 4 = 3.
    return (amount + level - 1) / level;
}

int ItemManager::getTotalMasterTowerEquipmentCount() const
{
    const auto& slots = userStore().item2;
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), std::mem_fn(&ItemDb::valid)));
}

int ItemManager::getOwnedEquipmentCountByRank(ItemRank rank, ItemType type) const
{
    // A set, so that several copies of the same item count once.
    std::set<ItemIndex> owned;
    for (const ItemDb& item : userStore().item) {
        if (item.valid && item.rank == rank && kindOf(item) == type)
            owned.insert(item.data_index);
    }
    return static_cast<int>(owned.size());
}

bool ItemManager::hasFusableEquipments() const
{
    std::map<std::pair<ItemIndex, ItemRank>, int> copies;
    for (const ItemDb& item : userStore().item) {
        // The counter comes last in the condition, so only pieces that pass the other tests are
        // counted. Copies must agree in both item and rank: two of one rank and one of another do
        // not make three.
        if (item.valid && !isRunestone(kindOf(item)) && item.rank <= kHighestFusableRank &&
            ++copies[{item.data_index, item.rank}] == kCopiesPerFusion)
            return true;
    }
    return false;
}

bool ItemManager::hasNotCreatedRunestones() const
{
    const auto& slots = userStore().item;
    const auto owned = std::count_if(slots.begin(), slots.end(),
                                     [](const ItemDb& item) { return item.valid && isRunestone(kindOf(item)); });
    const auto existing = std::ssize(ResourceManager::getInstance()->m_itemList->runestonesByRank);
    // The comparison of plain counts assumes that no runestone is owned twice.
    engine::verify(owned <= existing);
    return owned < existing;
}

bool ItemManager::hasNewEquipments() const
{
    const auto& slots = userStore().item;
    return std::any_of(slots.begin(), slots.end(), [](const ItemDb& item) { return item.valid && item.is_new; });
}

bool ItemManager::hasAvailableShopItems() const
{
    return amountOf(ItemId::GreatBoxKey) > 0 || amountOf(ItemId::FreeGreatBox) > 0 ||
           amountOf(ItemId::EpicBoxKey) > 0 || amountOf(ItemId::FreeEpicBox) > 0;
}

bool ItemManager::isMasterItemDroppedByEnemyKill(EnemyType enemy)
{
    // The roll starts at 1, so a chance of 0 never succeeds and one of 10000 or more succeeds
    // every time.
    return CEnv::getRandomNumber(1, kCertain) <= masterDropChanceByEnemyType[enemy];
}

ItemRank ItemManager::getRandomItemRank(ItemRank low, ItemRank high)
{
    if (!engine::verify(low <= high))
        return ItemRank::Normal;

    // Both ends belong to the range, and the weights are shared out within it. Between the third
    // and fourth rank, 1200 and 800 make a total of 2000, or 60% and 40%.
    const auto first = itemRankWeights.lower_bound(low);
    const auto end = itemRankWeights.upper_bound(high);
    const int total = std::accumulate(first, end, 0, [](int sum, const auto& rank) { return sum + rank.second; });
    // A range without weight, such as the last two ranks, leaves nothing to draw from and gives
    // the lower rank.
    if (!engine::verify(total > 1))
        return low;

    int roll = CEnv::getRandomNumber(1, total);
    // Takes the weights off the roll until it is used up. With 1200 and 800, a roll of 1500 leaves
    // 300 after the first and falls below 0 at the second, which is the result. The roll is at
    // most the total, so a rank is always found.
    return std::find_if(first, end, [&](const auto& rank) { return (roll -= rank.second) <= 0; })->first;
}
