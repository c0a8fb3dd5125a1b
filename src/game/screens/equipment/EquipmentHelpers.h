#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {
class Node;
}

class DataItem;
class ItemDb;
class ScreenData;

// Small things that the equipment screens have in common.

// Stops the application, and answers nothing, for an index that the item table lacks.
std::shared_ptr<DataItem> requireItemRecord(ItemIndex index);
// The slot that the screen data names as "item_db_index". Stops the application, and answers null, without one.
ItemDb* readItemSlot(const ScreenData* data, std::span<ItemDb> slots);
int ownedAmount(ItemIndex index);

// A slot's press feedback: `face`, a node inside it, shrinks to 0.9 while the slot is held. The slot's own press motion
// gives way to it, so that the slot does not shrink twice.
void shrinkSlotWhilePressed(engine::Node* slot, engine::Node* face);

// The first of the positions that holds the item, or -1.
int findEquippedPosition(std::span<const int> positions, const ItemDb& item);

// The design's picture at that rank: the gilded one from the epic rank on, where it has one.
std::string itemPicturePath(const DataItem& record, ItemRank rank);
// Fills "text_item_name" and "text_item_rank" below the node, in the colour of the rank.
void showItemTitle(const engine::Node* parent, const DataItem& record, ItemRank rank);
// Fills those, and "item_rank_bg" and "item_icon" of "node_item_info".
void showItemHeading(const engine::Node* parent, const ItemDb& item);

enum class EquipmentSortType : int { ByEquipment = 0, ByRarity = 1 };

// Lists run by ascending key: by kind and falling rank, or the other way round; then equipment by design and falling
// level, and master equipment by falling score.
std::uint32_t equipmentSortKey(const ItemDb& item, EquipmentSortType type);
