/*
 * Runs the lobby in which the player picks a dungeon type, a party and a level and pays tickets to
 * start. SetupKanvoScene binds the widgets, and OnEnter applies the remembered type, which also
 * resets the party. Any change of type or party recalculates the level rows from the levels of the
 * marked members and then highlights the selected row again. Starting only sets m_startRequested
 * and plays the closing animation; closePopup acts on the flag once that animation has ended.
 */
#include "game/reserve/LayerDungeonLobby.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/ItemIndex.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/reserve/InvenAssetUi.h"
#include "game/reserve/RelicSlot.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerDungeonLobby);

namespace {

constexpr const char* kShow = "show";
constexpr const char* kClose = "close";
// The party's average level counts in steps of this many levels.
constexpr int kLevelsPerStep = 20;

// Returns null when the scene lacks the text, so users of the result must check it.
std::shared_ptr<UiTextMultiColor> multiColor(const engine::Node* parent, std::string_view name)
{
    auto* text = requireChild<engine::ui::Text>(parent, name);
    return text ? UiTextMultiColor::create(text) : nullptr;
}

void show(engine::Node* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

} // namespace

void LayerDungeonLobby::SetupKanvoScene()
{
    bindClick("btn_close", kClose);

    m_typeList = requireChild<engine::ui::ListView>(find("dungeon_list"), "list_title");
    if (m_typeList) {
        m_typeList->setScrollBarWidth(0);
        // The rows that come with the scene file are only samples and are taken out.
        m_typeList->removeAllItems();
    }
    bindParty();
    bindLevels();

    const engine::Node* levelNode = find("dungeon_level_list");
    m_enemyLevelText = multiColor(levelNode, "text_enemy_level");
    m_levelDescText = multiColor(levelNode, "text_dungeon_level_desc");
    m_assets = InvenAssetUi::create(find("node_asset"));

    engine::Node* start = find("btn_start_dungeon");
    m_costText = requireChild<engine::ui::Text>(start, "text_cost");
    SetButtonClickCallback(start, "start_dungeon");

    const engine::Node* detail = find("detail_info");
    m_dungeonNameText = requireChild<engine::ui::Text>(detail, "text_dungeon_name");
    m_dungeonDescText = multiColor(detail, "text_dungeon_desc");
    bindRewards();

    SetAnimationEndCallFunc(kShow);
    SetAnimationEndCallFunc(kClose);
}

void LayerDungeonLobby::bindParty()
{
    const engine::Node* party = find("party_member");
    m_memberCountText = requireChild<engine::ui::Text>(party, "text_party_member_count");
    for (int index = 0; index < kMemberCount; ++index) {
        auto member = std::make_shared<PartyMemberUi>();
        member->index = index;
        member->button = requireChild<engine::ui::Widget>(party, formatText("btn_character_%d", index));
        member->checkIcon = requireChild(member->button, "check_icon");
        member->levelText = requireChild<engine::ui::Text>(member->button, "text_lv");
        member->stageLevelText = requireChild<engine::ui::Text>(member->button, "text_stage_lv");
        // The click carries the member's index, which OnBtnClick passes on to
        // onButtonSelectCharacter.
        if (member->button) {
            member->button->setEnabled(true);
            SetButtonClickCallback(member->button, "select_character", engine::Value(index));
        }
        show(member->checkIcon, false);
        // The entry is stored even if its button is missing, so a member's index stays equal to
        // its position in m_members. toggleCharacterCheck relies on that.
        m_members.push_back(std::move(member));
    }
}

void LayerDungeonLobby::bindLevels()
{
    m_levelList = requireChild<engine::ui::ListView>(find("dungeon_level_list"), "list_level");
    if (!m_levelList || !m_levelList->getItem(0))
        return engine::reportBroken(GetKanvoLayerName(), 0, "the level list lacks its row");
    m_levelList->setScrollBarWidth(0);
    // The sample row is cloned before the list is emptied, and each level row is then a clone of
    // that copy.
    const engine::Ref<engine::ui::Widget> model = m_levelList->getItem(0)->clone();
    m_levelList->removeAllItems();
    for (int index = 0; index < kLevelCount; ++index) {
        auto row = std::make_shared<DungeonLevelListItem>();
        row->index = index;
        row->row = model->clone();
        m_levelList->pushItem(row->row);
        row->button = requireChild<engine::ui::Widget>(row->row, "btn");
        row->rankText = requireChild<engine::ui::Text>(row->row, "text_rank");
        row->selectedImage = requireChild(row->row, "img_selected");
        SetButtonClickCallback(row->button, "select_level", engine::Value(index));
        show(row->selectedImage, false);
        m_levelRows.push_back(std::move(row));
    }
}

void LayerDungeonLobby::bindRewards()
{
    const engine::Node* rewards = find("reward_info_1");
    m_rewardTitleText = requireChild<engine::ui::Text>(rewards, "text_title");
    // Rewards count from 1 but their nodes from 0, so reward 1 uses "csb_relic_0" and
    // "text_chance_0". A missing relic node leaves that reward out of both maps.
    for (int reward = 1; reward <= kRelicCount; ++reward) {
        engine::Node* node = requireChild(rewards, formatText("csb_relic_%d", reward - 1));
        if (!node)
            continue;
        auto slot = RelicSlot::create(node);
        m_chanceTexts[reward] = requireChild<engine::ui::Text>(rewards, formatText("text_chance_%d", reward - 1));
        slot->setRandomRelic(reward, 0);
        m_relicSlots[reward] = std::move(slot);
    }
}

void LayerDungeonLobby::OnEnter()
{
    SetTouchBlockerVisible(false, kClose);
    // Selecting the current type again brings markers, party and levels into a consistent state
    // before the popup becomes visible. Members picked on an earlier visit are replaced by the
    // default party.
    onButtonDungeonType(m_selectedType);
    // The remembered index can lie beyond the entries of the list, so it is checked before the
    // jump.
    if (m_typeList && m_selectedType < m_typeList->getItemCount())
        m_typeList->jumpToItem(m_selectedType);
    if (m_assets)
        m_assets->updateAssets();
    SetTouchBlockerVisible(true, kShow);
    Play(kShow);
}

bool LayerDungeonLobby::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == kClose) {
        playButtonSound();
        onButtonClose();
    } else if (name == "dungeon_type") {
        playButtonSound();
        onButtonDungeonType(value.asInt());
    } else if (name == "select_level") {
        playButtonSound();
        onButtonSelectLevel(value.asInt());
    } else if (name == "select_character") {
        playButtonSound();
        onButtonSelectCharacter(value.asInt());
    } else if (name == "start_dungeon") {
        // Unlike the other clicks handled here, this one plays no button sound of its own.
        onButtonStartDungeon();
    } else {
        return false;
    }
    return true;
}

