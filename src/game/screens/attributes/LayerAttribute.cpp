#include "game/screens/attributes/LayerAttribute.h"

#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/home/LayerHome.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/Text.h"

REGISTER_HOME_PAGE(LayerAttribute, OutgameMenuType::Ability);

namespace {

constexpr float kTooltipSeconds = 3;

// By column: a bubble reaches towards the middle of the screen.
constexpr std::array kTooltipViewModes{MiniTooltip::ViewMode::Right, MiniTooltip::ViewMode::Mid,
                                       MiniTooltip::ViewMode::Left};

void placeAfter(engine::Node* node, const engine::Node* before, float overlap = 0)
{
    if (node && before)
        node->setPositionX(before->getBoundingBox().maxX() - overlap);
}

std::string countText(const std::string& key, int count)
{
    return formatText("%s : %d", uiText(key), count);
}

} // namespace

LayerAttribute::LayerAttribute(LayerHome* home) : LayerHomePageBase(home, "out_game/character_attribute_popup.csb") {}

void LayerAttribute::SetupKanvoScene()
{
    LayerHomePageBase::SetupKanvoScene();
    setupTab(AttributeType::Battle, "node_battle_ui");
    setupTab(AttributeType::Growth, "node_growth_ui");
}

void LayerAttribute::setupTab(AttributeType type, const char* rootName)
{
    TabUi& tab = m_tabUis[toInt(type)];
    tab.type = type;
    tab.checkBox = requireChild<engine::ui::CheckBox>(find("node_tab"), formatText("tab_%d", type));
    bindCheckBox(tab.checkBox, "tab", toInt(type));
    tab.rootNode = find(rootName);
    setupCards(tab);
    setupModes(tab);
}

void LayerAttribute::setupCards(TabUi& tab)
{
    const engine::Node* cards = requireChild(tab.rootNode, "node_attribute_btns");
    for (int index = 0; index < Attributes::kPerType; ++index) {
        engine::Node* slot = requireChild(cards, formatText("csb_btn_%d", index));
        if (!slot) {
            engine::stopApplication("the attribute page lacks a card");
            return;
        }
        slot->setVisible(index < Attributes::offeredCount(tab.type));
        tab.attributeUis.emplace_back(slot, Attributes::firstOf(tab.type) + index,
                                      kTooltipViewModes[index % kTooltipViewModes.size()]);
        bindButton(slot, "button", [this, index] { onButtonAttribute(index); });
        bindButton(slot, "btn_plus", [this, index] { moveAttributeLevel(index, +1); });
        bindButton(slot, "btn_minus", [this, index] { moveAttributeLevel(index, -1); });
    }

    // The scene file shows the tooltip over the first card.
    engine::Node* tooltip = requireChild(cards, "csb_tooltip");
    tab.attributeTooltip = MiniTooltip::create(tooltip);
    tab.tooltipOffset = tooltip->getPosition() - tab.attributeUis.front().slotNode->getPosition();
    tab.selectionEffect = requireChild(cards, "csb_selection_fx");
    hideSelection(tab);
}

void LayerAttribute::setupModes(TabUi& tab)
{
    const engine::Node* normal = tab.modeNodes[UiMode::Normal] = requireChild(tab.rootNode, "node_normal_mode");
    bindButton(normal, "btn_get_attribute", [this] { onButtonGetAttribute(); });
    bindButton(normal, "btn_reassign", [this] { onButtonReassignAttributes(); });
    if (!tab.isBattle()) {
        tab.remainingBadgeText =
            UiTextMultiColor::create(requireChild<engine::ui::Text>(normal, "text_remaining_point"));
        bindButton(normal, "btn_badge_info", [] { LayerManager::Show("LayerBadgePointInfo"); });
    }

    const engine::Node* get = tab.modeNodes[UiMode::Get] = requireChild(tab.rootNode, "node_get_mode");
    bindButton(get, "btn_complete", [this] { onButtonCompleteGetAttribute(); });
    const engine::Node* reassign = tab.modeNodes[UiMode::Reassign] = requireChild(tab.rootNode, "node_reassign_mode");
    bindButton(reassign, "btn_complete", [this] { onButtonCompleteReassign(); });
    for (const engine::Node* mode : {get, reassign})
        bindButton(mode, "btn_cancel", [this] { changeUiMode(UiMode::Normal); });
}

