/*
 * Fills a list with the rewards that each bracket of one league earns in one season, and opens a
 * tooltip for a tapped reward. SetupKanvoScene collects the widgets of the rows in m_ranks and
 * must run first, because SetData passes over a bracket that has no entry there. SetData picks the
 * league and its reward table, opens up each bracket's item set, and leaves item and count in the
 * slots. The tap handler later reads those slots again, and initUi draws the title from the league
 * that SetData stored.
 */
#include "game/screens/league/LeagueRewardInfo.h"

#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/league/LayerLeagueInfiniteRewardInfo.h"
#include "game/screens/league/LayerLeagueRankRewardInfo.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

// LeagueScreenTraits names these classes as strings in rewardInfoClass, and LayerManager::Show
// opens the popup by that string. A renamed class needs its traits changed with it.
REGISTER_SCREEN(LayerLeagueRankRewardInfo);
REGISTER_SCREEN(LayerLeagueInfiniteRewardInfo);

namespace {

// The slot numbers are also the endings of the scene's widget names: slot 1 is "btn_reward_1"
// inside "scale_node_1".
constexpr int kChestSlot = 0;
constexpr int kCurrencySlot = 1;
constexpr int kExperienceSlot = 2;
constexpr auto kMasterPoints = static_cast<ItemType>(350);
constexpr float kTooltipOffset = 30;
constexpr float kPressedScale = 0.72f;
constexpr float kRestingScale = 0.8f;

ResourceManager& tables()
{
    return *ResourceManager::getInstance();
}

} // namespace

void LeagueRewardInfo::SetupKanvoScene()
{
    bindCloseButtons();
    const engine::Node* frame = find("bg");
    auto* icon = requireChild(frame, "league_icon");
    // The icon hangs by the middle of its right edge, so a picture of another width grows to the
    // left, away from the name beside it.
    icon->setAnchor({1, 0.5f});
    RegisterTwoNodesForArrangement("league_title", icon, requireChild(frame, "text_league_name"), true);
    if (kind() == LeagueKind::Infinite) {
        onClick(requireChild(frame, "btn_reward_info"), [this] {
            playButtonSound();
            onButtonRewardInfo();
        });
    }

    bindBracketRows("listview");
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        const engine::Node* row = bracketRow(bracket);
        // The index operator creates the bracket's entry here, which is what lets SetData find it
        // and showReward use at().
        RankUi& ui = m_ranks[bracket];
        for (int slot = 0; slot < kSlotCount; ++slot) {
            ui.buttons[slot] = requireChild<engine::ui::Widget>(row, formatText("btn_reward_%d", slot));
            engine::Node* scaled = requireChild(row, formatText("scale_node_%d", slot));
            if (!ui.buttons[slot] || !scaled)
                continue;
            onClick(ui.buttons[slot], [this, bracket, slot] {
                playButtonSound();
                onButtonRewardIcon(bracket, slot);
            });
            ui.buttons[slot]->setOnTouch([scaled](engine::ui::Widget*, engine::ui::TouchPhase phase) {
                // A moving finger changes nothing, so the reward stays small while it is held. A
                // phase other than Began and Moved brings it back to the resting scale.
                if (phase == engine::ui::TouchPhase::Began)
                    scaled->setScale(kPressedScale);
                else if (phase != engine::ui::TouchPhase::Moved)
                    scaled->setScale(kRestingScale);
            });
        }
    }
}

// Both ends of the scroll range count, so 500 and 505 take the currency slot in either league
// kind. Gold and gems take it in the infinite league alone; in a rank league they pass this test
// by.
int LeagueRewardInfo::slotOfKind(ItemType kind) const
{
    const int number = toInt(kind);
    const bool isScroll = number >= 500 && number <= 505;
    const bool isCurrency = number == ItemId::Gold || number == ItemId::Gem;
    const bool infinite = this->kind() == LeagueKind::Infinite;
    if (kind == ItemType::Box || (infinite && kind == kMasterPoints))
        return kChestSlot;
    if (isScroll || (infinite && isCurrency))
        return kCurrencySlot;
    if (kind == ItemType::Experience)
        return kExperienceSlot;
    return -1;
}

// A popup that is shown again keeps nothing of the league or season it showed before.
void LeagueRewardInfo::clearSlots()
{
    for (auto& [bracket, ui] : m_ranks) {
        ui.items.fill(ItemId::None);
        ui.counts.fill(0);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (ui.buttons[slot])
                ui.buttons[slot]->setVisible(false);
        }
    }
}

