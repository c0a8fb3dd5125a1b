/*
 * Runs an enchant through three states: the player chooses a line, the roll is revealed, the
 * player chooses a result, and initUi starts over. doEnchant takes the cost, rolls and flushes the
 * record before its animation starts, and reveal then plays the candidates one after another.
 * onButtonComplete puts the chosen result in place of the old option. The handlers that move the
 * enchant on test enchantState first, and OnHide informs the other screens if an enchant took
 * place.
 */
#include "game/screens/equipment/LayerMasterEquipmentEnchant.h"

#include "game/core/CEnv.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/UiUtil.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/LayerMasterEquipmentInfo.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/screens/lobby/LayerHome.h"
#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerMasterEquipmentEnchant);

using engine::ui::Text;

namespace {

constexpr int kEnchantFxRate = 30;
constexpr int kEnchantFxZOrder = 30;

// Each material has to be covered by what the player owns of it. An empty cost list counts as
// affordable, since all_of is true for an empty range.
bool canAfford(const ItemDb& item)
{
    return std::ranges::all_of(EnchantCostView::costOf(item),
                               [](const RewardItemInfo& cost) { return ownedAmount(cost.itemIndex) >= cost.amount; });
}

// Makes the option the item's enchanted one, and stages that.
void bestow(ItemDb& item, const ItemOption& option)
{
    item.enchanted_option = option.id;
    item.setOptionLevel(option.id, option.level);
    item.calculateScore();
    // These calls only stage the two fields. Nothing is written until the caller flushes, as
    // doEnchant and onButtonComplete do.
    userStore().stackDataToFlush("item2", item.slot_index, "enchanted_option");
    userStore().stackDataToFlush("item2", item.slot_index, "options");
}

void explain(const char* popupKey)
{
    playButtonSound();
    LayerManager::ShowPopup(popupKey);
}

} // namespace

void LayerMasterEquipmentEnchant::OptionLineUi::show(const ItemOption& option, engine::Rgba color) const
{
    optionText->setText(makeOptionString(option));
    optionText->setTextColor(color);
    rankText->setText(std::to_string(option.level));
    rankText->setTextColor(color);
}

void LayerMasterEquipmentEnchant::SetupKanvoScene()
{
    EquipmentPopup::SetupKanvoScene();
    bindLines(find("item_options"));
    // The size of the vector is also the number of the next text, so the search takes option_0,
    // option_1 and so on and ends at the first gap.
    while (auto* text = find("option_range")->findChild<Text>(formatText("option_%zu", rangeTexts.size())))
        rangeTexts.push_back(text);
    rangeHint = requireChild(find("option_range"), "text_range_hint");
    m_heading.bind(find("bg"));
    nextStepText = find<Text>("text_next_step");
    materialPanel = find("node_material");
    descPanel = find("node_desc");
    m_cost.bind(materialPanel);
    enchantedLineIcon = requireChild(find("node_fx"), "icon_enchant");
    selectionFx = find("csb_selection_fx");
    selectionFxTimeline = GetActionTimelineByNode(selectionFx);
    enchantFx = CSpriteAnimation::create(find("node_enchant_fx"), SpriteAniType::Enchant, kEnchantFxRate,
                                         kEnchantFxZOrder, true);

    onClick("btn_enchant", [this] { onButtonEnchant(); });
    onClick("btn_complete", [this] { onButtonComplete(); });
    onClick("btn_inner_level_info", onButtonInnerLevelInfo);
    onClick("btn_option_range_info", onButtonOptionRangeInfo);
}

// The layout decides how many lines there are: the search ends at the first missing node_option_N.
// The index in optionLines equals N, which the click handler passes on as the line.
void LayerMasterEquipmentEnchant::bindLines(const engine::Node* panel)
{
    for (int line = 0; const engine::Node* node = panel->findChild(formatText("node_option_%d", line)); ++line) {
        engine::Node* button = requireChild(node, "btn_option");
        optionLines.push_back({button, requireChild<Text>(button, "option"), requireChild<Text>(button, "stat_level")});
        onClick(button, [this, line] { onButtonSelectOption(line); });
    }
}

