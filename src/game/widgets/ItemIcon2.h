#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "platform/engine/scene/Geometry.h"

#include <functional>
#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui
class DataItem;
class LayerBase;

// Shows one item in a square of a scene file (the `item-icon` component): its picture on the background of its rank,
// with its count or its level.
class ItemIcon2 {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;

    explicit ItemIcon2(engine::Node* node);
    ItemIcon2(const ItemIcon2&) = delete;
    ItemIcon2& operator=(const ItemIcon2&) = delete;
    virtual ~ItemIcon2() = default;
    static std::shared_ptr<ItemIcon2> create(engine::Node* node);

    // An item with a fixed rank ignores `rank`. An index that the item table lacks stops the application.
    void setData(ItemIndex itemIndex, int count, int level, ItemRank rank);
    void setItemDataByIndex(ItemIndex itemIndex);
    // Chooses between count and level.
    void setSpecificItemType(ItemType type);
    // These two overrule that choice from the next setData on.
    void setItemCountVisibleMode(bool show, bool hideZero);
    void setItemLevelVisibleMode(bool show);
    void showIconOnly();

    // Only remembered, for the caller.
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }

    void setClickCallback(LayerBase* /*screen*/, const ClickCallback& callback) { m_onClick = callback; }
    void setTouchEnabled(bool enabled);
    void onButton(engine::Node* sender);
    engine::Size getLayerSize() const;
    engine::Node* getNode() const { return m_node; }

private:
    enum class Kind { Counted, Levelled, Neither };
    enum class TextMode { Automatic, Show, Hide };

    static Kind kindOf(ItemType type);
    bool isBound() const { return m_picture && m_background && m_countText && m_levelText; }
    void showCount(int count);
    void applyLevelMode();

    engine::Node* m_node;
    engine::ui::ImageView* m_picture;
    engine::ui::ImageView* m_background;
    engine::ui::Text* m_countText;
    engine::ui::Text* m_levelText;
    std::shared_ptr<DataItem> m_item;
    ClickCallback m_onClick;
    Kind m_kind = Kind::Counted;
    TextMode m_countMode = TextMode::Automatic;
    TextMode m_levelMode = TextMode::Automatic;
    bool m_hideZeroCount = true;
    bool m_locked = false;
    bool m_iconOnly = false;
};
