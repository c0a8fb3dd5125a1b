#pragma once

#include "game/data/ItemOption.h"

#include <string>

class ItemDb;

// How the options of items read on the equipment screens.

// The text of the option's record. That of master equipment holds "[v]" where the value goes.
std::string optionName(enOptionType id);
// Stops the application, and answers null, when the item lacks the option that its design grants at that rank.
const ItemOption* requireOptionOfRank(const ItemDb& item, ItemRank rank);

// Equipment. Each is empty for a value kind that has no format.
bool isShownInSeconds(const ItemOption& option);
// "12%", without a sign.
std::string optionMagnitudeText(const ItemOption& option);
// "+ 12%"
std::string signedOptionText(const ItemOption& option);
// "+ 2%": what the next level adds on an item of that rank.
std::string optionGainText(const ItemOption& option, ItemRank rank);

// Master equipment: the option's sentence with its value, or with the range between two levels.
std::string makeOptionString(const ItemOption& option);
std::string makeOptionRangeString(enOptionType id, int lowestLevel, int highestLevel);
// An option that belongs to no item yet.
ItemOption makeMasterOption(enOptionType id, int level);
