#pragma once

#include "game/data/ItemType.h"

namespace engine {
class Node;
}
namespace engine::ui {
class ImageView;
class Text;
class Widget;
} // namespace engine::ui

class DataItem;
class ItemDb;

// One square that shows an item on the background of its rank. It fills whichever of the level, the score and the
// marks its scene file gives it.
struct ItemSlotUi {
    explicit ItemSlotUi(engine::Node* slot);

    void show(ItemDb& item);
    // The picture and the background only.
    void showDesign(const DataItem& record, ItemRank rank);
    // For a square that stays in sight when it is empty: null hides the item and takes no touches.
    void hold(ItemDb* item);
    // The item has been seen.
    void clearNewMark();

    ItemDb* itemDb = nullptr;
    engine::ui::Widget* slotNode;
    engine::ui::ImageView* rankBg;
    engine::ui::ImageView* itemIcon;
    engine::ui::Text* levelText;
    engine::ui::Text* scoreText;
    engine::Node* newMark;
    engine::Node* enchantIcon;
};
