/*
 * Runs the fusion of equipment as a small state machine. While Choosing, taps on the list and on
 * the squares edit m_chosen, whose entry 0 is the base, and showSelection redraws the screen from
 * that array. onButtonFuse moves to Fusing, fills the result view, carries out the fusion and
 * plays two blocking animations, with revealResult between them; FinishedFusion then enters
 * ShowingResult. Closing from there calls OnEnter again if more pieces can be fused, and initUi
 * resets the state for a round.
 */
#include "game/screens/equipment/LayerEquipmentFuse.h"

#include "game/data/DataItemList.h"
#include "game/data/UiUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/screens/lobby/LayerHome.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerEquipmentFuse);

namespace {

constexpr int kBaseSlot = 0;
constexpr const char* kFuseClick = "fuse";
constexpr const char* kMaterialSlotClick = "material_slot";
constexpr const char* kEquipmentSlotClick = "equipment_slot";
constexpr float kTitleLineGap = 10;
// Without a refund below it, the result moves down to the middle of its space.
constexpr engine::Vec2 kShiftWithoutRefund{0, -100};

void frameTitle(const engine::Node* view, const char* titleName)
{
    const engine::Rect box = requireChild(view, titleName)->getBoundingBox();
    requireChild(view, "title_line_l")->setPositionX(box.origin.x - kTitleLineGap);
    requireChild(view, "title_line_r")->setPositionX(box.origin.x + box.size.width + kTitleLineGap);
}

// The piece as it would be at that rank before any upgrade.
ItemDb freshCopy(const ItemDb& item, ItemRank rank)
{
    ItemDb copy = item;
    copy.level = 0;
    copy.rank = rank;
    // The options come last because setItemOption is given nothing but the copy, which must
    // already carry the new level and rank. The player's own record stays as it is.
    DataItemList::setItemOption(&copy);
    return copy;
}

void showChange(const engine::Node* row, const std::string& before, const std::string& after)
{
    setChildText(row, "text_prev_value", before);
    setChildText(row, "text_new_value", after);
}

} // namespace

LayerEquipmentFuse::MaterialSlotUi::MaterialSlotUi(engine::Node* slot)
    : ui(slot), emptySlotCover(requireChild(ui.rankBg, "empty_slot_cover"))
{
}

void LayerEquipmentFuse::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    bindClick("btn_fuse", kFuseClick);
    // The slot number travels as the click's value and comes back in OnBtnClick, so materialSlots,
    // m_chosen and the node names must share one numbering.
    for (int slot = 0; slot < kFusionItemCount; ++slot) {
        engine::Node* node = find(formatText("item_slot_%d", slot));
        materialSlots.emplace_back(node);
        SetButtonClickCallback(node, kMaterialSlotClick, slot);
        shrinkSlotWhilePressed(node, requireChild(node, "node"));
    }
    m_successFx = GetActionTimelineByName("csb_fx_success");
    // The opening part leads into the loop by itself. revealResult starts it; initUi and OnHide
    // stop it.
    m_successFx->setOnAnimationEnd("play", [this] { m_successFx->play("loop", true); });

    auto* list = find<engine::ui::ListView>("listview");
    engine::verify(list->getItemCount() == ItemGrid::kPreparedRows);
    m_grid.emplace(*this, list, 0, kEquipmentSlotClick);

    m_resultView = find("node_after_fusion");
    // Remembered before anything moves the node, because showRefund shifts it and needs the
    // original place again in the next round.
    resultPosition = requireChild(m_resultView, "node_result_pos")->getPosition();
}

// The lines are placed from the measured width of each title, so this has to wait until the titles
// have their final text.
void LayerEquipmentFuse::SetupKanvoSceneAfterAutoLabel()
{
    frameTitle(find("node_before_fusion"), "EQUIPMENT_FUSION");
    frameTitle(m_resultView, "FUSION_SUCCESS");
}

// The base class gets the click first. True means that it took the click; clicks handled here
// still return false.
bool LayerEquipmentFuse::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (EquipmentPopup::OnBtnClick(sender, name, value))
        return true;
    if (name == kFuseClick)
        onButtonFuse();
    else if (name == kMaterialSlotClick)
        onButtonMaterialSlot(value.asInt());
    else if (name == kEquipmentSlotClick)
        onButtonEquipmentSlot(value.asInt());
    return false;
}

void LayerEquipmentFuse::SetData(const ScreenData* /*data*/)
{
    // The count runs over all rounds of one visit: initUi leaves it alone, so a second fusion
    // after OnEnter adds to the first.
    fuseCount = 0;
}

// Here, so that the back key too has the page drop the pieces that are gone.
void LayerEquipmentFuse::OnHide()
{
    EquipmentPopup::OnHide();
    m_successFx->stop();
    // The count is read and cleared in one step, so hiding the layer again without a new fusion
    // posts nothing.
    if (std::exchange(fuseCount, 0) > 0) {
        postMessage("reload_inventory", true);
        postMessage("changed_equipped_item");
    }
}

