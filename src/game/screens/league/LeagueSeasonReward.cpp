// The grant of one league's season reward, and the fresh start of the player's league record once all are taken.

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/PreparedBigInteger.h"
#include "game/managers/QuestManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/RankingInfo.h"
#include "game/screens/league/LeagueSeasonOver.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr auto kBadge = static_cast<ItemType>(90);
constexpr auto kMasterPoints = static_cast<ItemType>(350);
// Both ends belong to the scroll range, as the tests below use >= and <=.
constexpr int kFirstScroll = 500;
constexpr int kLastScroll = 505;
// Chest contents are shown after the plain rewards, each draw in an entry of its own.
constexpr int kChestSortStep = 65536;

ResourceManager& tables()
{
    return *ResourceManager::getInstance();
}

bool isCurrencyOrScroll(ItemType kind)
{
    const int number = toInt(kind);
    return number == ItemId::Gold || number == ItemId::Gem || (number >= kFirstScroll && number <= kLastScroll);
}

// Adds up the amounts given under one key, so two entries of the same item with 3 and 5 are shown
// as a single 8. A new entry starts at amount 0 because the addition runs for new and existing
// keys alike. The rank comes from the call that created the entry; later ranks under that key are
// ignored.
void addShown(std::map<int, RewardItemInfo>& shown, int key, ItemIndex item, int amount, ItemRank rank)
{
    auto [entry, added] = shown.try_emplace(key, RewardItemInfo{item, 0, ItemRank::None});
    entry->second.amount += amount;
    if (added)
        entry->second.rank = rank;
}

} // namespace

// The rank league pays in experience, badges, chests and scrolls; the infinite one also in gold, gems and master
// equipment.
bool LeagueSeasonOver::grantsKind(ItemType kind) const
{
    if (kind == ItemType::Experience || kind == kBadge || kind == ItemType::Box)
        return true;
    const bool isScroll = toInt(kind) >= kFirstScroll && toInt(kind) <= kLastScroll;
    // The parameter hides the member function of the same name, so this-> is needed to reach the
    // league's own kind.
    if (this->kind() == LeagueKind::Rank)
        return isScroll;
    return isCurrencyOrScroll(kind) || kind == kMasterPoints;
}

// Claims one league: its button goes off first, the reward set is granted entry by entry, the
// claim is marked and flushed, and the popup gets what the grants collected in shown. The league
// must have a block in m_leagues, since at() throws for a missing key.
void LeagueSeasonOver::onButtonGetReward(LeagueType league)
{
    LeagueOverUi& ui = m_leagues.at(league);
    setRewardButton(ui, false);

    // A bracket without a reward, or a set that draws nothing, grants nothing; the claim still completes.
    const int setKey = oldSeason(league).reward_keys[m_brackets[league]];
    std::vector<ExpectedRewardItemInfo> listed;
    if (setKey > 0)
        tables().m_itemSetList->GetExpectedRandomItemInfo(setKey, listed);

    CUserManager& store = userStore();
    // Read before the grants, because a level-up is detected by comparing with this value
    // afterwards.
    const int levelBefore = store.character.level;
    ShownRewards shown;
    for (const ExpectedRewardItemInfo& item : listed)
        grantEntry(item, shown);
    store.reloadBadgePoints();
    postMessage("update_home_new_mark", OutgameMenuType::Ability);

    // Set before isSeasonComplete, which reads this mark; otherwise the last open league would
    // still count as unclaimed.
    entry(league).is_rewarded = true;
    store.stackDataToFlush(traitsOf(kind()).pathWord, toInt(league), "is_rewarded");
    m_allClaimed = isSeasonComplete();
    // The restart puts is_rewarded back to false, so it has to follow the completeness test. It
    // comes before the flush so that the claim and the restart go out together.
    if (m_allClaimed)
        restartEntries();
    store.flushStackedDbEntry();

    // Three parallel lists in key order: the same position in each describes one reward.
    std::vector<int> indexes, amounts, ranks;
    for (const auto& [key, reward] : shown) {
        indexes.push_back(reward.itemIndex);
        amounts.push_back(reward.amount);
        ranks.push_back(toInt(reward.rank));
    }
    LayerManager::Show("LayerItemGetPopup",
                       {{"item_indexes", indexes}, {"item_amounts", amounts}, {"item_ranks", ranks}});
    SetTouchBlockerVisible(true, "get_reward");
    m_leveledUp = store.character.level != levelBefore;
    updateAllAssetLayers();
}

// Grants one listed entry by the kind of its item. An index without a record is treated as
// ItemType::None. The chest and master point branches can dereference item, because those kinds
// can only have come from a record.
void LeagueSeasonOver::grantEntry(const ExpectedRewardItemInfo& entry, ShownRewards& shown)
{
    const auto item = tables().m_itemList->getData(entry.itemIndex);
    const ItemType type = item ? item->itemKind : ItemType::None;
    if (!grantsKind(type)) {
        engine::assertionFailed("a season reward of a kind this league does not give: " +
                                std::to_string(entry.itemIndex));
        return;
    }

    if (type == ItemType::Experience) {
        grantExperience(entry.maxAmount);
        addShown(shown, entry.itemIndex, entry.itemIndex, entry.minAmount, ItemRank::None);
    } else if (type == ItemType::Box) {
        grantChest(*item, shown);
    } else if (type == kMasterPoints) {
        grantMasterPoints(*item, entry.minAmount, shown);
    } else {
        UserManagerHelper::saveStackableItemData(entry.itemIndex, entry.minAmount);
        addShown(shown, entry.itemIndex, entry.itemIndex, entry.minAmount, ItemRank::None);
    }
}

