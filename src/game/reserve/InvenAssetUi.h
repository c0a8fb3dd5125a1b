#pragma once

#include <map>
#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class Text;
class Widget;
} // namespace engine::ui

// The counters of stackable goods on a screen. The node is named "node_asset"; each child whose name holds
// "ui_asset" and a number, such as "ui_asset102", counts the good of that number in its text "amount".
class InvenAssetUi {
public:
    InvenAssetUi() = default;
    InvenAssetUi(const InvenAssetUi&) = delete;
    InvenAssetUi& operator=(const InvenAssetUi&) = delete;
    virtual ~InvenAssetUi() = default;
    // A node of another name, or a counter without "amount", stops the application.
    static std::shared_ptr<InvenAssetUi> create(engine::Node* node);

    void updateAssets();
    engine::Node* getNode() const { return m_node; }
    engine::ui::Widget* getShopButton() const { return m_shopButton; }
    const std::map<int, engine::ui::Text*>& getAmountTexts() const { return m_amounts; }

private:
    bool initResources();

    engine::Node* m_node = nullptr;
    std::map<int, engine::ui::Text*> m_amounts;
    engine::ui::Widget* m_shopButton = nullptr;
};