void LayerEquipmentFuse::initUi()
{
    showStageBackground();
    fuseState = FuseState::Choosing;
    // Picks of the last round must not carry over, since showSelection below draws from this
    // array.
    m_chosen = {};
    m_successFx->stop();

    m_grid->show(findFusableEquipments());
    // A negative position means that the piece is not worn. The mark is set once a round, and
    // showSelection does not touch it.
    for (const ItemSlotUi& slot : m_grid->slots())
        setChildVisible(slot.rankBg, "equipped_mark",
                        findEquippedPosition(userStore().character.equipped, *slot.itemDb) >= 0);
    showSelection();
}

// With no base chosen any piece matches, so the first pick is free. After that both the item and
// its rank must agree: the same item one rank higher is refused.
bool LayerEquipmentFuse::matchesBase(const ItemDb& item) const
{
    const ItemDb* base = m_chosen[kBaseSlot];
    return !base || (item.data_index == base->data_index && item.rank == base->rank);
}

// A free entry is a null pointer, so a base with one material still leaves a count of 1 and the
// fuse button hidden.
bool LayerEquipmentFuse::isSelectionComplete() const
{
    return std::ranges::count(m_chosen, nullptr) == 0;
}

void LayerEquipmentFuse::showSelection()
{
    for (int slot = 0; slot < kFusionItemCount; ++slot)
        updateMaterialSlot(slot);
    for (const ItemSlotUi& slot : m_grid->slots()) {
        // Pieces are compared by address: of two with the same item and rank, only the one that
        // was picked gets the tick. A piece that does not fit is darkened without a tick, which
        // tells it from a chosen one.
        const bool chosen = std::ranges::count(m_chosen, slot.itemDb) > 0;
        setChildVisible(slot.rankBg, "check_icon", chosen);
        setChildVisible(slot.rankBg, "dark_mark", chosen || !matchesBase(*slot.itemDb));
    }
    setShown("btn_fuse", isSelectionComplete());
    showRankChange();
}

// The large square shows the base as it is now; the line below it says what the fusion makes of it, so that the
// square is not taken for the result.
void LayerEquipmentFuse::showRankChange()
{
    const ItemDb* base = m_chosen[kBaseSlot];
    setShown("text_fusion_hint", !base);
    setShown("node_rank_change", base != nullptr);
    if (!base)
        return;
    const auto show = [this](const char* name, ItemRank rank) {
        auto* text = find<engine::ui::Text>(name);
        text->setText(UiUtil::getStringByItemRank(rank));
        text->setTextColor(UiUtil::getColor4bByItemRank(rank));
    };
    show("text_rank_now", base->rank);
    show("text_rank_next", fusedRank(*base));
}

// A slot that waits for a material shows the base's picture under a cover.
void LayerEquipmentFuse::updateMaterialSlot(int slot)
{
    MaterialSlotUi& materialSlot = materialSlots[slot];
    ItemSlotUi& ui = materialSlot.ui;
    ItemDb* item = m_chosen[slot];
    ui.hold(item);
    ui.levelText->setVisible(item != nullptr);
    if (materialSlot.emptySlotCover)
        materialSlot.emptySlotCover->setVisible(!item);
    // This applies to the material squares alone: if the base's own square is empty, there is no
    // base to draw from.
    if (const ItemDb* base = m_chosen[kBaseSlot]; base && !item)
        ui.showDesign(*base->item_data, base->rank);
}

void LayerEquipmentFuse::onButtonEquipmentSlot(int position)
{
    if (position < 0 || position >= std::ssize(m_grid->slots()))
        return;
    ItemDb* item = m_grid->slots()[position].itemDb;
    // A tap on a chosen piece takes it back through the square's handler, so the base tapped in
    // the list clears the selection just as its square does. That handler also checks the state.
    if (const auto chosen = std::ranges::find(m_chosen, item); chosen != m_chosen.end()) {
        onButtonMaterialSlot(static_cast<int>(chosen - m_chosen.begin()));
    } else if (fuseState == FuseState::Choosing && matchesBase(*item) && !isSelectionComplete()) {
        // The pick goes into the first free entry. If material 1 was taken back while material 2
        // stayed, the next pick lands in 1 again.
        playButtonSound();
        *std::ranges::find(m_chosen, nullptr) = item;
        showSelection();
    }
}

void LayerEquipmentFuse::onButtonMaterialSlot(int materialSlot)
{
    if (fuseState != FuseState::Choosing || materialSlot < 0 || materialSlot >= kFusionItemCount ||
        !m_chosen[materialSlot])
        return;

    playButtonSound();
    // Materials are matched against the base, so they cannot stay without it and the whole
    // selection goes. A material leaves alone, and the others keep their squares.
    if (materialSlot == kBaseSlot)
        m_chosen = {};
    else
        m_chosen[materialSlot] = nullptr;
    showSelection();
}

