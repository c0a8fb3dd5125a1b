#pragma once

#include "game/data/ItemType.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}
namespace engine::ui {
class ListView;
class Text;
class Widget;
} // namespace engine::ui
class EquipmentSlot;
class ItemDb;
struct ItemOption;

// Details one item of the player: its name in its rank's colour, its rank name or its level, its score and kind, an
// equipment slot that shows it, and a row for each option, named by the option's id. It shows the options' values or
// their levels, and toggles between the two.
class ItemInfoUi {
public:
    enum ViewMode : int { kValueView = 0, kLevelView = 1 };

    struct ItemOptionWidget {
        engine::ui::Widget* row = nullptr;
        engine::ui::Text* text = nullptr;
        engine::Node* enchantMark = nullptr;
    };

    ItemInfoUi() = default;
    ItemInfoUi(const ItemInfoUi&) = delete;
    ItemInfoUi& operator=(const ItemInfoUi&) = delete;
    virtual ~ItemInfoUi() = default;
    // Two rows of one option id stop the application.
    static std::shared_ptr<ItemInfoUi> create(engine::Node* node);

    // Null changes nothing on screen. An item that is not valid stops the application.
    void setItem(const ItemDb* item, ItemType type);
    void toggleViewMode();
    const std::shared_ptr<EquipmentSlot>& getItemSlot() const { return m_slot; }
    engine::Node* getNode() const { return m_node; }
    const std::map<int, std::shared_ptr<ItemOptionWidget>>& getOptionRows() const { return m_options; }
    int getViewMode() const { return m_viewMode; }
    const ItemDb* getItem() const { return m_item; }

    // What follows an option's name in the row.
    static std::string valuePart(const ItemOption& option, int viewMode);

private:
    bool initResources();

    engine::Node* m_node = nullptr;
    std::shared_ptr<EquipmentSlot> m_slot;
    engine::ui::Text* m_name = nullptr;
    engine::ui::Text* m_rank = nullptr;
    engine::ui::Text* m_score = nullptr;
    engine::ui::Text* m_itemType = nullptr;
    engine::ui::ListView* m_optionList = nullptr;
    std::map<int, std::shared_ptr<ItemOptionWidget>> m_options;
    int m_viewMode = kValueView;
    const ItemDb* m_item = nullptr;
    ItemType m_type = ItemType::None;
};
