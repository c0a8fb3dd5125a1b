#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemOption.h"

#include <memory>
#include <string>

class DataItem;

// The slot index of an item that is in no slot.
inline constexpr int kNoSlot = -1;

// One item slot of the player's record; it is free while `valid` is false. The character's attribute lists are
// ItemDbs too, of which only the options are used.
class ItemDb {
public:
    int slot_index = -1; // the slot's own position in its array
    bool valid = false;
    ItemIndex data_index = 0;
    ItemRank rank = ItemRank::Normal;
    bool locked = false; // not saved
    int level = 0;
    int inner_level = 0;                                // master equipment only
    int enchant_count = 0;                              // master equipment only
    enOptionType enchanted_option = enOptionType::None; // master equipment only
    ItemOptionMap options;                              // saved for master equipment, else rebuilt from the table
    std::shared_ptr<DataItem> item_data;                // set together with data_index
    int score = 0;                                      // the sum of the options' levels
    bool is_new = false;                                // carries the "new" mark; not saved

    // The text form, used by rankings: "index rank locked level enchanted count", then "id level" per option.
    std::string toString() const;
    // Leaves the outcome in `valid`. An item needs at least one option.
    void initFromString(const std::string& text);

    // The saved form of the options: their count, then "id level" per option.
    std::string convertOptionToString() const;
    // Clears `valid` when the text is malformed or holds no option.
    void initOptionFromString(const std::string& text);

    // Gives an option its level and its unscaled value, adding it if need be.
    ItemOption& setOptionLevel(enOptionType id, int optionLevel);
    int sumOfOptionLevels() const;
    ItemDb& calculateScore();

    // Takes the source's item, but keeps this slot's position, its master-equipment fields and its "new" mark.
    void copy(const ItemDb& source);
    void copy(const ItemDb* source) { copy(*source); }
};