void LayerMasterEquipmentEnchant::SetupKanvoSceneAfterAutoLabel()
{
    UiUtil::arrangeWidgets(find("ENCHANT_OPTION_RANGE"), find("btn_option_range_info"), 0);
}

void LayerMasterEquipmentEnchant::SetData(const ScreenData* data)
{
    m_item = readItemSlot(data, userStore().item2);
    // The info popup sends the position at which the item is equipped. A value of -1, sent or
    // assumed when the entry is missing, means a spare item.
    m_isEquipped = readData(data, "equip_index", -1) != -1;
    hasEnchanted = false;
    setBackKeyEnabled(true);
    selectionFxTimeline->playAll(true);
}

// Here, so that the back key too brings the screens below up to date.
void LayerMasterEquipmentEnchant::OnHide()
{
    EquipmentPopup::OnHide();
    selectionFxTimeline->stop();
    // The exchange clears the flag as it reads it, so hiding the popup again without a new enchant
    // posts nothing.
    if (!std::exchange(hasEnchanted, false))
        return;

    // Abilities need a recalculation only if the item is in use; the messages below are sent for a
    // spare item too.
    if (m_isEquipped)
        postMessage("changed_equipped_master_item");
    postMessage("reload_master_equipment_info", true);
    postMessage("update_master_inventory", true);
    postMessage("update_home_new_mark", OutgameMenuType::Equipment, OutgameMenuType::Ability,
                OutgameMenuType::Achievement);
}

// Before the first enchant no option is locked. Afterwards each option is, except the enchanted
// one.
bool LayerMasterEquipmentEnchant::isLocked(enOptionType id) const
{
    return m_item->enchanted_option != enOptionType::None && id != m_item->enchanted_option;
}

void LayerMasterEquipmentEnchant::initUi()
{
    // The item may be missing after SetData, and everything below reads it.
    if (!m_item)
        return;

    // This also runs after a completed enchant, so it must undo what doEnchant left behind: the
    // state, the hidden close button, the old candidates and their results.
    enchantState = EnchantState::ChoosingLine;
    setShown("btn_close", true);
    candidateOptionIds.clear();
    enchantResults.clear();
    enchantFx->stopAndHide();
    select(-1);

    nextStepText->setText(uiText("SELECT_OPTION_TO_ENCHANT"));
    m_heading.show(*m_item);
    showOptions();
    // The candidates are empty here, so this hides the range texts and brings up the hint. The
    // line would only choose a colour and has no effect.
    showCandidates(0);
    m_cost.show(*m_item);
    showCostOrLock(false);
}

void LayerMasterEquipmentEnchant::showOptions()
{
    enchantedLineIcon->setVisible(m_item->enchanted_option != enOptionType::None);

    // Lines are filled in the iteration order of the options. chooseLine counts from begin() in
    // the same way, so a click on line N finds the option shown there; change both together.
    auto next = m_item->options.begin();
    for (int line = 0; line < std::ssize(optionLines); ++line) {
        const OptionLineUi& ui = optionLines[line];
        ui.button->setVisible(next != m_item->options.end());
        if (next == m_item->options.end())
            continue;

        const ItemOption& option = (next++)->second;
        ui.show(option, isLocked(option.id) ? UiUtil::getCommonColor4B(CommonColor::Gray)
                                            : UiUtil::getEquipmentOptionColor4B(line));
        if (option.id == m_item->enchanted_option)
            enchantedLineIcon->setPositionY(ui.button->getPositionY());
    }
}

