#pragma once

#include "game/data/ItemType.h"

#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class ImageView;
class Widget;
} // namespace engine::ui
class ItemDb;

// Dresses a node of a screen as one equipment slot of the player: the background of the item's rank, its picture, an
// enchant mark and a lock mark; or, with no item, the empty slot of a kind. The caller binds the slot's button.
class EquipmentSlot {
public:
    EquipmentSlot() = default;
    EquipmentSlot(const EquipmentSlot&) = delete;
    EquipmentSlot& operator=(const EquipmentSlot&) = delete;
    virtual ~EquipmentSlot() = default;
    static std::shared_ptr<EquipmentSlot> create(engine::Node* node);

    void setItemTypeForBg(ItemType type) { m_backgroundKind = type; }
    // The flags apply from the next setEquipment or setLocked.
    void setViewMode(bool hideEnchantMark, bool hideLockMark);
    // Null shows the empty slot. An item that is not valid stops the application.
    void setEquipment(const ItemDb* item);
    void setRandomEquipment(ItemRank rank);
    void setLocked(bool locked);

    engine::Node* getNode() const { return m_node; }
    engine::ui::Widget* getButton() const { return m_button; }

private:
    void initResources();
    static void show(engine::Node* node, bool shown);

    ItemType m_backgroundKind = ItemType::None;
    bool m_enchantMarkHidden = false;
    bool m_lockMarkHidden = false;
    engine::Node* m_node = nullptr;
    engine::ui::ImageView* m_icon = nullptr;
    engine::ui::ImageView* m_background = nullptr;
    engine::ui::Widget* m_button = nullptr;
    engine::Node* m_enchantMark = nullptr;
    engine::Node* m_lockMark = nullptr;
};
