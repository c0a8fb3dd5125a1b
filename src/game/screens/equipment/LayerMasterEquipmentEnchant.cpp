#include "game/screens/equipment/LayerMasterEquipmentEnchant.h"

#include "game/data/DataItemList.h"
#include "game/data/DataItemOptionList.h"
#include "game/data/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/screens/equipment/LayerMasterEquipmentInfo.h"
#include "game/screens/equipment/OptionTexts.h"
#include "game/shell/CEnv.h"
#include "game/shell/home/LayerHome.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerMasterEquipmentEnchant);

using engine::ui::Text;

namespace {

constexpr int kEnchantFxRate = 30;
constexpr int kEnchantFxZOrder = 30;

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
    while (auto* text = find("option_range")->findChild<Text>(formatText("option_%zu", m_rangeTexts.size())))
        m_rangeTexts.push_back(text);
    m_cost.bind(find("node_material"));
    m_enchantedLineIcon = requireChild(find("node_fx"), "icon_enchant");
    m_selectionFx = find("csb_selection_fx");
    m_enchantFx = CSpriteAnimation::create(find("node_enchant_fx"), SpriteAniType::Enchant, kEnchantFxRate,
                                           kEnchantFxZOrder, true);

    onClick("btn_enchant", [this] { onButtonEnchant(); });
    onClick("btn_complete", [this] { onButtonComplete(); });
    onClick("btn_inner_level_info", [] { explain("enchant_inner_level_info"); });
    onClick("btn_option_range_info", [] { explain("enchant_option_range_info"); });
}

