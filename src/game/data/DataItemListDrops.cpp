/*
 * Puts new items into free slots of the player's record and gives them their options. A drop
 * checks the record, occupies the slot through SlotEditor, which stages the saved fields, then
 * builds the options and marks the inventory for reloading. Ordinary equipment and runestones get
 * options that follow from record, rank and level, while master equipment rolls its options and
 * has to stage them. The option steps read the slot's item, rank and levels, so these must be
 * written first.
 */
#include "game/data/DataItemList.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/ItemDb.h"
#include "game/data/RecordHooks.h"
#include "platform/engine/base/Diagnostics.h"

#include <optional>

namespace {

using Option = enOptionType;

// Changes the fields of a slot and stages those that took a new value.
class SlotEditor {
public:
    SlotEditor(ItemDb& slot, const char* section) : m_slot(slot), m_section(section) {}

    void stage(const char* key) const { recordHooks().stageSlot(m_section, m_slot.slot_index, key); }

    template <class T>
    void set(T ItemDb::*field, T value, const char* key) const
    {
        // A field that already holds the value is not staged, so a level that was 0 before the
        // drop causes no write.
        if (m_slot.*field != value) {
            m_slot.*field = value;
            stage(key);
        }
    }

    // Puts a new item of level 0 into the slot. Stops the application unless the slot is free.
    bool occupy(const std::shared_ptr<DataItem>& record, ItemRank rank) const
    {
        // The check comes before the first write, so a refused drop leaves the slot as it was.
        if (m_slot.valid || m_slot.slot_index == kNoSlot) {
            engine::stopApplication("an item was dropped into a slot that is not free");
            return false;
        }
        // The record pointer and the new mark are written directly and are not staged; data_index
        // is the staged link to the record.
        m_slot.item_data = record;
        m_slot.is_new = true;
        set(&ItemDb::valid, true, "valid");
        set(&ItemDb::rank, rank, "rank");
        set(&ItemDb::level, 0, "level");
        set(&ItemDb::data_index, record->dataIndex, "data_index");
        return true;
    }

private:
    ItemDb& m_slot;
    const char* m_section;
};

// The inventory screens are reused, and must learn of a new item wherever it came from.
void markInventoryStale(bool CGameStatus::*reloadFlag)
{
    // Without a game status there is no flag to set, and the drop still goes through.
    if (CGameStatus* status = CEnv::getInstance()->gameStatus.get())
        status->*reloadFlag = true;
}

// The options that master equipment gains from a rank on: one of the candidates, and with a second rank another.
struct MasterOptionTier {
    ItemRank firstFrom;
    std::optional<ItemRank> secondFrom;
    std::vector<Option> candidates;
};

std::vector<Option> topWeaponOptions(ItemIndex weapon)
{
    // Only the first weapon has a special value to raise, and only the third fires a volley.
    if (weapon == ItemId::FirstMasterWeapon)
        return {Option::MasterCriticalVulnerability, Option::MasterSpecialValue};
    if (weapon == ItemId::FirstMasterWeapon + 2)
        return {Option::MasterCriticalVulnerability, Option::MasterBulletCount};
    return {Option::MasterCriticalVulnerability};
}

std::vector<MasterOptionTier> masterOptionTiers(const DataItem& item)
{
    // An Epic item reaches both ranks of the first two tiers, which makes four rolls besides the
    // base option; a Legend item gets a fifth from the last tier.
    if (isMasterWeapon(item.itemKind)) {
        return {
            {ItemRank::Good,
             ItemRank::Magic,
             {Option::MasterAttackSpeed, Option::MasterCriticalChance, Option::MasterCriticalDamage,
              Option::MasterDamageRatio}},
            {ItemRank::Rare,
             ItemRank::Epic,
             {Option::MasterExtraDamage, Option::MasterArmorReduction, Option::MasterSlow}},
            {ItemRank::Legend, std::nullopt, topWeaponOptions(item.dataIndex)},
        };
    }
    return {
        {ItemRank::Good,
         ItemRank::Magic,
         {Option::AllMasterAttackSpeed, Option::AllMasterCriticalChance, Option::AllMasterCriticalDamage,
          Option::AllMasterDamageRatio}},
        {ItemRank::Rare,
         ItemRank::Epic,
         {Option::EliteTowerSp, Option::LuckySp, Option::BossKillSp, Option::MoneyStarSp}},
        {ItemRank::Legend,
         std::nullopt,
         {Option::DebuffResistChance, Option::EliteEnemyHpReduction, Option::BossHpReduction,
          Option::ExtraBossPointChance}},
    };
}

void rollMasterOption(ItemDb& slot, Option type)
{
    // The range follows from inner_level, which must already be in the slot. An inner level of 300
    // rolls from 0 to 300, and one of 1200 rolls from 20 to 1000.
    const int lowest = DataItemOptionList::getMinOptionRank(slot.inner_level);
    const int highest = DataItemOptionList::getMaxOptionRank(slot.inner_level);
    slot.setOptionLevel(type, CEnv::getRandomNumber(lowest, highest));
}

void rollMasterTier(ItemDb& slot, const MasterOptionTier& tier)
{
    if (slot.rank < tier.firstFrom)
        return;

    // Both ends of the draw count, so the upper bound is the last index. The list must not be
    // empty.
    const int last = static_cast<int>(tier.candidates.size()) - 1;
    const int first = CEnv::getRandomNumber(0, last);
    rollMasterOption(slot, tier.candidates[first]);
    // The first index goes along as the one to leave out, so that the second line differs from the
    // first. A tier without a second rank stops after one roll.
    if (tier.secondFrom && slot.rank >= *tier.secondFrom)
        rollMasterOption(slot, tier.candidates[CEnv::getRandomNumber(0, last, first)]);
}

} // namespace

