/*
 * Drives the dungeon result popup from its opening animation to the message that leads onward.
 * OnEnter fills the texts and booty rows from the game rule that CEnv holds at that moment, then
 * plays "show" behind a touch blocker. A button press records the destination and starts "close";
 * OnAniEnded then hides the popup and sends the message. Booty rows outlive a showing and are
 * reused by the next one, so each fill begins by marking them all as free.
 */
#include "game/reserve/LayerDungeonResult.h"

#include "game/battle/rules/DungeonState.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerDungeonResult);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";
constexpr int kSecondsPerMinute = 60;

// A missing child gives null instead of a wrapper, which is why m_currentTime is tested before a
// string is set on it.
std::shared_ptr<UiTextMultiColor> multiColor(const engine::Node* parent, std::string_view name)
{
    auto* text = requireChild<engine::ui::Text>(parent, name);
    return text ? UiTextMultiColor::create(text) : nullptr;
}

} // namespace

void LayerDungeonResult::SetupKanvoScene()
{
    m_title = requireChild<engine::ui::Text>(find("node_only_one_tab"), "text_title");

    const engine::Node* current = find("node_current_record");
    m_dungeonName = requireChild<engine::ui::Text>(current, "text_dungeon_name");
    m_currentLevel = multiColor(current, "text_dungeon_level");
    m_currentTime = multiColor(current, "text_time");
    m_newRecordFx = requireChild(current, "node_new_record_fx");
    m_newRecordTimeline = GetActionTimelineByNode(requireChild(m_newRecordFx, "csb_new_record"));

    const engine::Node* best = find("node_best_record");
    m_bestLevel = multiColor(best, "text_dungeon_level");
    m_bestTime = multiColor(best, "text_time");

    m_bootyList = requireChild<engine::ui::ListView>(find("node_booty"), "list_booty");
    // The list's first item is the pattern for every row. It has to be cloned before
    // removeAllItems takes it out along with the rest.
    if (m_bootyList && m_bootyList->getItem(0)) {
        m_bootyList->setScrollBarWidth(0);
        engine::ui::Widget* model = m_bootyList->getItem(0)->clone();
        m_bootyList->removeAllItems();
        m_bootyList->setItemModel(model);
    }

    bindClick("btn_normal_mode", "normal_mode");
    bindClick("btn_dungeon_list", "dungeon_list");
    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerDungeonResult::OnEnter()
{
    // onButtonClose raises the blocker under "close" and OnAniEnded does not lower it, so a popup
    // shown again has to do so here.
    SetTouchBlockerVisible(false, kClose);
    if (m_newRecordFx)
        m_newRecordFx->setVisible(false);
    initUiAndUpdateBestRecord();
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

// Reads the outcome, time and booties from the current rule, so it has to run while the finished
// game's rule is still in place.
void LayerDungeonResult::initUiAndUpdateBestRecord()
{
    const auto order = UserInfoManager::getInGameInfo();
    const std::shared_ptr<GameRuleBase>& rule = CEnv::getInstance()->getGameRule();
    [[maybe_unused]] DungeonDb& record = userStore().getUserDb()->dungeon[order->gameMode];

    // Between games there is no rule: the popup reads as a defeat with nothing gathered.
    if (rule && rule->getDungeonState() == DungeonState::CLEAR) {
        m_title->setText(uiText("DUNGEON_CLEAR_TITLE"));
        const auto [minutes, seconds] = minutesAndSeconds(rule->getElapsedTime());
        if (m_currentTime)
            m_currentTime->SetString(uiText("CLEAR_TIME_FMT", minutes, seconds));
    } else {
        m_title->setText(uiText("DUNGEON_DEFEAT_TITLE"));
        if (m_currentTime)
            m_currentTime->SetString(uiText("RECOMMEND_RETRY"));
    }
    m_newRecord = false;

    // Rows are claimed in order, one for each kind of booty. With two rows from an earlier showing
    // and three kinds now, rows 0 and 1 are reused and a third is pushed; with one kind, row 1
    // stays free and is squeezed away below.
    for (const auto& row : m_bootyRows)
        row->inUse = false;
    if (rule) {
        std::size_t i = 0;
        for ([[maybe_unused]] const auto& [item, amount] : rule->getStackableBooties()) {
            if (i < m_bootyRows.size())
                m_bootyRows[i]->inUse = true;
            else if (const auto row = addBootyListItem())
                row->inUse = true;
            ++i;
        }
    }
    // Unused rows get zero width instead of being removed, so they can serve again. The layout
    // call comes after the scales are set.
    for (const auto& row : m_bootyRows)
        row->row->setScaleX(row->inUse ? 1 : 0);
    if (m_bootyList)
        m_bootyList->layOutItems();

    // Runs for a clear, a defeat and the case without a rule alike.
    userStore().flushStackedDbEntry();
}

// 125.9 is cut to 125 and gives 2 minutes 5 seconds. Minutes do not roll over into hours: 3700
// gives 61 and 40.
std::pair<int, int> LayerDungeonResult::minutesAndSeconds(float elapsed)
{
    const auto seconds = static_cast<int>(elapsed);
    return {seconds / kSecondsPerMinute, seconds % kSecondsPerMinute};
}

// Appends to the list and to m_bootyRows together, so both keep the same order. Returns null when
// the scene gave no row model, and the caller then goes on without a row.
std::shared_ptr<LayerDungeonResult::BootyListItem> LayerDungeonResult::addBootyListItem()
{
    if (!m_bootyList || !m_bootyList->getItemModel())
        return nullptr;
    auto row = std::make_shared<BootyListItem>();
    row->row = m_bootyList->pushModelItem();
    row->rankBackground = requireChild(row->row, "item_rank_bg");
    row->icon = requireChild(row->row, "item_icon");
    row->star = requireChild(row->row, "img_star");
    row->count = requireChild<engine::ui::Text>(row->row, "text_count");
    row->decomposed = requireChild(row->row, "img_decomposed");
    m_bootyRows.push_back(row);
    return row;
}

bool LayerDungeonResult::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name != "normal_mode" && name != "dungeon_list")
        return false;
    playButtonSound();
    // The choice is stored because the message goes out only in closePopup, after the animation
    // has ended.
    m_toDungeonList = name == "dungeon_list";
    onButtonClose();
    return true;
}

void LayerDungeonResult::onButtonNormalMode()
{
    m_toDungeonList = false;
    onButtonClose();
}

void LayerDungeonResult::onButtonDungeonList()
{
    m_toDungeonList = true;
    onButtonClose();
}

void LayerDungeonResult::onButtonClose()
{
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerDungeonResult::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose) {
        closePopup();
    } else if (name == kShow) {
        SetTouchBlockerVisible(false, kShow);
        if (m_newRecordFx)
            m_newRecordFx->setVisible(m_newRecord);
        if (m_newRecord && m_newRecordTimeline)
            m_newRecordTimeline->play("play");
    }
}

void LayerDungeonResult::closePopup()
{
    // The popup is hidden first and the message follows. The flag is cleared once used, so a later
    // close without a choice goes to the normal mode.
    HidePopup(this, true);
    if (m_toDungeonList) {
        m_toDungeonList = false;
        SendSceneMessage("show_dungeon_lobby");
    } else {
        SendSceneMessage("open_normal_mode");
    }
}
