#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}
class DataShop;

enum class EquipBoxType : int { Great = 0, Epic = 1, TenEpic = 2 };

// One equipment box of the shop page. Of its prices it offers the cheapest that the player can pay: a key, else the
// free box, else gems. Any of its nodes may be missing from the scene file.
class EquipboxGoods {
public:
    enum class SubShopTypeForEquipBox : int { ByItem = 0, ByBuy = 1, ByAd = 2 };

    EquipboxGoods(EquipBoxType type, engine::Node* button);

    // Reads the goods from the shop table and shows what never changes.
    void load();
    // Follows the player's keys and free boxes.
    void update();
    std::shared_ptr<DataShop> offeredGood() { return m_goods[m_offered]; }

private:
    using Price = SubShopTypeForEquipBox;

    void offer(Price price);
    void showOdds() const;
    void showText(const char* name, const std::string& text) const;

    EquipBoxType m_type;
    engine::Node* m_button;
    Price m_offered = Price::ByBuy;
    std::map<Price, std::shared_ptr<DataShop>> m_goods;
};
