#pragma once

#include "game/data/RewardItemInfo.h"
#include "game/widgets/UiTextMultiColor.h"

#include <vector>

namespace engine {
class Node;
}

class ItemDb;

// The rows "material_N" that set the price of an item's next enchant against what the player owns.
class EnchantCostView {
public:
    // The rare material, the common one and gold, leaving out what it takes none of.
    static std::vector<RewardItemInfo> costOf(const ItemDb& item);

    void bind(const engine::Node* panel);
    void show(const ItemDb& item);

private:
    struct MaterialUi {
        engine::Node* materialNode;
        UiTextMultiColor countText;
    };

    std::vector<MaterialUi> materialUis;
};
