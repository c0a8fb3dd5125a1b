#pragma once

#include "game/data/ItemOption.h"

// Adds up the values of many options, by option id.
struct SumOfItemOptions {
    ItemOptionMap options;

    // Adds an entry for every option that items can carry. Entries that exist stay as they are.
    void createOptionMap();
    // Zeroes every value; the entries stay.
    void reset();

    void add(enOptionType id, float value) { options[id].value += value; }
    void add(const ItemOptionMap& source);
    // 0 for an option that nothing was added to.
    float operator[](enOptionType id) const;
};