void LayerMasterEquipmentEnchant::showCandidates(int line)
{
    const int lowest = DataItemOptionList::getMinOptionRank(m_item->inner_level);
    const int highest = DataItemOptionList::getMaxOptionRank(m_item->inner_level);

    // The candidates share one range of levels, set by the item's inner level. With three
    // candidates and four texts, the first three are filled and the fourth is hidden; candidates
    // beyond the last text are not listed.
    auto next = candidateOptionIds.begin();
    for (Text* text : rangeTexts) {
        text->setVisible(next != candidateOptionIds.end());
        if (next != candidateOptionIds.end()) {
            text->setText(makeOptionRangeString(*next++, lowest, highest));
            text->setTextColor(UiUtil::getEquipmentOptionColor4B(line));
        }
    }
    rangeHint->setVisible(candidateOptionIds.empty());
}

void LayerMasterEquipmentEnchant::showCostOrLock(bool locked)
{
    descPanel->setVisible(locked);
    materialPanel->setVisible(!locked);
}

// Takes -1 for no selection, which hides the effect. Any other line must be a valid index into
// optionLines, because its button gives the height. Before the roll there are no results, so the
// loop does nothing.
void LayerMasterEquipmentEnchant::select(int line)
{
    m_selectedLine = line;
    for (int candidate = 0; EnchantResultData & result : enchantResults)
        result.selected = candidate++ == line;
    selectionFx->setVisible(line >= 0);
    if (line >= 0)
        selectionFx->setPositionY(optionLines[line].button->getPositionY());
}

void LayerMasterEquipmentEnchant::onButtonSelectOption(int line)
{
    if (enchantState == EnchantState::Rolling)
        return;

    playButtonSound();
    // The same buttons serve both choices: before the roll a line stands for an option of the
    // item, afterwards for a result. A line beyond the results is ignored.
    if (enchantState == EnchantState::ChoosingLine)
        chooseLine(line);
    else if (line < std::ssize(enchantResults))
        select(line);
}

void LayerMasterEquipmentEnchant::chooseLine(int line)
{
    // std::next must not step past the end of the options, so a line that the item does not fill
    // stops here.
    if (line >= std::ssize(m_item->options)) {
        engine::stopApplication(formatText("the item has no option line %d", line));
        return;
    }
    select(line);
    enchantingOptionId = std::next(m_item->options.begin(), line)->first;

    // No item holds an option twice.
    candidateOptionIds.clear();
    // The option being replaced stays a candidate although the item holds it. If the item holds A
    // and B, the line with A is chosen and the data allows A, B and C, the candidates are A and C.
    for (const enOptionType id : DataItemList::getMasterOptionCandidates(*m_item->item_data, line)) {
        if (id == enchantingOptionId || !m_item->options.contains(id))
            candidateOptionIds.insert(id);
    }
    showCandidates(line);
    // A locked line may still be looked at: its ranges are shown, but the explanation takes the
    // place of the cost.
    showCostOrLock(isLocked(enchantingOptionId));
}

void LayerMasterEquipmentEnchant::refuse(const char* animation)
{
    playSound("button_warning.mp3");
    playBlocking(animation);
}

void LayerMasterEquipmentEnchant::onButtonEnchant()
{
    if (enchantState != EnchantState::ChoosingLine)
        return;

    // Missing material is reported even before a line is chosen. The test of m_selectedLine
    // matters because enchantingOptionId keeps its value from the previous enchant, while initUi
    // resets only the selection.
    if (!canAfford(*m_item) || (m_selectedLine >= 0 && isLocked(enchantingOptionId))) {
        refuse("need_more_material");
    } else if (candidateOptionIds.empty()) {
        // initUi empties the candidates, so this also covers a player who has not picked a line
        // yet.
        refuse("select_any_option");
    } else {
        playButtonSound();
        LayerManager::ShowPopup(
            "do_you_want_to_enchant", [this] { doEnchant(); }, {}, "UI_YES", "UI_NO");
    }
}

