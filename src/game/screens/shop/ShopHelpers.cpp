/*
 * Finds shop goods, lists what they hold, and turns rewards and purchases into what screens and
 * daily quests need. The functions keep no state of their own and work on the shared data lists
 * and managers.
 */
#include "game/screens/shop/ShopHelpers.h"

#include "game/core/SceneMessage.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataShopList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"

std::shared_ptr<DataShop> findShopGood(ShopType section, int key)
{
    const DataShopList::ShopMap& goods = ResourceManager::getInstance()->m_shopList->getShopMap(section);
    const auto found = goods.find(key);
    return found != goods.end() ? found->second : nullptr;
}

std::vector<RewardItemInfo> previewContents(const DataShop& good)
{
    std::vector<RewardItemInfo> contents;
    ResourceManager::getInstance()->m_itemSetList->GetRandomItemInfo(good.itemIndex, contents, false);
    return contents;
}

ScreenData describeRewards(const std::vector<RewardItemInfo>& rewards)
{
    // The three arrays run in step: the same position in each belongs to the same reward, so each
    // pass adds to all of them.
    std::vector<int> indexes;
    std::vector<int> amounts;
    std::vector<int> ranks;
    for (const RewardItemInfo& reward : rewards) {
        indexes.push_back(reward.itemIndex);
        amounts.push_back(reward.amount);
        ranks.push_back(toInt(reward.rank));
    }
    return {{"item_indexes", indexes}, {"item_amounts", amounts}, {"item_ranks", ranks}};
}

void countDailyQuest(QuestCompleteType type)
{
    // A false answer from the update ends the call here, with nothing saved and no message posted.
    if (!UserInfoManager::getQuestManager()->updateByDeltaValue(type, 1))
        return;
    userStore().flushStackedDbEntry();
    postMessage("update_daily_quest_new_mark");
}
