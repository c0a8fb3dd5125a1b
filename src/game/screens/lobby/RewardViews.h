#pragma once

#include "game/data/ItemIndex.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

// What the screens that hand out rewards share.

// Shrinks `face` while `button` is held.
void shrinkWhilePressed(engine::Node* button, engine::Node* face);

void showItemIcon(const engine::Node* parent, std::string_view iconName, ItemIndex item);

// Opens the reward popup for items that have been granted already.
void showReceivedItems(const std::map<ItemIndex, int>& items, const std::string& description);

// After a quest reward: the asset bars, and the marks of the home tabs on which something may now be affordable.
void refreshHomeAfterReward();
