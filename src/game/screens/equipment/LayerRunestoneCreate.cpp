/*
 * Leads the player from a list of runestones through the choice of materials to the finished
 * piece, with m_state saying which step is on screen. m_selectedIndex picks the runestone that the
 * later steps read through selected(). Creating runs as a chain: onButtonCreate checks and spends,
 * then the end of each animation calls the next step until FinishedCreation. The material view
 * works on the same state and slots from LayerRunestoneCreateMaterials.cpp.
 */
#include "game/screens/equipment/LayerRunestoneCreate.h"

#include "game/data/DataItem.h"
#include "game/data/TutorialStartType.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/screens/equipment/RunestoneView.h"
#include "game/widgets/TitleLines.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ListView.h"

REGISTER_SCREEN(LayerRunestoneCreate);

namespace {

constexpr int kMiddleSlot = 1;
constexpr const char* kViewMaterialClick = "view_material";
constexpr const char* kCreateClick = "create";
constexpr const char* kRunestoneSlotClick = "runestone_slot";
// Without a refund below it, the result moves down into the middle of its panel.
constexpr engine::Vec2 kResultShiftWithoutRefund{0, -100};

} // namespace

void LayerRunestoneCreate::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    bindClick("btn_view_material", kViewMaterialClick);
    bindClick("btn_create", kCreateClick);

    // The list is handed pointers into this vector, so it must not be resized after
    // reloadRunestones has shown it.
    m_runestones = RunestoneCrafting::previews();
    m_runestoneGrid.emplace(*this, requireChild<engine::ui::ListView>(find("node_rune_list"), "listview"), 0,
                            kRunestoneSlotClick);
    bindMaterials();

    // The scene's own position is kept because showRefund moves the node, and a later creation in
    // the same popup must start from here again.
    m_resultPosition = find("node_result_pos")->getPosition();
    m_successEffect = GetActionTimelineByNode(find("csb_fx_success"));
    // The opening part of the effect runs once and then hands over to the loop, which lasts until
    // initUi or OnHide stops it.
    m_successEffect->setOnAnimationEnd("play", [this] { m_successEffect->play("loop", true); });
}

// The base class gets each click first, and one that it handles ends here with true. Clicks
// handled below still return false.
bool LayerRunestoneCreate::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (EquipmentPopup::OnBtnClick(sender, name, value))
        return true;
    if (name == kViewMaterialClick) {
        playButtonSound();
        onButtonViewMaterial();
    } else if (name == kCreateClick) {
        playButtonSound();
        onButtonCreate();
    } else if (name == kRunestoneSlotClick) {
        // onButtonRunestoneSlot indexes the slots without a check, so the range is tested here:
        // with 12 slots, 0 to 11 pass and 12 is ignored.
        if (value.asInt() >= 0 && value.asInt() < std::ssize(m_runestoneGrid->slots())) {
            playButtonSound();
            onButtonRunestoneSlot(value.asInt());
        }
    } else {
        onMaterialClick(name, value);
    }
    return false;
}

void LayerRunestoneCreate::SetupKanvoSceneAfterAutoLabel()
{
    for (const char* title : {"RUNESTONE_ACQUISITION", "CREATE_RUNESTONE", "RUNESTONE_LIST"})
        placeTitleLines(this, title);
}

void LayerRunestoneCreate::OnEnter()
{
    EquipmentPopup::OnEnter();
    showStageBackground();
    GetActionTimelineByNode(find("csb_selected_fx"))->playAll(true);
    onButtonRunestoneSlot(0);
}

void LayerRunestoneCreate::onShown()
{
    TutorialManager::getInstance()->CheckTutorial(TutorialStartType::OpenRunestoneCreation, "", false);
}

// Also after the back key, which must not leave the equipment page showing the spent materials.
void LayerRunestoneCreate::OnHide()
{
    EquipmentPopup::OnHide();
    GetActionTimelineByNode(find("csb_selected_fx"))->stop();
    m_successEffect->stop();
    // Reading the flag also clears it, so hiding again without a new creation posts nothing.
    if (std::exchange(m_hasCreated, false)) {
        postMessage("reload_inventory", true);
        postMessage("changed_equipped_item");
    }
}

// Puts the popup back to the list step. onButtonClose calls it too, for another round after a
// creation, when the material slots still point to spent pieces and have to let go of them.
void LayerRunestoneCreate::initUi()
{
    m_state = State::Runestones;
    setShown("btn_view_material", true);
    setShown("btn_create", false);
    for (ItemSlotUi& slot : m_materials)
        slot.hold(nullptr);
    reloadRunestones();
    m_successEffect->stop();
}

void LayerRunestoneCreate::reloadRunestones()
{
    SortedEquipments byRank;
    for (ItemDb& runestone : m_runestones)
        byRank.emplace(toInt(runestone.rank), &runestone);
    m_runestoneGrid->show(byRank);
    // Ownership is asked anew on each reload, so a runestone created in the last round now carries
    // its mark.
    for (const ItemSlotUi& slot : m_runestoneGrid->slots())
        setChildVisible(slot.slotNode, "owned_mark", RunestoneCrafting::isOwned(*slot.itemDb));
}

void LayerRunestoneCreate::onButtonRunestoneSlot(int index)
{
    m_selectedIndex = index;
    engine::Node* highlight = find("csb_selected_fx");
    const engine::Node* slot = m_runestoneGrid->slots()[index].slotNode;
    // The slot sits inside the list view and the highlight elsewhere, so the position goes through
    // world coordinates into those of the highlight's parent.
    highlight->setPosition(highlight->getParent()->toLocal(slot->getWorldPosition()));

    const engine::Node* panel = find("node_selected_runstone");
    showItemHeading(panel, selected());
    RunestoneView::showSkill(panel, selected());
}

