#pragma once

#include "game/data/ItemOption.h"

#include <string>

class ItemDb;

// What the attribute screens share. An attribute is an item option of the character itself.

// The two groups that the player levels up by hand; missions grant a third.
enum class AttributeType : int { Battle = 0, Growth = 1 };

namespace Attributes {

constexpr int kPerType = 9;

enOptionType firstOf(AttributeType type);
// How many of the group, from its first, the game offers.
int offeredCount(AttributeType type);
bool isMissionAttribute(enOptionType id);

// The player's attribute; one that was never gained has level 0.
ItemOption saved(enOptionType id);
int total(AttributeType type);
// Changes the record and stages the level.
void save(enOptionType id, int level);

std::string nameText(enOptionType id);
std::string descriptionText(enOptionType id);
std::string levelText(int level);
// Empty for a kind that attributes do not have.
std::string valueText(float value, int kind);
std::string signedValueText(float value, int kind);

} // namespace Attributes
