#pragma once

#include "game/data/EnemyType.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

#include <map>
#include <vector>

class ItemDb;
struct RewardItemInfo;

// Answers the rules of equipment, runestones and master equipment: limits, costs, yields, drops and the marks that
// screens show. It only computes; spending and granting are the caller's. An item of a kind that an operation is not
// meant for stops the application.
class ItemManager {
public:
    // Sets the drop chances and rank weights. The boss's chance depends on the stat sheet.
    void initManager();

    // Upgrades of equipment and runestones. The costs are those of the next level, and 0 at the maximum.
    int getEquipmentMaxLevel(const ItemDb* item) const;
    void getEquipmentUpgradeInfo(const ItemDb* item, int& maxLevel, int& scrollCost, int& goldCost,
                                 ItemIndex& scrollItem) const;
    void getRunestoneUpgradeInfo(const ItemDb* item, int& maxLevel, int& scrollCost, int& goldCost) const;
    bool isEquipmentUpgradable(const ItemDb* item) const;
    bool isRunestoneUpgradable(const ItemDb* item) const;
    ItemIndex getUpgradeScrollType(ItemType type) const;
    // What the item's upgrades have cost so far.
    void getAccumulatedUpgradeMaterials(const ItemDb* item, int& gold, int& scrolls) const;

    // Master equipment.
    void getMasterEquipmentEnchantInfo(const ItemDb* item, int& material, int& rareMaterial, int& gold) const;
    void getMasterEquipmentDisassembleRewards(ItemRank rank, std::vector<RewardItemInfo>& rewards) const;
    void getMasterEquipmentExpectedDisassembleRewards(ItemRank rank, int count, int& minMaterial, int& maxMaterial,
                                                      int& minRareMaterial, int& maxRareMaterial) const;
    // The master-tower position that an item kind belongs to, or -1.
    int getMasterEquipmentIndex(ItemType type) const;
    // A chest's amount is a budget of inner levels: how many items it buys at the player's current inner level.
    int getMasterEquipmentCountFromChest(int amount, int* innerLevel = nullptr) const;

    // What the player owns.
    int getTotalMasterTowerEquipmentCount() const;
    // Copies of one item count once.
    int getOwnedEquipmentCountByRank(ItemRank rank, ItemType type) const;
    bool hasFusableEquipments() const;
    bool hasNotCreatedRunestones() const;
    bool hasNewEquipments() const;
    bool hasAvailableShopItems() const;

    // Draws.
    bool isMasterItemDroppedByEnemyKill(EnemyType enemy);
    ItemRank getRandomItemRank(ItemRank low, ItemRank high);

private:
    // Both in ten-thousandths.
    std::map<EnemyType, int> masterDropChanceByEnemyType;
    std::map<ItemRank, int> itemRankWeights;
};