void LayerAttribute::bindButton(const engine::Node* parent, std::string_view name, Callback action)
{
    onClick(requireChild(parent, name), [action = std::move(action)] {
        playButtonSound();
        action();
    });
}

void LayerAttribute::OnEnter()
{
    LayerHomePageBase::OnEnter();
    onButtonTab(AttributeType::Battle);
    updateInitialUi();
    updateGetButtionNewMark();
}

void LayerAttribute::OnPageHide()
{
    changeUiMode(UiMode::Normal);
}

void LayerAttribute::OnAniEnded(const std::string& name)
{
    LayerHomePageBase::OnAniEnded(name);
    if (isClosingSlide(name))
        TutorialManager::PostTutorialStepEndMessage("OPEN_HOME_TAB");
}

void LayerAttribute::OnCheckBoxClick(engine::Node*, bool, const std::string& name, const engine::Value& value)
{
    if (name != "tab")
        return;
    playButtonSound();
    onButtonTab(static_cast<AttributeType>(value.asInt()));
}

void LayerAttribute::autoUpdate(float dt)
{
    for (TabUi& tab : m_tabUis) {
        if (tab.tooltipTime > 0 && (tab.tooltipTime -= dt) <= 0)
            tab.attributeTooltip->hideTooltip();
    }
}

bool LayerAttribute::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "attribute_get_popup_closed")) {
        hideSelection(currentTab());
    } else if (isMessage(message, "attribute_reassign_popup_closed")) {
        changeUiMode(UiMode::Normal);
    } else {
        return LayerHomePageBase::HandleMessage(message);
    }
    return true;
}

void LayerAttribute::onButtonTab(AttributeType type)
{
    m_currentTab = type;
    for (const TabUi& tab : m_tabUis) {
        tab.checkBox->setSelected(tab.type == type);
        tab.rootNode->setVisible(tab.type == type);
        if (tab.type != type)
            tab.attributeTooltip->hideTooltip();
    }
}

void LayerAttribute::onButtonAttribute(int index)
{
    TabUi& tab = currentTab();
    if (tab.uiMode == UiMode::Reassign)
        return;

    const AttributeUi& card = tab.attributeUis[index];
    tab.selectedIndex = index;
    updateTooltipText(tab);
    tab.attributeTooltip->showTooltip(card.tooltipViewMode);
    tab.attributeTooltip->getNode()->setPosition(card.slotNode->getPosition() + tab.tooltipOffset);
    tab.tooltipTime = kTooltipSeconds;

    if (tab.uiMode != UiMode::Get)
        return;
    if (!tab.selectionEffect->isVisible()) {
        tab.selectionEffect->setVisible(true);
        GetActionTimelineByNode(tab.selectionEffect)->playAll(true);
    }
    tab.selectionEffect->setPosition(card.slotNode->getPosition());
}

void LayerAttribute::hideSelection(const TabUi& tab)
{
    GetActionTimelineByNode(tab.selectionEffect)->stop();
    tab.selectionEffect->setVisible(false);
}

// Whatever was chosen or edited in the mode before is dropped.
void LayerAttribute::changeUiMode(UiMode mode)
{
    TabUi& tab = currentTab();
    tab.uiMode = mode;
    for (const auto& [nodeMode, node] : tab.modeNodes)
        node->setVisible(nodeMode == mode);
    hideSelection(tab);

    tab.remainingPoints = 0;
    for (AttributeUi& card : tab.attributeUis) {
        card.reassignLevel = card.savedLevel();
        card.showReassigning(mode == UiMode::Reassign);
    }
    updateReassignLevels(tab);
}

void LayerAttribute::updateInitialUi()
{
    for (const TabUi& tab : m_tabUis)
        updateTab(tab);
    changeUiMode(UiMode::Normal);
}