void LayerDungeonLobby::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == kClose)
        closePopup();
    else if (name == kShow)
        SetTouchBlockerVisible(false, kShow);
}

const LayerDungeonLobby::TitleListItem* LayerDungeonLobby::selectedType() const
{
    // Null stands for "no such type", whether the index is negative or past the end; callers test
    // for it.
    if (m_selectedType < 0 || m_selectedType >= std::ssize(m_types))
        return nullptr;
    return m_types[std::size_t(m_selectedType)].get();
}

void LayerDungeonLobby::onButtonDungeonType(int index)
{
    // The list may hold no entry at an index; only entries that exist are marked.
    if (const TitleListItem* previous = selectedType())
        show(previous->selectionMarker, false);
    // The old marker has to be hidden before this assignment, because selectedType looks up the
    // entry through m_selectedType.
    m_selectedType = index;
    const TitleListItem* selected = selectedType();
    if (selected)
        show(selected->selectionMarker, true);
    resetSelectedCharacters();
    // With no valid type selected, all of these nodes are hidden.
    for (const auto& [type, node] : m_typeNodes)
        show(node, selected && type == selected->dungeonType);
}

void LayerDungeonLobby::resetSelectedCharacters()
{
    m_selection.clear();
    for (const auto& member : m_members) {
        // The first m_partySize members form the default party. With a size of 2, members 0 and 1
        // are marked and m_selection becomes 0, 1, the front being the next to be replaced.
        member->marked = member->index < m_partySize;
        // A marked member's button is disabled, so it cannot be chosen a second time; toggling it
        // again would clear its mark while it is still in m_selection.
        if (member->button)
            member->button->setEnabled(!member->marked);
        show(member->checkIcon, member->marked);
        if (member->marked)
            m_selection.push_back(member->index);
    }
    reloadDungeonLevelList();
    onButtonSelectLevel(m_selectedLevel);
}

