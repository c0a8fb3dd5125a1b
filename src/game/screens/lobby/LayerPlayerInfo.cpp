/*
 * Shows one line of a best list as a player's profile. SetupKanvoScene binds the widgets and has
 * to run before SetData, which finds the entry by ranking type and rank and fills them. Where
 * there is no entry, or the entry has no game record, a blank record stands in, so the functions
 * that show the game take a reference and need no null check. Equipment and attributes appear only
 * if the record has equipment; otherwise the loading-fail node takes their place.
 */
#include "game/screens/lobby/LayerPlayerInfo.h"

#include "game/data/DataItem.h"
#include "game/data/DataRanking.h"
#include "game/data/UiUtil.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/NicknameText.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerPlayerInfo);

namespace {

constexpr int kAttributeCount =
    toInt(enOptionType::BattleAttributeLast) - toInt(enOptionType::BattleAttributeFirst) + 1;
// Ranks 0 to 3 use an item's plain icon and ranks 4 to 7 its epic one.
constexpr int kFirstEpicRank = 4;
constexpr int kLastRank = 7;

// The numbered nodes that the scene file has; a missing one is reported.
std::vector<std::pair<int, engine::Node*>> findNumbered(const engine::Node* parent, const char* pattern, int count)
{
    // Each node keeps its number, so a gap does not shift the rest: without number 2 the result
    // runs 0, 1, 3.
    std::vector<std::pair<int, engine::Node*>> nodes;
    for (int number = 0; number < count; ++number) {
        if (engine::Node* node = parent->findChild(formatText(pattern, number)); engine::verify(node != nullptr))
            nodes.emplace_back(number, node);
    }
    return nodes;
}

// Joins a translated caption and a value, as in "Score : 1,200".
std::string captioned(const char* captionKey, const std::string& value)
{
    return formatText("%s : %s", uiText(captionKey), value);
}

// Passes over a null widget, so callers can fill a text that the scene file may lack.
void show(engine::ui::Text* text, const std::string& words)
{
    if (text)
        text->setText(words);
}

void show(engine::ui::ImageView* image, const std::string& path)
{
    if (image)
        image->setPicture(path);
}

} // namespace

void LayerPlayerInfo::SetupKanvoScene()
{
    bindCloseButtons();
    // Only master accounts see the user id, but its text is bound and filled for everyone.
    setShown("uid_bg", userStore().isMasterAccount());
    uidText = requireChild<engine::ui::Text>(find("uid_bg"), "text_uid");
    onButton("btn_copy_uid", [this] { onButtonCopyUid(); });

    levelText = find<engine::ui::Text>("text_level");
    nicknameText = find<engine::ui::Text>("text_nickname");
    const engine::Node* info = find("node_info");
    scoreText = requireChild<engine::ui::Text>(info, "text_score");
    infiniteKillText = requireChild<engine::ui::Text>(info, "text_infinite_kill_count");
    killCountText = requireChild<engine::ui::Text>(info, "text_kill_count");
    reachedPhaseText = requireChild<engine::ui::Text>(info, "text_reached_phase");
    eliteKillText = requireChild<engine::ui::Text>(info, "text_elite_kill_count");
    missionCountText = requireChild<engine::ui::Text>(info, "text_mission_count");

    equipmentsNode = find("node_equipments");
    for (const auto& [position, node] : findNumbered(equipmentsNode, "item_%d", kEquipmentPositionCount)) {
        // The reference is used only within this turn of the loop, as the next emplace_back can
        // move the entries.
        const EquipmentUi& slot = equipmentUis.emplace_back(EquipmentUi{
            .position = position,
            .emptySlotImage = requireChild(node, "empty_slot"),
            .rankBg = requireChild<engine::ui::ImageView>(node, "rank_bg"),
            .imgItemIcon = requireChild<engine::ui::ImageView>(node, "img_item_icon"),
            .levelText = requireChild<engine::ui::Text>(node, "text_lv"),
        });
        // This picture depends on the position alone, so it is set once here and SetData only
        // shows or hides it.
        setChildImage(node, "empty_slot", UiUtil::getEmptyItemSlotBgPath(slot.position));
    }
    attributesNode = find("node_attributes");
    for (const auto& [number, node] : findNumbered(attributesNode, "attribute_%d", kAttributeCount)) {
        // The option follows the node's number and not the entry's place in the vector, so a
        // missing node does not shift the attributes after it.
        attributeUis.push_back({
            .optionId = enOptionType::BattleAttributeFirst + number,
            .iconImage = requireChild<engine::ui::ImageView>(node, "img_icon"),
            .levelText = requireChild<engine::ui::Text>(node, "text_lv"),
        });
    }
    loadingFailNode = find("node_loading_fail");
}

