#pragma once

#include "game/data/DataItemSet.h"
#include "game/data/DataListForms.h"

#include <vector>

// The item-set table, from which every random reward of the game is drawn. The caller grants and shows what it gets.
class DataItemSetList final : public KeyedDataList<int, DataItemSet> {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemSetList)

    void Install();
    // Stops the application at the first set that the draws could not rely on.
    bool Check() override;

    std::shared_ptr<DataItemSet> GetData(int key) const { return getData(key); }

    // Draws the set by its type and turns a day of time rewards into its gold and scrolls. With `gacha`, scroll
    // packs and rank boxes are opened too.
    bool GetRandomItemInfo(int key, std::vector<RewardItemInfo>& rewards, bool gacha) const;
    // These two serve sets of the type One only.
    bool GetRandomItemInfo(int key, RewardItemInfo& reward) const;
    void GetRandomItemInfoWithoutRepetition(int count, int key, std::vector<RewardItemInfo>& rewards) const;

    bool GetRandomItemInfoListMultiSlotItemSet(const std::shared_ptr<DataItemSet>& set,
                                               std::vector<RewardItemInfo>& rewards) const;

    // Opens the scroll packs and rank boxes of a reward list.
    void postProcessForGachaItems(std::vector<RewardItemInfo>& rewards) const;

    // The possible rewards of a set of the type All, for display.
    void GetExpectedRandomItemInfo(int key, std::vector<ExpectedRewardItemInfo>& expected) const;

private:
    bool drawByType(const std::shared_ptr<DataItemSet>& set, std::vector<RewardItemInfo>& rewards) const;
    bool openRankBox(RewardItemInfo& box) const;
};
