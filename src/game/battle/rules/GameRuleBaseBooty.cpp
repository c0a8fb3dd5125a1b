/*
 * Collects the loot of a battle and hands it to the player's inventory at the end. Stackable items
 * add up in stackableBooties, while equipment waits in two deques until saveAllBooties stages
 * everything, with bonuses on the stackables, and flushes it. Planned drops are looked up by
 * killCount, so a kill has to be counted before its drops are made. Equipment that arrives after
 * the final state goes through gainEquipment, which stores it directly.
 */
#include "game/battle/rules/GameRuleBase.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemy.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataItemList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kLabelledDropPool = 0;
constexpr int kMostGemAnimations = 3;

// Runestone scrolls drop half as often again as each of the others.
constexpr ItemIndex kKillScrolls[] = {500, 500, 501, 501, 502, 502, 503, 503, 504, 504, 505, 505, 505};

DataItemList& items()
{
    return *ResourceManager::getInstance()->m_itemList;
}

// The factor on gold and experience while the server runs its double-reward event.
int serverEventFactor()
{
    return userStore().getServerDb()->eventNames.contains("xp_gold_x2") ? 2 : 1;
}

ItemDb* freeSlot(std::span<ItemDb> slots, const char* logWhenFull)
{
    const auto found = std::ranges::find(slots, false, &ItemDb::valid);
    if (found != slots.end())
        return &*found;
    debugLog(DebugLogType::Warning, SubDebugLogType::IN_GAME, "%s", logWhenFull);
    return nullptr;
}

// Both only stage the change, and answer false when the inventory is full.
bool store(const std::shared_ptr<DataItem>& equipment)
{
    ItemDb* slot = freeSlot(userStore().item, "ITEM CAPACITY FULL");
    if (slot)
        items().dropEquipment(slot, equipment, ItemRank::Normal);
    return slot != nullptr;
}

bool store(const GameRuleBase::MasterEquipmentDropInfo& drop)
{
    ItemDb* slot = freeSlot(userStore().item2, "MASTER ITEM CAPACITY FULL");
    if (slot)
        items().dropMasterEquipment(slot, drop.item, drop.rank, drop.innerLevel);
    return slot != nullptr;
}

template <class Booty>
void storeWhileRoom(const std::deque<Booty>& booties)
{
    for (const Booty& booty : booties) {
        // A failed store means that no slot is free, so the rest would fail too. Stopping here
        // also keeps the warning to one per list.
        if (!store(booty))
            return;
    }
}

} // namespace

template <class Source>
void GameRuleBase::showDrops(const Source& from, ItemIndex item, int count)
{
    const auto record = items().getData(item);
    for (int i = 0; i < count; ++i)
        layerInGame->playItemDropAni(from, record, kLabelledDropPool);
}

void GameRuleBase::addBooty(ItemIndex item, int amount)
{
    stackableBooties[item] += amount;
    currentPhaseLog->booty[item] += amount;
}

// Looks up what the plan holds for the latest kill: with killCount at 3 it reads entry 2. Kills
// beyond the plan yield 0, which the callers take as no drop.
int GameRuleBase::plannedDrop(const std::vector<int>& plan) const
{
    return killCount < std::ssize(plan) && engine::verify(killCount > 0) ? plan[killCount - 1] : 0;
}

void GameRuleBase::dropItemsByKill(const std::shared_ptr<InGameObjectInfo>& object)
{
    // The booty of a lost game is already saved; more would be shown and never given.
    if (dungeonState == DungeonState::DEFEAT)
        return;
    dropGold(object, 1);
    dropEquipment(object);
    dropMasterEquipment(object);
    dropScroll(object);
}

void GameRuleBase::dropGold(const std::shared_ptr<InGameObjectInfo>& object, int animationCount)
{
    if (const int amount = plannedDrop(goldPlan); amount > 0) {
        addBooty(ItemId::Gold, amount);
        showDrops(object, ItemId::Gold, animationCount);
    }
}

void GameRuleBase::dropGold(enObjectType from, int amount, int animationCount)
{
    // The fraction is cut off: 50 with a goldDropBonus of 0.25 is 62.5 and books 62.
    addBooty(ItemId::Gold, static_cast<int>(amount * (1 + characterDetail->goldDropBonus)));
    showDrops(from, ItemId::Gold, animationCount);
}

