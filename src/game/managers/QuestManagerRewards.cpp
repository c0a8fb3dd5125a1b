/*
 * Pays out a quest's reward and turns experience into character levels. takeQuestReward picks the
 * path by the quest category first and then by the item record: mission attribute, experience,
 * stackable item or box. Experience runs through grantExperience, which reports each new level
 * back to the quests. The popups come last on each path, after the data has changed.
 */
#include "game/managers/QuestManager.h"

#include "game/core/LayerManager.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataQuest.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/PreparedBigInteger.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

std::shared_ptr<DataItem> itemRecord(ItemIndex index)
{
    return ResourceManager::getInstance()->m_itemList->getData(index);
}

void showReward(ItemIndex index, int amount)
{
    LayerManager::Show("LayerItemGetPopup",
                       {{"item_indexes", std::vector{index}}, {"item_amounts", std::vector{amount}}});
}

// Raises the attribute by exactly one level; the reward amount of the quest plays no part.
void grantMissionAttribute(enOptionType id)
{
    CUserManager& store = userStore();
    ItemDb& attributes = store.character.mission;
    attributes.setOptionLevel(id, attributes.options[id].level + 1);
    store.stackDataToFlush("character", id, "mission");

    LayerManager::Show("LayerAttributeGetResult", {{"character_type", CharacterType::Kind0}, {"attribute_type", id}});
    postMessage("update_mission_new_mark");
}

// False for equipment that finds no free slot.
bool grant(const RewardItemInfo& reward)
{
    const auto item = itemRecord(reward.itemIndex);
    if (!item || !item->isStackable)
        return UserManagerHelper::saveEquipmentItemData(reward.itemIndex, reward.rank);
    UserManagerHelper::saveStackableItemData(reward.itemIndex, reward.amount);
    return true;
}

void openBox(const DataItem& box)
{
    std::vector<RewardItemInfo> rewards;
    ResourceManager::getInstance()->m_itemSetList->GetRandomItemInfo(box.itemSetKey, rewards, true);

    std::vector<int> indexes, amounts, ranks;
    // The popup lists only what was stored: if one of three rewards finds no slot, the three
    // arrays hold two entries each, still matched by position.
    for (const RewardItemInfo& reward : rewards) {
        if (grant(reward)) {
            indexes.push_back(reward.itemIndex);
            amounts.push_back(reward.amount);
            ranks.push_back(toInt(reward.rank));
        }
    }
    if (!indexes.empty())
        LayerManager::Show("LayerItemGetPopup",
                           {{"item_indexes", indexes}, {"item_amounts", amounts}, {"item_ranks", ranks}});
}

} // namespace

void QuestManager::takeQuestReward(const std::shared_ptr<DataQuest>& quest, bool* leveledUp, int* gemsGained)
{
    // For a mission, rewardType holds an option id and not an item index, so this must come before
    // the item lookup.
    if (quest->questCategory == QuestCategory::Mission)
        return grantMissionAttribute(static_cast<enOptionType>(quest->rewardType));

    const auto item = itemRecord(quest->rewardType);
    if (!engine::verify(item))
        return;

    // Tested before isStackable, so that experience goes to the character even if its record is
    // marked stackable.
    if (item->itemKind == ItemType::Experience) {
        if (!leveledUp || !gemsGained)
            return engine::stopApplication("an experience reward must be able to report its level-ups");
        grantExperience(quest->rewardAmount, *leveledUp, *gemsGained);
        showReward(item->dataIndex, quest->rewardAmount);
    } else if (item->isStackable) {
        UserManagerHelper::saveStackableItemData(item->dataIndex, quest->rewardAmount);
        showReward(item->dataIndex, quest->rewardAmount);
    } else if (item->itemKind == ItemType::Box) {
        openBox(*item);
    }
}

// Fills one level after another until the amount is used up or the highest level is reached; what
// is left then is dropped. leveledUp is only ever set to true and gemsGained is added to, so the
// caller gives both their starting values.
void QuestManager::grantExperience(int amount, bool& leveledUp, int& gemsGained)
{
    CUserManager& store = userStore();
    CharacterDb& character = store.character;
    const auto characters = UserInfoManager::getCharacterManager();

    auto remaining = static_cast<float>(amount);
    while (remaining > 0 && character.level < PreparedBigInteger::kMaxCharacterLevel) {
        const auto target = static_cast<float>(characters->getCharacterDetail()->targetExp);
        const float missing = target - character.exp;
        // An exact fit counts as a level-up: with 30 missing and 30 remaining this branch is
        // skipped, remaining becomes 0 and the loop ends after the level-up.
        if (remaining < missing) {
            character.exp += remaining;
            store.stackDataToFlush("character", "exp");
            return;
        }

        remaining -= missing;
        character.exp = target;
        characters->checkLevelUp();
        leveledUp = true;

        const int gems = ResourceManager::GetConstantInt("GEM_REWARD_BY_LEVEL_UP");
        UserManagerHelper::saveStackableItemData(ItemId::Gem, gems);
        gemsGained += gems;
        updateByConstValue(QuestCompleteType::PlayerLevel, character.level);
    }
}
