#pragma once

#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class ImageView;
class Text;
class Widget;
} // namespace engine::ui
class ItemDb;

// One relic reward slot: the relic's picture, or the unknown relic, with its level and its rarity's stars.
class RelicSlot {
public:
    RelicSlot() = default;
    RelicSlot(const RelicSlot&) = delete;
    RelicSlot& operator=(const RelicSlot&) = delete;
    virtual ~RelicSlot() = default;
    static std::shared_ptr<RelicSlot> create(engine::Node* node);

    // Null shows the unknown relic.
    void setRelic(const ItemDb* item);
    void setRandomRelic(int rarity, int stars);
    engine::Node* getNode() const { return m_node; }
    engine::ui::Widget* getButton() const { return m_button; }

private:
    void initResources();
    void showStars(int rarity, int stars);

    engine::Node* m_node = nullptr;
    engine::ui::ImageView* m_icon = nullptr;
    engine::ui::ImageView* m_background = nullptr;
    engine::ui::Widget* m_button = nullptr;
    engine::ui::Text* m_level = nullptr;
    engine::ui::ImageView* m_star = nullptr;
};