void LayerEquipmentFuse::onButtonFuse()
{
    playButtonSound();
    if (fuseState != FuseState::Choosing || !isSelectionComplete())
        return;

    // Leaving Choosing first makes further taps on the list, the squares or the button change
    // nothing while the animations still need m_chosen.
    fuseState = FuseState::Fusing;
    setShown("btn_fuse", false);
    for (const MaterialSlotUi& slot : materialSlots)
        slot.ui.slotNode->setTouchEnabled(false);

    // The preview takes the base's present rank as its starting point and so comes before
    // fuseEquipments, which is handed the pieces to change. The base must outlive the fusion, as
    // showRefund and revealResult still read it through m_chosen.
    showPreview(*m_chosen[kBaseSlot]);
    showRefund(fuseEquipments(m_chosen));
    ++fuseCount;

    // The back key stays off until FinishedFusion, and onButtonClose refuses as well while the
    // state is Fusing.
    setBackKeyEnabled(false);
    playSound("fusion_begin.mp3");
    playBlocking("fusion_0", [this] { revealResult(); });
}

void LayerEquipmentFuse::showPreview(const ItemDb& base)
{
    // Level 0 on both sides leaves the rank as the only difference. With the base's own level, its
    // upgrades would be mixed into the comparison.
    const ItemDb before = freshCopy(base, base.rank);
    const ItemDb after = freshCopy(base, fusedRank(base));
    // The Normal option is read at both ranks and gives the figures before and after. The option
    // that belongs to the new rank is shown separately, as what the fusion adds.
    const ItemOption* oldOption = requireOptionOfRank(before, ItemRank::Normal);
    const ItemOption* raisedOption = requireOptionOfRank(after, ItemRank::Normal);
    const ItemOption* newOption = requireOptionOfRank(after, after.rank);
    if (!oldOption || !raisedOption || !newOption)
        return;

    const auto items = UserInfoManager::getItemManager();
    showChange(requireChild(m_resultView, "node_max_lv_value"), std::to_string(items->getEquipmentMaxLevel(&before)),
               std::to_string(items->getEquipmentMaxLevel(&after)));
    setChildText(m_resultView, "text_option_name", optionName(oldOption->id));
    showChange(requireChild(m_resultView, "node_base_opt_value"), optionMagnitudeText(*oldOption),
               optionMagnitudeText(*raisedOption));

    // An option measured in seconds is shown by its name alone; others get a space and their
    // signed value after the name.
    const std::string value = isShownInSeconds(*newOption) ? "" : " " + signedOptionText(*newOption);
    setChildText(m_resultView, "text_value", optionName(newOption->id) + value);
}

void LayerEquipmentFuse::showRefund(const FusionRefund& refund)
{
    engine::Node* view = requireChild(m_resultView, "node_refund");
    view->setVisible(refund.isDue);
    // The place is worked out from the remembered position and not from where the node is now, so
    // two rounds in a row without a refund lower it by 100 and not by 200.
    requireChild(m_resultView, "node_result_pos")
        ->setPosition(refund.isDue ? resultPosition : resultPosition + kShiftWithoutRefund);

    const ItemType kind = m_chosen[kBaseSlot]->item_data->itemKind;
    if (const auto scroll = requireItemRecord(UserInfoManager::getItemManager()->getUpgradeScrollType(kind)))
        setChildImage(requireChild(view, "item_1"), "item_icon", scroll->itemIcon);
    // The counts are written even when no refund is due; the view that holds them is hidden then.
    setChildText(requireChild(view, "item_0"), "text_count", formatText("x%d", refund.gold));
    setChildText(requireChild(view, "item_1"), "text_count", formatText("x%d", refund.scrolls));
}

void LayerEquipmentFuse::revealResult()
{
    // The base is the piece that remains, so the same pointer now gives the result with its rank
    // after the fusion.
    ItemDb& base = *m_chosen[kBaseSlot];
    materialSlots[kBaseSlot].ui.show(base);
    showItemTitle(find("node_selected_items"), *base.item_data, base.rank);
    m_successFx->play("play");
    playSound("fusion_end.mp3");
    playBlocking("fusion_1", [this] { FinishedFusion(); });
}

void LayerEquipmentFuse::FinishedFusion()
{
    fuseState = FuseState::ShowingResult;
    setBackKeyEnabled(true);
    updateAllAssetLayers();
    postMessage("update_home_new_mark", OutgameMenuType::Equipment, OutgameMenuType::Ability,
                OutgameMenuType::Achievement);
}

void LayerEquipmentFuse::onButtonClose()
{
    if (fuseState == FuseState::Fusing)
        return;
    // After a result the layer stays open for another round as long as something can be fused. A
    // close while still choosing leaves at once, whatever the list holds.
    if (fuseState == FuseState::ShowingResult && UserInfoManager::getItemManager()->hasFusableEquipments())
        OnEnter();
    else
        closeAnimated();
}