const std::map<RankType, int>& LeagueRewardInfo::rewardTable(int seasonNo) const
{
    ServerDb& server = *userStore().getServerDb();
    // The current season is tested first because the room loads the old season record under the
    // current number too. When both numbers match, the spec's table wins.
    if (seasonNo == currentSeason().season_no)
        return spec(m_league).reward_keys;
    if (seasonNo == server.oldSeasonNo(kind()))
        return oldSeason(m_league).reward_keys;
    engine::assertionFailed("no reward table of season " + std::to_string(seasonNo));
    // A season that is neither of the two, such as the 0 read when no "season_no" was passed,
    // falls back to the current table, since a reference must be returned.
    return spec(m_league).reward_keys;
}

void LeagueRewardInfo::SetData(const ScreenData* data)
{
    m_league = static_cast<LeagueType>(readData(data, "league_type", 0));
    clearSlots();
    for (const auto& [bracket, setKey] : rewardTable(readData(data, "season_no", 0))) {
        // A bracket in the table without a row in the list is dropped here, before at() in
        // showReward would throw on it.
        if (!m_ranks.contains(bracket))
            continue;
        std::vector<ExpectedRewardItemInfo> listed;
        tables().m_itemSetList->GetExpectedRandomItemInfo(setKey, listed);
        for (const ExpectedRewardItemInfo& reward : listed) {
            const auto item = tables().m_itemList->getData(reward.itemIndex);
            // An item that the item list does not know gets -1 like an unwanted kind. That also
            // protects the unchecked lookup of its icon in showReward.
            const int slot = item ? slotOfKind(item->itemKind) : -1;
            // The count shown is the least amount the set gives. If two rewards of a bracket map
            // to the same slot, the later one replaces the earlier.
            if (slot >= 0)
                showReward(bracket, slot, reward.itemIndex, reward.minAmount, item->itemKind == kMasterPoints);
        }
    }
}

void LeagueRewardInfo::showReward(RankType bracket, int slot, ItemIndex item, int count, bool isPoints)
{
    RankUi& ui = m_ranks.at(bracket);
    ui.items[slot] = item;
    ui.counts[slot] = count;
    engine::ui::Widget* button = ui.buttons[slot];
    if (!button)
        return;
    button->setVisible(true);
    setChildImage(button, "img_item_icon", tables().m_itemList->getData(item)->itemIcon.str());
    // A count of 12 reads "12 pts" for points and "x12" for other items.
    setChildText(button, "text_count", isPoints ? formatText("%d pts", count) : formatText("x%d", count));
}

void LeagueRewardInfo::initUi()
{
    setImage("league_icon", leagueIconPath(m_league));
    setText("text_league_name", leagueName(m_league));
    // Centring comes last because it depends on the widths of the new picture and name.
    ArrangeTwoNodesToCenter("league_title");
}

void LeagueRewardInfo::onButtonRewardIcon(RankType bracket, int slot)
{
    const RankUi& ui = m_ranks.at(bracket);
    const auto item = tables().m_itemList->getData(ui.items[slot]);
    if (!item)
        return;
    const int count = ui.counts[slot];

    std::vector<int> indexes, lowest, highest, ranks;
    // An item with a set key is a container, so the tooltip lists its contents with their ranges.
    // Another item is listed alone, with its own count as both ends of the range.
    if (item->itemSetKey != 0) {
        std::vector<ExpectedRewardItemInfo> listed;
        tables().m_itemSetList->GetExpectedRandomItemInfo(item->itemSetKey, listed);
        for (const ExpectedRewardItemInfo& content : listed) {
            int low = content.minAmount;
            int high = content.maxAmount;
            // For master chests in the infinite league the range from the table gives way to one
            // number worked out from how many chests the slot holds.
            if (kind() == LeagueKind::Infinite && ItemId::isMasterChest(content.itemIndex))
                low = high = UserInfoManager::getItemManager()->getMasterEquipmentCountFromChest(count);
            indexes.push_back(content.itemIndex);
            lowest.push_back(low);
            highest.push_back(high);
            ranks.push_back(toInt(content.rank));
        }
    } else {
        indexes = {ui.items[slot]};
        lowest = highest = {count};
        ranks = {toInt(ItemRank::None)};
    }

    // The offset moves the tooltip by 30 on each axis: a button at (400, 300) opens it at (370,
    // 330).
    const engine::Vec2 at = UiUtil::convertWorldSpace(ui.buttons[slot]) + engine::Vec2{-kTooltipOffset, kTooltipOffset};
    // The four lists run in parallel: entry n of each describes the same item, so they must grow
    // together.
    LayerManager::Show("LayerGachaItemTooltip", {{"pos_x", at.x},
                                                 {"pos_y", at.y},
                                                 {"item_indexes", indexes},
                                                 {"min_item_counts", lowest},
                                                 {"max_item_counts", highest},
                                                 {"item_ranks", ranks}});
}

void LeagueRewardInfo::onButtonRewardInfo()
{
    LayerManager::ShowPopup("league_infinite_reward_info");
}