void LayerAttribute::updateGetButtionNewMark()
{
    const UserInfoManager& user = *UserInfoManager::getInstance();
    const TabUi& tab = currentTab();
    setChildVisible(tab.rootNode, "icon_new",
                    tab.isBattle() ? user.canGetNewBattleAttribute() : user.canGetNewGrowthAttribute());
}

void LayerAttribute::updateTab(const TabUi& tab)
{
    updateAttributeState(tab);
    updateCost(tab);
    updateTooltipText(tab);
}

void LayerAttribute::updateAttributeState(const TabUi& tab)
{
    for (const AttributeUi& card : tab.attributeUis)
        card.showSavedLevel();
    const int total = Attributes::total(tab.type);
    setChildText(tab.rootNode, "text_acquired_ability_count", countText("ABILITY_ACQUIRED_COUNT", total));

    // A lack of gold leaves the button usable, and is told when it is pressed.
    const std::optional<Price> price = nextPrice(tab.type);
    const bool isReady =
        tab.isBattle() ? total < userStore().character.level : price && fundsFor(tab.type) >= price->needed;
    setChildUsable(tab.rootNode, "btn_get_attribute", price && isReady);
    if (tab.isBattle())
        updateLevelCondition(tab, isReady);
    else
        updateBadgePoints(tab, isReady);
}

void LayerAttribute::updateLevelCondition(const TabUi& tab, bool isMet)
{
    setChildVisible(tab.rootNode, "node_get_ready", isMet);
    setChildVisible(tab.rootNode, "node_get_not_ready", !isMet);
    setChildText(tab.rootNode, "text_need_level", std::to_string(userStore().character.level + 1));

    // The sentence is in three pieces, for their colours.
    const auto piece = [&](int n) { return requireChild(tab.rootNode, formatText("ABILITY_GET_CONDITION_%d", n)); };
    placeAfter(piece(1), piece(0), 2);
    placeAfter(piece(2), piece(1), 5);
}

void LayerAttribute::updateBadgePoints(const TabUi& tab, bool areEnough)
{
    const auto reached = ResourceManager::getInstance()->m_ability2UpgradeList->getData(Attributes::total(tab.type));
    const int points = fundsFor(tab.type);
    const int remaining = points - (reached ? reached->cumulativeCost : 0);
    tab.remainingBadgeText->SetString(
        uiText(areEnough ? "REMAINING_BADGE_POINT" : "REMAINING_BADGE_POINT_RED", remaining, points));
    placeAfter(requireChild(tab.rootNode, "btn_badge_info"), tab.remainingBadgeText->GetText());
}

void LayerAttribute::updateCost(const TabUi& tab)
{
    const auto showCost = [&](UiMode mode, const char* button, const std::string& cost) {
        setChildText(requireChild(tab.modeNodes.at(mode), button), "text_cost", cost);
    };

    const std::optional<Price> price = nextPrice(tab.type);
    const std::string acquireCost = price ? std::to_string(price->cost) : "MAX";
    showCost(UiMode::Normal, "btn_get_attribute", acquireCost);
    showCost(UiMode::Get, "btn_complete", acquireCost);

    const bool hasLevels = Attributes::total(tab.type) > 0;
    const std::string gems = std::to_string(hasLevels ? reassignCost() : 0);
    showCost(UiMode::Normal, "btn_reassign", gems);
    showCost(UiMode::Reassign, "btn_complete", gems);
    setChildUsable(tab.rootNode, "btn_reassign", hasLevels);
}

void LayerAttribute::updateTooltipText(const TabUi& tab)
{
    if (tab.selectedIndex == kNoSelection)
        return;
    const AttributeUi& card = tab.attributeUis[tab.selectedIndex];
    tab.attributeTooltip->setTooltipText(card.tooltipViewMode, card.tooltipText());
}

void LayerAttribute::updateReassignLevels(const TabUi& tab)
{
    for (const AttributeUi& card : tab.attributeUis)
        card.showReassignLevel(tab.remainingPoints > 0);
    setChildText(tab.rootNode, "text_remaining_points", countText("REMAINING_ABILITY_POINT", tab.remainingPoints));
}