void LayerMasterEquipmentEnchant::bindLines(const engine::Node* panel)
{
    for (int line = 0; const engine::Node* node = panel->findChild(formatText("node_option_%d", line)); ++line) {
        engine::Node* button = requireChild(node, "btn_option");
        m_optionLines.push_back(
            {button, requireChild<Text>(button, "option"), requireChild<Text>(button, "stat_level")});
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
    m_isEquipped = readData(data, "equip_index", -1) != -1;
    m_hasEnchanted = false;
    setBackKeyEnabled(true);
    GetActionTimelineByNode(m_selectionFx)->playAll(true);
}

// Here, so that the back key too brings the screens below up to date.
void LayerMasterEquipmentEnchant::OnHide()
{
    EquipmentPopup::OnHide();
    GetActionTimelineByNode(m_selectionFx)->stop();
    if (!std::exchange(m_hasEnchanted, false))
        return;

    if (m_isEquipped)
        postMessage("changed_equipped_master_item");
    postMessage("reload_master_equipment_info", true);
    postMessage("update_master_inventory", true);
    postMessage("update_home_new_mark", OutgameMenuType::Equipment, OutgameMenuType::Ability,
                OutgameMenuType::Achievement);
}

bool LayerMasterEquipmentEnchant::isLocked(enOptionType id) const
{
    return m_item->enchanted_option != enOptionType::None && id != m_item->enchanted_option;
}

void LayerMasterEquipmentEnchant::initUi()
{
    if (!m_item)
        return;

    m_enchantState = EnchantState::ChoosingLine;
    m_candidateOptionIds.clear();
    m_enchantResults.clear();
    m_enchantFx->stopAndHide();
    select(-1);

    setText("text_next_step", uiText("SELECT_OPTION_TO_ENCHANT"));
    LayerMasterEquipmentInfo::showHeading(find("bg"), *m_item);
    showOptions();
    showCandidates(0);
    m_cost.show(*m_item);
    showCostOrLock(false);
}

void LayerMasterEquipmentEnchant::showOptions()
{
    m_enchantedLineIcon->setVisible(m_item->enchanted_option != enOptionType::None);

    auto next = m_item->options.begin();
    for (int line = 0; line < std::ssize(m_optionLines); ++line) {
        const OptionLineUi& ui = m_optionLines[line];
        ui.button->setVisible(next != m_item->options.end());
        if (next == m_item->options.end())
            continue;

        const ItemOption& option = (next++)->second;
        ui.show(option, isLocked(option.id) ? UiUtil::getCommonColor4B(CommonColor::Gray)
                                            : UiUtil::getEquipmentOptionColor4B(line));
        if (option.id == m_item->enchanted_option)
            m_enchantedLineIcon->setPositionY(ui.button->getPositionY());
    }
}

void LayerMasterEquipmentEnchant::showCandidates(int line)
{
    const int lowest = DataItemOptionList::getMinOptionRank(m_item->inner_level);
    const int highest = DataItemOptionList::getMaxOptionRank(m_item->inner_level);

    auto next = m_candidateOptionIds.begin();
    for (Text* text : m_rangeTexts) {
        text->setVisible(next != m_candidateOptionIds.end());
        if (next != m_candidateOptionIds.end()) {
            text->setText(makeOptionRangeString(*next++, lowest, highest));
            text->setTextColor(UiUtil::getEquipmentOptionColor4B(line));
        }
    }
}

void LayerMasterEquipmentEnchant::showCostOrLock(bool locked)
{
    setShown("node_desc", locked);
    setShown("node_material", !locked);
}

void LayerMasterEquipmentEnchant::select(int line)
{
    m_selectedLine = line;
    m_selectionFx->setVisible(line >= 0);
    if (line >= 0)
        m_selectionFx->setPositionY(m_optionLines[line].button->getPositionY());
}

void LayerMasterEquipmentEnchant::onButtonSelectOption(int line)
{
    if (m_enchantState == EnchantState::Rolling)
        return;

    playButtonSound();
    if (m_enchantState == EnchantState::ChoosingLine)
        chooseLine(line);
    else if (line < std::ssize(m_enchantResults))
        select(line);
}

void LayerMasterEquipmentEnchant::chooseLine(int line)
{
    if (line >= std::ssize(m_item->options)) {
        engine::stopApplication(formatText("the item has no option line %d", line));
        return;
    }
    select(line);
    m_enchantingOptionId = std::next(m_item->options.begin(), line)->first;

    // No item holds an option twice.
    m_candidateOptionIds.clear();
    for (const enOptionType id : DataItemList::getMasterOptionCandidates(*m_item->item_data, line)) {
        if (id == m_enchantingOptionId || !m_item->options.contains(id))
            m_candidateOptionIds.insert(id);
    }
    showCandidates(line);
    showCostOrLock(isLocked(m_enchantingOptionId));
}

void LayerMasterEquipmentEnchant::refuse(const char* animation)
{
    playSound("button_warning.mp3");
    playBlocking(animation);
}

void LayerMasterEquipmentEnchant::onButtonEnchant()
{
    if (m_enchantState != EnchantState::ChoosingLine)
        return;

    if (!canAfford(*m_item) || (m_selectedLine >= 0 && isLocked(m_enchantingOptionId))) {
        refuse("need_more_material");
    } else if (m_candidateOptionIds.empty()) {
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
    userStore().flushStackedDbEntry();
    updateAllAssetLayers();
    m_hasEnchanted = true;
    m_enchantState = EnchantState::Rolling;

    const engine::Rgba color = UiUtil::getEquipmentOptionColor4B(m_selectedLine);
    for (size_t line = 0; line < m_optionLines.size(); ++line) {
        if (line < m_enchantResults.size())
            m_optionLines[line].show(m_enchantResults[line], color);
        else
            m_optionLines[line].button->setVisible(false);
    }
    select(-1);
    m_enchantedLineIcon->setVisible(false);
    setText("text_next_step", uiText("ON_ENCHANTING"));

    m_enchantFx->playOnce();
    playSound("enchant.mp3");
    setBackKeyEnabled(false);
    playBlocking("enchant", [this] { reveal(0); });
}

// The line's own option takes its roll at once, so that quitting before the choice undoes nothing.
void LayerMasterEquipmentEnchant::rollCandidates()
{
    const int lowest = DataItemOptionList::getMinOptionRank(m_item->inner_level);
    const int highest = DataItemOptionList::getMaxOptionRank(m_item->inner_level);
    for (const enOptionType id : m_candidateOptionIds) {
        m_enchantResults.push_back(makeMasterOption(id, CEnv::getRandomNumber(lowest, highest)));
        if (id == m_enchantingOptionId) {
            ++m_item->enchant_count;
            userStore().stackDataToFlush("item2", m_item->slot_index, "enchant_count");
            bestow(*m_item, m_enchantResults.back());
        }
    }
}

void LayerMasterEquipmentEnchant::reveal(int candidate)
{
    if (candidate < std::ssize(m_enchantResults)) {
        playBlocking(formatText("enchant_%d", candidate), [this, candidate] { reveal(candidate + 1); });
        return;
    }
    playBlocking("enchant_end", [this] {
        m_enchantState = EnchantState::ChoosingResult;
        setText("text_next_step", uiText("SELECT_NEW_OPTION"));
    });
}

void LayerMasterEquipmentEnchant::onButtonComplete()
{
    if (m_enchantState != EnchantState::ChoosingResult)
        return;
    if (m_selectedLine < 0) {
        refuse("select_new_option");
        return;
    }

    m_item->options.erase(m_enchantingOptionId);
    bestow(*m_item, m_enchantResults[m_selectedLine]);
    userStore().flushStackedDbEntry();

    playSound("ingame_level_up.mp3");
    setBackKeyEnabled(true);
    playBlocking("select_complete", [this] { initUi(); });
}

void LayerMasterEquipmentEnchant::onButtonClose()
{
    if (m_enchantState == EnchantState::ChoosingLine)
        closeAnimated();
}
