#pragma once

#include "platform/engine/scene/Geometry.h"

#include <deque>
#include <memory>

namespace engine {
class Node;
namespace ui {
class ImageView;
class ScrollView;
} // namespace ui
} // namespace engine
class UiTextMultiColor;
enum class ItemType : int;

// The rows of a list of upgrades laid out in a scene file: each with an icon, a level, a title, a description, a
// cost and an upgrade button.
class UpgradeListUi {
public:
    struct ListviewWidget {
        int index = -1;
        engine::Size size;
        engine::ui::ImageView* item = nullptr;
        engine::Node* icon = nullptr;
        std::shared_ptr<UiTextMultiColor> level;
        engine::Node* title = nullptr;
        std::shared_ptr<UiTextMultiColor> description;
        engine::Node* costType = nullptr;
        engine::Node* costAmount = nullptr;
        engine::Node* upgradeButton = nullptr;
    };

    virtual ~UpgradeListUi() = default;

    // The root holds the list "listview".
    static std::shared_ptr<UpgradeListUi> create(engine::Node* root);
    void initResources();

    engine::Node* getNode() const { return m_root; }
    std::deque<engine::Node*> getAllUpgradeButtons() const;
    const std::deque<std::shared_ptr<ListviewWidget>>& getEntries() const { return m_entries; }

    void setUpgradeList(ItemType /*type*/) {}
    void upgrade(int /*index*/) {}
    void reloadUpgradeItem(int /*index*/) {}

private:
    engine::Node* m_root = nullptr;
    engine::ui::ScrollView* m_listView = nullptr;
    std::deque<std::shared_ptr<ListviewWidget>> m_entries;
};
