#include "game/screens/lobby/LayerPlayerInfo.h"

#include "game/data/DataItem.h"
#include "game/data/DataRanking.h"
#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/base/Diagnostics.h"

REGISTER_SCREEN(LayerPlayerInfo);

namespace {

constexpr int kAttributeCount =
    toInt(enOptionType::BattleAttributeLast) - toInt(enOptionType::BattleAttributeFirst) + 1;
constexpr int kFirstEpicRank = 4;
constexpr int kLastRank = 7;

std::map<int, engine::Node*> findNumbered(const engine::Node* parent, const char* pattern, int count)
{
    std::map<int, engine::Node*> nodes;
    for (int number = 0; number < count; ++number) {
        if (engine::Node* node = parent->findChild(formatText(pattern, number)); engine::verify(node != nullptr))
            nodes[number] = node;
    }
    return nodes;
}

std::string captioned(const char* captionKey, const std::string& value)
{
    return formatText("%s : %s", uiText(captionKey), value);
}

} // namespace

void LayerPlayerInfo::SetupKanvoScene()
{
    bindCloseButtons();
    setShown("uid_bg", userStore().isMasterAccount());
    onButton("btn_copy_uid", [this] { copyText("text_uid", "copy_uid_result"); });

    m_equipmentUis = findNumbered(find("node_equipments"), "item_%d", kEquipmentPositionCount);
    for (const auto& [position, node] : m_equipmentUis)
        setChildImage(node, "empty_slot", UiUtil::getEmptyItemSlotBgPath(static_cast<EquipmentIndex>(position)));
    m_attributeUis = findNumbered(find("node_attributes"), "attribute_%d", kAttributeCount);
}

void LayerPlayerInfo::SetData(const ScreenData* data)
{
    const auto info =
        UserInfoManager::getRankingManager()->getRankingInfo(readData(data, "ranking_type", RankingType::None));
    const int rank = readData(data, "rank", 0);
    const bool listed = engine::verify(info && rank >= 1 && rank <= std::ssize(info->bestList));

    // A PvP entry has a name and a score, but no game behind it.
    const BestScoreRankingInfo blank;
    const BestRankingInfoBase& entry = listed ? std::as_const(*info->bestList[rank - 1]) : blank;
    const auto* recorded = dynamic_cast<const BestScoreRankingInfo*>(&entry);
    const BestScoreRankingInfo& game = recorded ? *recorded : blank;

    setText("text_uid", entry.userId);
    setText("text_nickname", entry.nick);
    setText("text_score", captioned("RANKING_SCORE", withCommas(entry.score)));
    showGameRecord(game);
    setShown("text_infinite_kill_count", listed && info->rankingData->_rankingGroup == RankingGroup::EventGame);

    setShown("node_equipments", game.hasEquipment);
    setShown("node_attributes", game.hasEquipment);
    setShown("node_loading_fail", !game.hasEquipment);
    if (game.hasEquipment) {
        showEquipment(game);
        showAttributes(game);
    }
}

void LayerPlayerInfo::showGameRecord(const BestScoreRankingInfo& game) const
{
    using std::to_string;
    setText("text_level", to_string(game.level));
    setText("text_kill_count", captioned("TOTAL_KILL_COUNT", withCommas(game.totalKillCount)));
    setText("text_reached_phase", captioned("REACHED_WAVE", to_string(game.reachedWave)));
    setText("text_elite_kill_count", captioned("ELITE_KILL_COUNT", to_string(game.eliteKillCount)));
    setText("text_mission_count", captioned("MISSION_CLEAR_COUNT", to_string(game.missionClearCount)));
    setText("text_infinite_kill_count", captioned("INFINITE_WAVE_KILL_COUNT", to_string(game.infiniteWaveKillCount)));
}

void LayerPlayerInfo::showEquipment(const BestScoreRankingInfo& game) const
{
    for (const auto& [position, node] : m_equipmentUis) {
        const ItemDb& item = game.equipment[position];
        setChildVisible(node, "empty_slot", !item.item_data);
        setChildVisible(node, "rank_bg", item.item_data != nullptr);
        if (!item.item_data)
            continue;

        setChildText(node, "text_lv", formatText("Lv.%d", item.level));
        // The rank comes from another player's client.
        if (const int rank = toInt(item.rank); rank >= 0 && rank <= kLastRank) {
            setChildImage(node, "rank_bg", UiUtil::getItemRankBgPath(item.rank));
            setChildImage(node, "img_item_icon",
                          rank < kFirstEpicRank ? item.item_data->itemIcon : item.item_data->epicItemIcon);
        }
    }
}

void LayerPlayerInfo::showAttributes(const BestScoreRankingInfo& game) const
{
    for (const auto& [number, node] : m_attributeUis) {
        const enOptionType id = enOptionType::BattleAttributeFirst + number;
        const ItemOptionMap& levels = game.abilities.options;
        setChildImage(node, "img_icon", UiUtil::getAttributeButtonIconPath(id));
        setChildText(node, "text_lv", formatText("Lv.%d", levels.contains(id) ? levels.at(id).level : 0));
    }
}
