#pragma once

#include "game/data/RewardItemInfo.h"
#include "game/data/ShopType.h"

#include <vector>

class DataShop;

// What one purchase of a shop good gives. It is drawn first, so that the buy flow can see whether it fits before it
// takes the price.
class ShopGrant {
public:
    using Rewards = std::vector<RewardItemInfo>;

    explicit ShopGrant(const DataShop& good);

    bool fitsEquipmentSlots() const;
    bool fitsMasterSlots() const;
    // Puts it all into the record, staged, and answers what the player got: equipment with its rank, and in place of
    // master chests their contents.
    Rewards deliver();

private:
    bool isEquipmentBox() const;
    bool deliverEquipment(RewardItemInfo& reward, bool isLast);

    ShopType m_section;
    Rewards m_drawn;
    bool m_owesBestRank = false; // several epic boxes bought at once hold at least one item of the best rank
};