void GameRuleBase::dropScroll(const std::shared_ptr<InGameObjectInfo>& object)
{
    if (const int amount = plannedDrop(scrollPlan); amount > 0) {
        const ItemIndex scroll = kKillScrolls[CEnv::getRandomNumber(0, std::ssize(kKillScrolls) - 1)];
        addBooty(scroll, amount);
        showDrops(object, scroll, 1);
    }
}

void GameRuleBase::dropScroll(enObjectType from, int amount)
{
    const ItemIndex scroll = CEnv::getRandomNumber(ItemId::FirstScroll, ItemId::LastScroll);
    addBooty(scroll, amount);
    showDrops(from, scroll, 1);
}

template <class Source>
void GameRuleBase::dropGems(const Source& from, int amount)
{
    if (amount < 1)
        return;
    addBooty(ItemId::Gem, amount);
    // Ten gems are booked as ten but shown with three animations.
    showDrops(from, ItemId::Gem, std::min(amount, kMostGemAnimations));
}

void GameRuleBase::dropCash(const std::shared_ptr<InGameObjectInfo>& object, int amount)
{
    dropGems(object, amount);
}

void GameRuleBase::dropCash(enObjectType from, int amount)
{
    dropGems(from, amount);
}

void GameRuleBase::dropEquipment(const std::shared_ptr<InGameObjectInfo>& object)
{
    const int planned = plannedDrop(equipmentPlan);
    if (planned < 1)
        return;
    engine::verify(planned == 1 && !object->enemyDetail->alive);

    const auto equipment = items().getRandomEquipment();
    if (!equipment)
        return;
    equipmentBooties.push_back(equipment);
    currentPhaseLog->equipmentDrops.push_back(equipment->dataIndex);
    showDrops(object, equipment->dataIndex, 1);
}

void GameRuleBase::dropBonusEquipment()
{
    const float chance = characterDetail->bonusEquipmentChance;
    // Without the first test, a roll of exactly 0 would win against a chance of 0.
    if (chance <= 0 || CEnv::getRandomRealNumber(0, 1) > chance)
        return;
    if (const auto equipment = items().getRandomEquipment())
        gainEquipment(equipmentBooties, equipment);
}

void GameRuleBase::dropMasterEquipment(const std::shared_ptr<InGameObjectInfo>& object)
{
    const EnemyDetail& detail = *object->enemyDetail;
    engine::verify(!detail.alive);
    if (!masterTowerUnlocked || detail.sentByOtherPlayer || isPastFirstLeagueRound())
        return;

    const EnemyType kind = detail.enemyData->kind;
    const auto itemManager = UserInfoManager::getItemManager();
    if (!itemManager->isMasterItemDroppedByEnemyKill(kind))
        return;

    // The lowest rank rises with the kind of enemy: normal, elite, boss.
    MasterEquipmentDropInfo drop;
    // The number of the enemy kind serves directly as the lowest rank, so EnemyType and ItemRank
    // have to keep their numbering in step.
    drop.rank = itemManager->getRandomItemRank(static_cast<ItemRank>(toInt(kind)), ItemRank::Legend);
    drop.innerLevel = DataItemList::getMasterInnerLevel(inGameInfo->chapter, kind);
    drop.item = items().getRandomMasterEquipment();
    if (!drop.item)
        return;
    gainEquipment(masterEquipmentBooties, drop);
    showDrops(object, drop.item->dataIndex, 1);
}

// The last kill's drop and the bonus equipment come after the final state has saved the booty.
template <class Booty>
void GameRuleBase::gainEquipment(std::deque<Booty>& booties, const Booty& equipment)
{
    // The item joins the deque even when the inventory has no room for it. In a final state it
    // needs its own flush, because the common one in saveAllBooties is already past.
    booties.push_back(equipment);
    if (isFinal(dungeonState) && store(equipment))
        userStore().flushStackedDbEntry();
}