void LayerDungeonLobby::onButtonSelectCharacter(int index)
{
    // A new member takes the place of the one chosen longest ago; with nobody chosen there is nobody to replace.
    if (!m_selection.empty()) {
        // With 0 and 1 chosen, picking 3 drops 0 and leaves 1, 3; picking 2 next drops 1. The
        // party therefore keeps its size.
        const int oldest = m_selection.front();
        m_selection.pop_front();
        toggleCharacterCheck(oldest);
    }
    m_selection.push_back(index);
    toggleCharacterCheck(index);
    reloadDungeonLevelList();
    onButtonSelectLevel(m_selectedLevel);
}

void LayerDungeonLobby::toggleCharacterCheck(int index)
{
    if (index < 0 || index >= std::ssize(m_members))
        return engine::stopApplication(formatText("there is no party member %d", index));
    PartyMemberUi& member = *m_members[std::size_t(index)];
    member.marked = !member.marked;
    if (member.button)
        member.button->setEnabled(!member.marked);
    show(member.checkIcon, member.marked);
}

void LayerDungeonLobby::reloadDungeonLevelList()
{
    int sum = 0;
    for (const auto& member : m_members)
        if (member->marked)
            sum += member->level;
    // Both divisions round down. Two members of levels 45 and 60 give 105 / 2 = 52 and a base of
    // 52 / 20 = 2, so the rows read 2, 3, 4 and so on. An average below 20 would give 0 and is
    // raised to 1. A party size of 0 skips the division.
    const int average = m_partySize != 0 ? sum / m_partySize : 0;
    const int base = std::max(average / kLevelsPerStep, 1);
    for (const auto& row : m_levelRows) {
        row->level = base + row->index;
        if (row->rankText)
            row->rankText->setText(formatText("%d", row->level));
    }
}

void LayerDungeonLobby::onButtonSelectLevel(int index)
{
    // Hiding the old highlight before showing the new one also works when both are the same row,
    // which is how the other methods refresh it. An index outside the rows highlights nothing.
    if (m_selectedLevel >= 0 && m_selectedLevel < std::ssize(m_levelRows))
        show(m_levelRows[std::size_t(m_selectedLevel)]->selectedImage, false);
    m_selectedLevel = index;
    if (index >= 0 && index < std::ssize(m_levelRows))
        show(m_levelRows[std::size_t(index)]->selectedImage, true);
}

void LayerDungeonLobby::onButtonStartDungeon()
{
    const int tickets = userStore().getUserDb()->stack_item[ItemId::Ticket].amount;
    // Holding exactly the cost is enough: 3 tickets pay for a cost of 3. With fewer, nothing is
    // spent and the lobby stays open.
    if (tickets < m_ticketCost) {
        LayerManager::ShowPopup("insufficient_ticket", {}, {}, "UI_OK", "UI_CANCEL");
        return;
    }
    // The amount is a change, not a new total, hence the minus sign.
    UserManagerHelper::saveStackableItemData(ItemId::Ticket, -m_ticketCost);
    const auto order = UserInfoManager::getInGameInfo();
    // The reset comes before the game mode is written, so it cannot wipe the new value.
    order->resetInGameInfo();
    if (const TitleListItem* selected = selectedType())
        order->gameMode = static_cast<GameMode>(selected->dungeonType);
    // The dungeon opens only after the closing animation, so the request is remembered until
    // closePopup.
    m_startRequested = true;
    onButtonClose();
}

void LayerDungeonLobby::onButtonClose()
{
    SetTouchBlockerVisible(true, kClose);
    Play(kClose);
}

void LayerDungeonLobby::closePopup()
{
    HidePopup(this, true);
    if (m_startRequested) {
        // The flag is cleared so that a later plain closing does not open a dungeon again.
        m_startRequested = false;
        SendSceneMessage("open_dungeon");
    } else {
        // Closing without a start lets the game run on; when a dungeon is opened, the pause is
        // left as it is.
        gameStatus().paused = false;
    }
}
