#pragma once

#include "game/core/ScreenData.h"
#include "game/data/QuestType.h"
#include "game/data/RewardItemInfo.h"
#include "game/data/ShopType.h"

#include <memory>
#include <vector>

class DataShop;

// Empty when the section has no good with that key.
std::shared_ptr<DataShop> findShopGood(ShopType section, int key);

// What a good's item set holds, for display: packs and boxes in it stay unopened.
std::vector<RewardItemInfo> previewContents(const DataShop& good);

// The rewards as the arrays "item_indexes", "item_amounts" and "item_ranks", which the reward screens read.
ScreenData describeRewards(const std::vector<RewardItemInfo>& rewards);

// Counts a purchase for the daily quests of that type, saves their progress and has their mark checked.
void countDailyQuest(QuestCompleteType type);