void LayerPlayerInfo::onButtonCopyUid() const
{
    copyText("text_uid", "copy_uid_result");
}

void LayerPlayerInfo::SetData(const ScreenData* data)
{
    // Absent data read as RankingType::None and rank 0, and rank 0 fails the check below.
    const auto info =
        UserInfoManager::getRankingManager()->getRankingInfo(readData(data, "ranking_type", RankingType::None));
    const int rank = readData(data, "rank", 0);
    // Ranks count from 1. In a list of 50, rank 1 reads index 0 and rank 50 reads index 49, while
    // 0 and 51 are reported and show the blank record. info is tested first because the other
    // conditions read through it.
    const bool listed = engine::verify(info && rank >= 1 && rank <= std::ssize(info->bestList));

    // A PvP entry has a name and a score, but no game behind it.
    const BestScoreRankingInfo blank;
    // std::as_const makes both arms const, so blank can be bound as the base type without a copy.
    // The references below stay valid because info and blank live until the function ends.
    const BestRankingInfoBase& entry = listed ? std::as_const(*info->bestList[rank - 1]) : blank;
    // The cast gives null for an entry of another type. Name and score still come from entry, and
    // only the game's details come from blank.
    const auto* recorded = dynamic_cast<const BestScoreRankingInfo*>(&entry);
    const BestScoreRankingInfo& game = recorded ? *recorded : blank;

    show(uidText, entry.userId);
    show(nicknameText, shownNickname(entry.nick));
    show(scoreText, captioned("RANKING_SCORE", withCommas(entry.score)));
    showGameRecord(game);
    // listed guards the access to info, which can be null here.
    if (infiniteKillText)
        infiniteKillText->setVisible(listed && info->rankingData->_rankingGroup == RankingGroup::EventGame);

    // One flag drives all three nodes, so either both panels show or the failure note does. They
    // are set on every call because an earlier player may have left them the other way round.
    equipmentsNode->setVisible(game.hasEquipment);
    attributesNode->setVisible(game.hasEquipment);
    loadingFailNode->setVisible(!game.hasEquipment);
    if (game.hasEquipment) {
        showEquipment(game);
        showAttributes(game);
    }
}

// Runs for the blank record too, so its default values replace the figures of a player shown
// before.
void LayerPlayerInfo::showGameRecord(const BestScoreRankingInfo& game) const
{
    using std::to_string;
    show(levelText, to_string(game.level));
    show(killCountText, captioned("TOTAL_KILL_COUNT", withCommas(game.totalKillCount)));
    show(reachedPhaseText, captioned("REACHED_WAVE", to_string(game.reachedWave)));
    show(eliteKillText, captioned("ELITE_KILL_COUNT", to_string(game.eliteKillCount)));
    show(missionCountText, captioned("MISSION_CLEAR_COUNT", to_string(game.missionClearCount)));
    show(infiniteKillText, captioned("INFINITE_WAVE_KILL_COUNT", to_string(game.infiniteWaveKillCount)));
}

void LayerPlayerInfo::showEquipment(const BestScoreRankingInfo& game) const
{
    // A missing slot is reported, but the loop still fills those that were bound.
    engine::verify(equipmentUis.size() == kEquipmentPositionCount);
    for (const EquipmentUi& slot : equipmentUis) {
        // Equipment is looked up by the slot's own position, which can differ from its index in
        // equipmentUis when a slot is missing.
        const ItemDb& item = game.equipments[slot.position];
        // A null item_data is what marks an empty slot; the code below the continue relies on it
        // being set.
        if (slot.emptySlotImage)
            slot.emptySlotImage->setVisible(!item.item_data);
        if (slot.rankBg)
            slot.rankBg->setVisible(item.item_data != nullptr);
        if (!item.item_data)
            continue;

        show(slot.levelText, formatText("Lv.%d", item.level));
        // The rank comes from another player's client.
        if (const int rank = toInt(item.rank); rank >= 0 && rank <= kLastRank) {
            // A rank outside 0 to 7 never reaches the path lookup.
            show(slot.rankBg, UiUtil::getItemRankBgPath(item.rank));
            show(slot.imgItemIcon, rank < kFirstEpicRank ? item.item_data->itemIcon : item.item_data->epicItemIcon);
        }
    }
}

void LayerPlayerInfo::showAttributes(const BestScoreRankingInfo& game) const
{
    const ItemOptionMap& levels = game.attributeLevels.options;
    for (const AttributeUi& attribute : attributeUis) {
        show(attribute.iconImage, UiUtil::getAttributeButtonIconPath(attribute.optionId));
        // An attribute absent from the record counts as level 0. The test comes first because at()
        // needs the key to be there.
        show(attribute.levelText,
             formatText("Lv.%d", levels.contains(attribute.optionId) ? levels.at(attribute.optionId).level : 0));
    }
}