// Must run once per game: the loop writes the amounts with bonuses back into stackableBooties, so
// a second run would raise them again and store the equipment twice.
void GameRuleBase::saveAllBooties()
{
    storeWhileRoom(equipmentBooties);
    storeWhileRoom(masterEquipmentBooties);

    // A league game that ends within its first round gives its ticket back.
    if (isInfiniteLeague() && !isPastFirstLeagueRound())
        ++stackableBooties[ItemId::Ticket];
    for (auto& [item, amount] : stackableBooties) {
        // getUserAccountExp notes the event's share of experience in this entry, but has already
        // counted it in the value it returns.
        if (item == ItemId::Experience)
            continue;
        if (item != ItemId::Gem)
            amount = applyBootyBonuses(item, amount);
        UserManagerHelper::saveStackableItemData(item, amount);
    }

    if (!stackableBooties.empty() || !equipmentBooties.empty() || !masterEquipmentBooties.empty())
        userStore().flushStackedDbEntry();
}

int GameRuleBase::applyBootyBonuses(ItemIndex item, int amount)
{
    if (item != ItemId::Gold)
        amount = std::max(1, amount);

    // The shares are added, not multiplied. An event rewards a single item, so it cannot give both
    // of the bonuses below.
    float share = extraModeBonus();
    if (ItemId::isScroll(item))
        share += eventBonusFor(ItemId::RandomScrollPack);
    if (item == ItemId::RunestoneScroll)
        share += eventBonusFor(ItemId::RunestoneScroll);
    // Adding 0.5 rounds to the nearest whole: a share of 0.25 on 7 scrolls is 1.75, which adds 2.
    const int bonus = static_cast<int>(share * amount + 0.5f);
    // Logged before the gold factors, so the log leaves out goldBootyBonus and the server event.
    battleLog->baseBooty[item] = amount;
    battleLog->bonusBooty[item] = bonus;

    amount += bonus;
    if (item != ItemId::Gold)
        return amount;
    // The gold factors multiply in turn: 1000 with a share of 0.25 is 1250, a goldBootyBonus of
    // 0.5 makes it 1875, and the server event 3750.
    if (characterDetail->goldBootyBonus > 0)
        amount = static_cast<int>((1 + characterDetail->goldBootyBonus) * amount);
    return amount * serverEventFactor();
}

float GameRuleBase::extraModeBonus() const
{
    return ResourceManager::GetConstantFloatArray("REWARD_BONUS_BY_EXTRA_MODE_COUNT", inGameInfo->extraModeCount);
}

float GameRuleBase::eventBonusFor(ItemIndex rewardItem) const
{
    if (!isEventGame())
        return 0;
    const auto event = ResourceManager::getInstance()->m_eventGameList->getData(inGameInfo->eventRule);
    if (!event || event->rewardItem != rewardItem)
        return 0;
    // A difficulty outside the table takes the ratio at its nearest end.
    return event->rewardRatios[std::clamp(inGameInfo->eventDifficulty, 0, DataEventGame::kDifficultyCount - 1)];
}

int GameRuleBase::getUserAccountExp()
{
    // One share of the chapter's experience is for playing at all, the other grows with the phases passed.
    const float playingShare = isInfiniteLeague() ? 0.15f : 0.5f;
    const float progressShare = isInfiniteLeague() ? 0.85f : 0.5f;
    // Outside the league, phase 10 of 40 earns 0.5 + 0.5 * 10 / 40 = 0.625, so an accountExp of
    // 400 gives a base of 250.
    const float earned = playingShare + progressShare * phaseIndex / mainDungeon->_phaseCount;
    const int base = static_cast<int>(earned * mainDungeon->accountExp);

    float bonus = extraModeBonus();
    if (isBattlePassRunning())
        bonus += ResourceManager::GetConstantFloat("BATTLE_PASS_XP_BONUS");
    const float eventBonus = eventBonusFor(ItemId::Experience);
    // The added 1 keeps a small share from being cut to 0. Each call adds to the entry, so calling
    // this method twice would note the share twice.
    if (eventBonus > 0)
        stackableBooties[ItemId::Experience] += static_cast<int>(eventBonus * base + 1);

    // The bonuses form one factor, and the cut comes before the doubling: 250 with 0.75 of bonuses
    // in all is 437.5, cut to 437 and doubled to 874.
    const float factor = 1 + characterDetail->accountExpBonus + bonus + eventBonus + characterDetail->accountExpBonus2;
    return static_cast<int>(factor * base) * serverEventFactor();
}