void LayerMasterEquipmentEnchant::doEnchant()
{
    for (const RewardItemInfo& cost : EnchantCostView::costOf(*m_item))
        UserManagerHelper::saveStackableItemData(cost.itemIndex, -cost.amount);
    rollCandidates();
    // The flush follows both the charge and the roll, and comes before anything on screen gives
    // the result away.
    userStore().flushStackedDbEntry();
    updateAllAssetLayers();
    // Set now and not at the final choice, because the record has already changed.
    hasEnchanted = true;
    enchantState = EnchantState::Rolling;
    // From the roll to the choice there is no way out, and no close button to promise one.
    setShown("btn_close", false);

    // Each candidate has a line, also beyond the item's options; the lines stay clear until their reveal fades them in.
    const engine::Rgba color = UiUtil::getEquipmentOptionColor4B(m_selectedLine);
    for (size_t line = 0; line < optionLines.size(); ++line) {
        const bool candidate = line < enchantResults.size();
        optionLines[line].button->setVisible(candidate);
        if (candidate)
            optionLines[line].show(enchantResults[line].option, color);
    }
    // From here on a selection means a result, so the chosen line must be dropped. This has to
    // stay below the colour above, which is still taken from that line.
    select(-1);
    enchantedLineIcon->setVisible(false);
    nextStepText->setText(uiText("ON_ENCHANTING"));

    enchantFx->playOnce();
    playSound("enchant.mp3");
    // Stays off until onButtonComplete turns it on again, which keeps the player in the popup for
    // the whole choice.
    setBackKeyEnabled(false);
    playBlocking("enchant", [this] { reveal(0); });
}

// The line's own option takes its roll at once, so that quitting before the choice undoes nothing.
void LayerMasterEquipmentEnchant::rollCandidates()
{
    const int lowest = DataItemOptionList::getMinOptionRank(m_item->inner_level);
    const int highest = DataItemOptionList::getMaxOptionRank(m_item->inner_level);
    for (const enOptionType id : candidateOptionIds) {
        // Each candidate gets a draw of its own, and the results keep the order of the candidates,
        // which is also the order of the lines on screen.
        enchantResults.push_back({.option = makeMasterOption(id, CEnv::getRandomNumber(lowest, highest))});
        // The set holds an id once, so this branch runs at most once and a roll raises
        // enchant_count by no more than one.
        if (id == enchantingOptionId) {
            ++m_item->enchant_count;
            userStore().stackDataToFlush("item2", m_item->slot_index, "enchant_count");
            bestow(*m_item, enchantResults.back().option);
        }
    }
}

// Passes itself on as the follow-up of each animation. With three results it plays enchant_0,
// enchant_1 and enchant_2, then enchant_end, and only the follow-up of that last one lets the
// player choose.
void LayerMasterEquipmentEnchant::reveal(int candidate)
{
    if (candidate < std::ssize(enchantResults)) {
        playBlocking(formatText("enchant_%d", candidate), [this, candidate] { reveal(candidate + 1); });
        return;
    }
    playBlocking("enchant_end", [this] {
        enchantState = EnchantState::ChoosingResult;
        nextStepText->setText(uiText("SELECT_NEW_OPTION"));
    });
}

void LayerMasterEquipmentEnchant::onButtonComplete()
{
    if (enchantState != EnchantState::ChoosingResult)
        return;
    if (m_selectedLine < 0) {
        refuse("select_new_option");
        return;
    }

    // The old option goes first. If the player picked a new level of that same option, erasing it
    // after bestow would delete the pick.
    m_item->options.erase(enchantingOptionId);
    bestow(*m_item, enchantResults[m_selectedLine].option);
    userStore().flushStackedDbEntry();

    playSound("ingame_level_up.mp3");
    setBackKeyEnabled(true);
    // initUi waits for the animation, then shows the new option and allows the next enchant.
    playBlocking("select_complete", [this] { initUi(); });
}

void LayerMasterEquipmentEnchant::onButtonInnerLevelInfo()
{
    explain("enchant_inner_level_info");
}

void LayerMasterEquipmentEnchant::onButtonOptionRangeInfo()
{
    explain("enchant_option_range_info");
}

// Ignored between the roll and the choice, when enchantState is Rolling or ChoosingResult.
void LayerMasterEquipmentEnchant::onButtonClose()
{
    if (enchantState == EnchantState::ChoosingLine)
        closeAnimated();
}
