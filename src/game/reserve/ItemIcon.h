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
class Widget;
} // namespace engine::ui
class DataItem;
class LayerBase;

// Dresses a node of a screen as one entry of the item table: its picture on a background, a count "x3" and, when
// asked, its name. The node stays in the screen's tree; the icon only binds its children and reports taps.
class ItemIcon {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;

    // How the count is shown.
    enum CountMode : int { kCountByValue = 1, kCountHidden = 2 };

    ItemIcon() = default;
    ItemIcon(const ItemIcon&) = delete;
    ItemIcon& operator=(const ItemIcon&) = delete;
    virtual ~ItemIcon() = default;
    static std::shared_ptr<ItemIcon> create(engine::Node* node);

    // An index that the item table lacks stops the application.
    void setData(int itemIndex, int count, int /*unused*/);
    void setData(int itemIndex, int count);
    void setItemDataByIndex(int itemIndex);
    void setSpecificItemType(ItemType type);
    void setItemCountVisibleMode(bool showByValue, bool hideAtZero);
    void setItemNameVisible(bool visible) { m_nameVisible = visible; }
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }
    void showIconOnly();
    void setTouchEnabled(bool enabled);
    void setClickCallback(LayerBase* screen, ClickCallback callback);
    engine::Size getLayerSize() const;
    engine::Node* getNode() const { return m_node; }
    const std::shared_ptr<DataItem>& getItemData() const { return m_item; }

    void onButton(engine::Node* sender);

private:
    void initResources();

    std::shared_ptr<DataItem> m_item;
    int m_countMode = 0;
    bool m_hideCountAtZero = true;
    bool m_locked = false;
    bool m_iconOnly = false;
    bool m_nameVisible = false;
    engine::Node* m_node = nullptr;
    engine::ui::ImageView* m_icon = nullptr;
    engine::ui::ImageView* m_background = nullptr;
    engine::ui::Widget* m_touchBox = nullptr;
    engine::ui::Text* m_count = nullptr;
    engine::ui::Text* m_name = nullptr;
    LayerBase* m_screen = nullptr;
    ClickCallback m_onClick;
};