void DataItemList::dropEquipment(ItemDb* slot, const std::shared_ptr<DataItem>& record, ItemRank rank)
{
    if (!record || !isEquipmentOrRunestone(record->itemKind)) {
        engine::stopApplication("the dropped item is no equipment");
        return;
    }

    // The options are not saved: loading the record rebuilds them.
    if (SlotEditor(*slot, "item").occupy(record, rank))
        setItemOption(slot);
    markInventoryStale(&CGameStatus::equipmentInventoryReloadNeeded);
}

void DataItemList::dropMasterEquipment(ItemDb* slot, const std::shared_ptr<DataItem>& record, ItemRank rank,
                                       int innerLevel)
{
    // The null test must stay in front, since the kind is read through the record.
    if (!record || !isMasterEquipment(record->itemKind)) {
        engine::stopApplication("the dropped item is no master equipment");
        return;
    }

    const SlotEditor editor(*slot, "item2");
    if (!editor.occupy(record, rank))
        return;
    // The inner level has to be set before the options are rolled, because it bounds every roll.
    editor.set(&ItemDb::inner_level, innerLevel, "inner_level");
    editor.set(&ItemDb::enchant_count, 0, "enchant_count");
    editor.set(&ItemDb::enchanted_option, Option::None, "enchanted_option");
    setMasterItemOption(slot);
    // The rolls write the options straight into the slot rather than through the editor, so the
    // change is staged by hand once they are complete.
    editor.stage("options");
    markInventoryStale(&CGameStatus::masterInventoryReloadNeeded);
}

void DataItemList::setItemOption(ItemDb* slot)
{
    // Clearing first makes a repeated call rebuild the list instead of leaving options of an
    // earlier rank or item.
    slot->options.clear();
    if (!engine::verify(slot->item_data))
        return;

    const DataItem& item = *slot->item_data;
    const bool isRunestone = item.itemKind == ItemType::Runestone;

    // From the top down, so that the base option stays where two ranks name one type.
    for (int rank = toInt(ItemRank::Myth); rank > 0; --rank) {
        // A runestone takes the ranks its record lists, whatever rank the slot has. Equipment
        // takes all ranks up to its own: at rank 2 the loop adds ranks 2 and 1, and the base
        // follows below. These options start at level 0; only the base carries the slot's level.
        if (isRunestone ? item.optionByRank.contains(rank) : rank <= toInt(slot->rank))
            slot->setOptionLevel(item.getOption(static_cast<ItemRank>(rank)), 0);
    }
    ItemOption& base = slot->setOptionLevel(item.getOption(ItemRank::Normal), slot->level);
    if (!isRunestone)
        base.setRealData(true, slot->rank);
}

void DataItemList::setMasterItemOption(ItemDb* slot)
{
    slot->options.clear();
    if (!engine::verify(slot->item_data))
        return;

    const DataItem& item = *slot->item_data;
    // The base option is rolled for every rank, before the tiers that depend on the rank.
    rollMasterOption(*slot, item.getOption(ItemRank::Normal));
    if (engine::verify(isMasterEquipment(item.itemKind))) {
        for (const MasterOptionTier& tier : masterOptionTiers(item))
            rollMasterTier(*slot, tier);
        // No tier starts above Legend, so a higher rank would gain nothing more.
        engine::verify(slot->rank <= ItemRank::Legend);
    }
    // The score is calculated last, when all options are in the slot.
    slot->calculateScore();
}

std::vector<enOptionType> DataItemList::getMasterOptionCandidates(const DataItem& item, int line)
{
    if (!engine::verify(isMasterEquipment(item.itemKind)))
        return {};
    if (line == 0)
        return {item.getOption(ItemRank::Normal)};

    // Each rank adds one line.
    const auto rank = static_cast<ItemRank>(line);
    for (const MasterOptionTier& tier : masterOptionTiers(item)) {
        if (rank == tier.firstFrom || rank == tier.secondFrom)
            return tier.candidates;
    }
    engine::assertionFailed("master equipment has no option line " + std::to_string(line));
    return {};
}

std::shared_ptr<DataItem> DataItemList::getRandomEquipment()
{
    return pickRandom(ItemType::Weapon0, ItemType::Accessory);
}

std::shared_ptr<DataItem> DataItemList::getRandomMasterEquipment()
{
    return pickRandom(ItemType::MasterWeapon0, ItemType::MasterAura3);
}

std::shared_ptr<DataItem> DataItemList::pickRandom(ItemType firstKind, ItemType lastKind)
{
    // The kind is drawn before the record, so a kind with many records comes up no more often than
    // one with few. Every kind number between the two ends can be drawn and therefore needs at
    // least one record.
    const int kind = CEnv::getRandomNumber(toInt(firstKind), toInt(lastKind));
    const auto& items = getDatas(static_cast<ItemType>(kind));
    if (items.empty()) {
        engine::stopApplication("no item of kind " + std::to_string(kind));
        return nullptr;
    }
    return items[CEnv::getRandomNumber(0, static_cast<int>(items.size()) - 1)];
}

int DataItemList::getMasterInnerLevel(int step, EnemyType droppedBy)
{
    constexpr int kLevelsPerStep = 50;
    constexpr int kBaseByEnemyType[] = {200, 225, 250};

    // The enemy type indexes the array of three bases, so it is checked first.
    if (!engine::verify(droppedBy >= EnemyType::Normal && droppedBy <= EnemyType::Boss))
        return 0;
    // Step 3 with the last base gives 50 * 3 + 250 = 400.
    return kLevelsPerStep * step + kBaseByEnemyType[toInt(droppedBy)];
}
