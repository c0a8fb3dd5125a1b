#pragma once

#include "framework/util/Array.h"
#include "game/data/DataBase.h"
#include "game/data/RewardItemInfo.h"

#include <map>
#include <vector>

// A row of slots, each with a rate and a list of possible rewards. The draw type decides how a draw uses them.
// Every draw appends to the list that it is given.
class DataItemSet final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataItemSet)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    enum class DrawType : int {
        Invalid = -1,
        One = 0,     // one slot by the rates, one entry of it
        All = 1,     // one slot by the rates, every entry of it
        SlotOne = 2, // every slot by its own chance, one entry of each
        SlotAll = 3, // the same as SlotOne
        SlotSet = 4, // every slot by its own chance; its entries are further sets
    };

    struct InfoDataItemSet {
        int entryKey = 0; // an item, or with SlotSet another set
        int minAmount = 1;
        int maxAmount = 1;
    };
    using Slot = std::vector<InfoDataItemSet>;

    static constexpr int kFullRate = 10000;

    // The number of a slot chosen by the rates; -1 when the roll falls beyond them.
    int GetRandomItemSet() const;
    bool GetRandomItemInfo(RewardItemInfo& reward) const;
    bool GetRandomItemInfoList(std::vector<RewardItemInfo>& rewards) const;
    // Appends `count` different entries of one slot, or nothing.
    void GetRandomItemInfoWithoutRepetition(int count, std::vector<RewardItemInfo>& rewards) const;
    bool GetRandomItemInfoListMultiSlotItemOnce(std::vector<RewardItemInfo>& rewards) const;
    bool GetRandomItemInfoListMultiSlotItemAll(std::vector<RewardItemInfo>& rewards) const;
    bool GetExpectedRandomItemInfoList(std::vector<ExpectedRewardItemInfo>& expected) const;

    // Rolls the slot's own chance.
    bool rollSlot(int slot) const;

    DrawType itemSetType = DrawType::Invalid;
    std::map<int, Slot> slotEntries;
    Util::Array<int> ItemSetRate;

private:
    const Slot* chooseSlot() const;

    Util::String GetItemNumber; // the draw type's name
    Util::Array<Util::String> ItemSet;
};