// Experience at the top level still counts, though it raises nothing.
void LeagueSeasonOver::grantExperience(int amount)
{
    CharacterDb& character = userStore().character;
    if (character.level >= PreparedBigInteger::kMaxCharacterLevel) {
        character.exp += static_cast<float>(amount);
        userStore().stackDataToFlush("character", "exp");
        return;
    }
    bool leveledUp = false;
    // The flag is dropped here, since onButtonGetReward compares levels over all the grants
    // instead.
    UserInfoManager::getQuestManager()->grantExperience(amount, leveledUp, m_levelUpGems);
}

void LeagueSeasonOver::grantChest(const DataItem& chest, ShownRewards& shown)
{
    std::vector<RewardItemInfo> drawn;
    tables().m_itemSetList->GetRandomItemInfo(chest.itemSetKey, drawn, true);
    // The position n goes into the shown key, so the same item drawn twice stays two entries.
    for (int n = 0; n < std::ssize(drawn); ++n) {
        const RewardItemInfo& reward = drawn[n];
        const auto record = tables().m_itemList->getData(reward.itemIndex);
        if (record && record->isStackable) {
            UserManagerHelper::saveStackableItemData(reward.itemIndex, reward.amount);
        } else if (UserManagerHelper::saveEquipmentItemData(reward.itemIndex, reward.rank)) {
            gameStatus().equipmentInventoryReloadNeeded = true;
        } else {
            continue;
        }
        // For item 40 as the second draw (n = 1) the key is 40 * 65536 + 2 = 2621442.
        addShown(shown, reward.itemIndex * kChestSortStep + n + 1, reward.itemIndex, reward.amount, reward.rank);
    }
}

// Turns points into equipment in two stages: the points' item set draws one master chest, whose
// rarity becomes the rank of every piece, and the amount decides how many pieces come out and at
// which inner level.
void LeagueSeasonOver::grantMasterPoints(const DataItem& points, int amount, ShownRewards& shown)
{
    std::vector<RewardItemInfo> drawn;
    tables().m_itemSetList->GetRandomItemInfo(points.itemSetKey, drawn, true);
    // A failed check does not leave the method by itself, so the empty draw is tested again before
    // front() is called.
    engine::verify(drawn.size() == 1);
    if (drawn.empty())
        return;
    const ItemIndex chest = drawn.front().itemIndex;
    engine::verify(ItemId::isMasterChest(chest));
    const auto chestRecord = tables().m_itemList->getData(chest);
    if (!engine::verify(chestRecord && chestRecord->itemKind == ItemType::MasterChest))
        return;
    const auto rank = static_cast<ItemRank>(chestRecord->rarity);

    int innerLevel = 0;
    const int count = UserInfoManager::getItemManager()->getMasterEquipmentCountFromChest(amount, &innerLevel);
    auto& slots = userStore().item2;
    DataItemList& items = *tables().m_itemList;
    for (int i = 0; i < count; ++i) {
        // Looks for the first slot not in use, afresh for each piece. When none is left the loop
        // ends: pieces already dropped stay granted and shown, and the rest of the count is not
        // given.
        const auto slot = std::ranges::find(slots, false, &ItemDb::valid);
        if (slot == slots.end()) {
            debugLog(DebugLogType::Warning, SubDebugLogType::COMMON, "MASTER ITEM CAPACITY FULL");
            return;
        }
        items.dropMasterEquipment(&*slot, items.getRandomMasterEquipment(), rank, innerLevel);
        gameStatus().masterInventoryReloadNeeded = true;
        // The index is read from the slot after the drop. Keying by it adds up equal pieces, so
        // two of the same show as amount 2.
        addShown(shown, slot->data_index, slot->data_index, 1, rank);
    }
}

// A league with a score below 1 has nothing to claim and does not hold up the season. Scores of
// 1200 (claimed), 0 and 300 (unclaimed) give false until the third is claimed.
bool LeagueSeasonOver::isSeasonComplete() const
{
    return std::ranges::all_of(userStore().leagueEntries(kind()),
                               [](const auto& league) { return league.second.score < 1 || league.second.is_rewarded; });
}

// Every league entry moves to the current season with nothing in it, and the league's rankings are emptied.
void LeagueSeasonOver::restartEntries()
{
    CUserManager& store = userStore();
    const char* section = traitsOf(kind()).pathWord;
    const int season = currentSeason().season_no;
    for (auto& [league, played] : store.leagueEntries(kind())) {
        const int id = toInt(league);
        // The season number is staged for every entry, whereas the fields below are staged only if
        // they held something.
        played.season_no = season;
        store.stackDataToFlush(section, id, "season_no");
        // The exchange clears the field and returns its old value in one step: a score of 850
        // becomes 0 and is staged, a score of 0 stays and is not.
        if (std::exchange(played.score, 0) > 0)
            store.stackDataToFlush(section, id, "score");
        if (std::exchange(played.is_rewarded, false))
            store.stackDataToFlush(section, id, "is_rewarded");
        if (std::exchange(played.max_difficulty, 0) > 0)
            store.stackDataToFlush(section, id, "max_difficulty");
        played.rank = 0;

        // The league's number is used below to compute a ranking type, so one outside the range
        // skips the rankings. Its entry has been reset by then.
        if (!engine::verify(league >= LeagueType::First && league <= LeagueType::Third))
            continue;
        const auto type = static_cast<RankingType>(toInt(traitsOf(kind()).firstRanking) + id);
        RankingDb& ranking = store.ranking[type];
        if (std::exchange(ranking.score, 0) > 0)
            store.stackDataToFlush("ranking", toInt(type), "score");
        if (!std::exchange(ranking.data, std::string()).empty())
            store.stackDataToFlush("ranking", toInt(type), "data");
        if (const auto info = UserInfoManager::getRankingManager()->getRankingInfo(type))
            info->bestQueryTime = 0;
    }
}