// Spends the three chosen pieces on the selected runestone. The checks come first and change
// nothing when they fail. Gold equal to the cost is enough: with a cost of 500, owning 500 passes
// and 499 brings up the popup.
void LayerRunestoneCreate::onButtonCreate()
{
    // slotHolding(nullptr) finds an empty slot, so a result other than null means that fewer than
    // three pieces are chosen.
    if (m_state != State::Materials || slotHolding(nullptr)) {
        LayerManager::ShowPopup("insufficient_materials");
        return;
    }
    if (ownedAmount(ItemId::Gold) < RunestoneCrafting::goldCost(selected())) {
        LayerManager::ShowPopup("insufficient_gold");
        return;
    }
    // The result texts are filled in before create() is called, so a runestone with a missing
    // option ends the attempt while the materials are still there.
    if (!showResult())
        return;

    // From here to FinishedCreation this state makes taps on materials and on the close button do
    // nothing.
    m_state = State::Creating;
    setShown("btn_create", false);
    std::array<ItemDb*, RunestoneCrafting::kMaterialCount> materials{};
    for (size_t index = 0; const ItemSlotUi& slot : m_materials) {
        materials[index++] = slot.itemDb;
        slot.slotNode->setTouchEnabled(false);
    }
    showRefund(RunestoneCrafting::create(selected(), materials));
    m_hasCreated = true;

    // Closing by the back key would cut the animation chain short; FinishedCreation turns the key
    // on again.
    setBackKeyEnabled(false);
    playSound("fusion_begin.mp3");
    playBlocking("fusion_0", [this] { revealRunestone(); });
}

// False, and the application stops, when the runestone lacks one of its two options.
bool LayerRunestoneCreate::showResult()
{
    const ItemDb& runestone = selected();
    const ItemOption* base = requireOptionOfRank(runestone, ItemRank::Normal);
    const ItemOption* bonus = requireOptionOfRank(runestone, runestone.rank);
    // Both options are looked up before the first text is set, so a failure leaves the result
    // panel unchanged.
    if (!base || !bonus)
        return false;

    RunestoneView::showDescription(find("node_result_pos"), "item_desc_0", "item_desc_1", runestone);
    const int maxLevel = UserInfoManager::getItemManager()->getEquipmentMaxLevel(&runestone);
    setChildText(find("node_max_lv_value"), "text_new_value", std::to_string(maxLevel));
    setChildText(find("node_base_opt_title"), "text_option_name", optionName(base->id));
    if (const std::string value = optionMagnitudeText(*base); !value.empty())
        setChildText(find("node_base_opt_value"), "text_new_value", value + " " + uiText("SEC_S"));

    // An option without a value text shows its name alone. A bonus of 0.15 shown as a percentage
    // gives the name followed by "+ 15%".
    const std::string value = signedOptionText(*bonus);
    setChildText(find("node_new_opt_value"), "text_value", optionName(bonus->id) + (value.empty() ? "" : " " + value));
    return true;
}

void LayerRunestoneCreate::showRefund(const FusionRefund& refund)
{
    engine::Node* panel = find("node_refund");
    panel->setVisible(refund.isDue);
    // The position is worked out from the stored one, not from where the node stands, so shifts
    // cannot add up. From a stored y of 240 it goes to 140 without a refund, and back to 240 when
    // the next creation has one.
    find("node_result_pos")
        ->setPosition(refund.isDue ? m_resultPosition : m_resultPosition + kResultShiftWithoutRefund);
    if (!refund.isDue)
        return;

    setChildText(requireChild(panel, "item_0"), "text_count", formatText("x%d", refund.gold));
    const engine::Node* scrolls = requireChild(panel, "item_1");
    setChildText(scrolls, "text_count", formatText("x%d", refund.scrolls));
    if (const auto scroll = requireItemRecord(refund.scrollItem))
        setChildImage(scrolls, "item_icon", scroll->itemIcon);
}

void LayerRunestoneCreate::revealRunestone()
{
    playSound("fusion_end.mp3");
    // The new runestone takes the place of the material in the middle slot, just as its effect
    // starts.
    m_materials[kMiddleSlot].show(selected());
    m_successEffect->play("play");
    playBlocking("fusion_1", [this] { FinishedCreation(); });
}

void LayerRunestoneCreate::FinishedCreation()
{
    setBackKeyEnabled(true);
    m_state = State::Created;
    updateAllAssetLayers();
    postMessage("update_home_new_mark", HomeMenuType::Equipment, HomeMenuType::Ability, HomeMenuType::Achievement);
}

// Closing steps back rather than always leaving. From the materials or the result it returns to
// the list while there are runestones left to create, and otherwise hides the popup with the
// animation that fits that view. From the list it closes at once, and during a creation it does
// nothing.
void LayerRunestoneCreate::onButtonClose()
{
    if (m_state == State::Creating)
        return;
    if (m_state == State::Runestones) {
        closeAnimated();
    } else if (UserInfoManager::getItemManager()->hasNotCreatedRunestones()) {
        initUi();
        playBlocking("show", [this] { onShown(); });
    } else {
        playBlocking("close_material", [this] { HidePopup(this, true); });
    }
}
