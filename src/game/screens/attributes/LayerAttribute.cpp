/*
 * Builds the two tabs of the attribute page and keeps their levels, prices and buttons in step
 * with the player's record. Setup fills a TabUi per group from the scene and must run before the
 * page is entered, because the later calls use the nodes found there. Clicks act on currentTab(),
 * while the update functions redraw the tab they are given from saved data. changeUiMode() moves
 * the current tab between its normal, get and reassign modes, and messages from the result popups
 * bring it back to a neutral state.
 */
#include "game/screens/attributes/LayerAttribute.h"

#include "game/data/DataAbility2UpgradeList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"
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

void showText(engine::ui::Text* text, const std::string& string)
{
    if (text)
        text->setText(string);
}

void showNode(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// The right edge is measured at the time of the call, so the text before must already be final. An
// edge at 120 with an overlap of 2 puts the node at 118.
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
    TabUi& tab = tabUis[toInt(type)];
    tab.type = type;
    // A reference to the array's slot, so the assignment below stores the check box in the member.
    engine::ui::CheckBox*& checkBox = tabCheckBoxes[toInt(type)];
    checkBox = requireChild<engine::ui::CheckBox>(find("node_tab"), formatText("tab_%d", type));
    // The type travels as the value of the check box, and OnCheckBoxClick() casts it back.
    bindCheckBox(checkBox, "tab", toInt(type));
    tab.rootNode = find(rootName);
    setupCards(tab);
    setupModes(tab);
}

void LayerAttribute::setupCards(TabUi& tab)
{
    const engine::Node* cards = requireChild(tab.rootNode, "node_attribute_btns");
    // The scene file shows the tooltip over the first card; the other cards put it as far from themselves.
    engine::Node* tooltip = requireChild(cards, "csb_tooltip");
    tab.attributeTooltip = MiniTooltip::create(tooltip);
    engine::Vec2 tooltipOffset;
    for (int index = 0; index < Attributes::kPerType; ++index) {
        engine::Node* slot = requireChild(cards, formatText("csb_btn_%d", index));
        if (!slot) {
            engine::stopApplication("the attribute page lacks a card");
            return;
        }
        // With the tooltip at (100, 260) and the first card at (100, 200) the offset is (0, 60),
        // so a card at (300, 200) gets its tooltip at (300, 260).
        if (index == 0)
            tooltipOffset = tooltip->getPosition() - slot->getPosition();
        // Slots that are not offered are hidden but still get a card, so a card's index stays
        // equal to its distance from the group's first id.
        slot->setVisible(index < Attributes::offeredCount(tab.type));
        // The view mode follows the column in rows of three: card 5 is in column 2 and gets Left.
        const AttributeUi& card = tab.attributeUis.emplace_back(slot, Attributes::firstOf(tab.type) + index,
                                                                kTooltipViewModes[index % kTooltipViewModes.size()],
                                                                slot->getPosition() + tooltipOffset);
        // The handlers capture the index, not the card, because the vector may move its cards as
        // it grows. They look the card up in the current tab, the one whose root is visible.
        bindButton(card.button, [this, index] { onButtonAttribute(index); });
        bindButton(card.plusButton, [this, index] { onButtonPlusAttributeLevel(index); });
        bindButton(card.minusButton, [this, index] { onButtonMinusAttributeLevel(index); });
    }

    tab.selectionEffect = requireChild(cards, "csb_selection_fx");
    tab.selectionTimeline = GetActionTimelineByNode(tab.selectionEffect);
    hideSelection(tab);
}

void LayerAttribute::setupModes(TabUi& tab)
{
    const auto costText = [](const engine::Node* button) {
        return requireChild<engine::ui::Text>(button, "text_cost");
    };
    const engine::Node* root = tab.rootNode;
    tab.getReadyNode = requireChild(root, "node_get_ready");
    if (tab.isBattle()) { // growth levels wait for badge points, not for the account level
        tab.getNotReadyNode = requireChild(root, "node_get_not_ready");
        tab.needLevelText = requireChild<engine::ui::Text>(root, "text_need_level");
    }
    tab.acquiredCountText = requireChild<engine::ui::Text>(root, "text_acquired_ability_count");
    tab.remainingPointsText = requireChild<engine::ui::Text>(root, "text_remaining_points");

    const engine::Node* normal = tab.modeNodes[UiMode::Normal] = requireChild(root, "node_normal_mode");
    tab.getButton = requireChild<engine::ui::Widget>(normal, "btn_get_attribute");
    tab.acquireCostText = costText(tab.getButton);
    // Read during setup, before updateCost() can turn the text red, or the scene's own colour
    // would be lost.
    if (tab.acquireCostText)
        tab.costColor = tab.acquireCostText->getTextColor();
    tab.getNewMark = requireChild(tab.getButton, "icon_new");
    if (tab.getNewMark)
        tab.getNewMark->setVisible(false);
    bindButton(tab.getButton, [this] { onButtonGetAttribute(); });
    tab.reassignButton = requireChild<engine::ui::Widget>(normal, "btn_reassign");
    tab.reassignCostText = costText(tab.reassignButton);
    bindButton(tab.reassignButton, [this] { onButtonReassignAttributes(); });
    if (!tab.isBattle()) {
        tab.remainingBadgeText =
            UiTextMultiColor::create(requireChild<engine::ui::Text>(normal, "text_remaining_point"));
        tab.badgeInfoButton = requireChild(normal, "btn_badge_info");
        bindButton(tab.badgeInfoButton, [this] { onButtonBadgePointInfo(); });
    }

    const engine::Node* get = tab.modeNodes[UiMode::Get] = requireChild(root, "node_get_mode");
    tab.getCompleteButton = requireChild(get, "btn_complete");
    tab.getCompleteCostText = costText(tab.getCompleteButton);
    bindButton(tab.getCompleteButton, [this] { onButtonCompleteGetAttribute(); });
    tab.getCancelButton = requireChild(get, "btn_cancel");
    bindButton(tab.getCancelButton, [this] { onButtonCancelGetAttribute(); });

    const engine::Node* reassign = tab.modeNodes[UiMode::Reassign] = requireChild(root, "node_reassign_mode");
    tab.reassignCompleteButton = requireChild(reassign, "btn_complete");
    tab.reassignCompleteCostText = costText(tab.reassignCompleteButton);
    bindButton(tab.reassignCompleteButton, [this] { onButtonCompleteReassign(); });
    tab.reassignCancelButton = requireChild(reassign, "btn_cancel");
    bindButton(tab.reassignCancelButton, [this] { onButtonCancelReassign(); });
}

void LayerAttribute::bindButton(engine::Node* button, Callback action)
{
    // The action is moved into the handler, which outlives this call.
    onClick(button, [action = std::move(action)] {
        playButtonSound();
        action();
    });
}

void LayerAttribute::OnEnter()
{
    LayerHomePageBase::OnEnter();
    // The tab is chosen first because updateInitialUi() redraws both tabs but puts just the
    // current one into normal mode.
    onButtonTab(AttributeType::Battle);
    updateInitialUi();
    updateGetButtionNewMark();
}

void LayerAttribute::OnPageHide()
{
    // Leaving the page drops a reassignment that was not completed.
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
    for (TabUi& tab : tabUis) {
        // Time is taken off only while some is left, so the tooltip is hidden once, at the
        // crossing: 0.01 left and a step of 0.016 gives -0.006, and the next step skips the tab.
        if (tab.tooltipTime > 0 && (tab.tooltipTime -= dt) <= 0)
            tab.attributeTooltip->hideTooltip();
    }
}

bool LayerAttribute::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "attribute_get_popup_closed")) {
        // Only the highlight goes; the tab's mode is left as it is.
        hideSelection(currentTab());
    } else if (isMessage(message, "attribute_reassign_popup_closed")) {
        // Besides switching the nodes, this reloads the working levels from the saved ones.
        changeUiMode(UiMode::Normal);
    } else {
        return LayerHomePageBase::HandleMessage(message);
    }
    return true;
}

void LayerAttribute::onButtonBadgePointInfo()
{
    LayerManager::Show("LayerBadgePointInfo");
}

void LayerAttribute::onButtonTab(AttributeType type)
{
    // Set before the rest, since the update of the new mark at the end reads the current tab.
    m_currentTab = type;
    for (const TabUi& tab : tabUis) {
        tabCheckBoxes[toInt(tab.type)]->setSelected(tab.type == type);
        tab.rootNode->setVisible(tab.type == type);
        if (tab.type != type)
            tab.attributeTooltip->hideTooltip();
    }
    // Each tab's button has a mark of its own, which tells of that tab's next level.
    updateGetButtionNewMark();
}

void LayerAttribute::onButtonAttribute(int index)
{
    TabUi& tab = currentTab();
    // While levels are being dealt out, the cards answer to their plus and minus buttons alone.
    if (tab.uiMode == UiMode::Reassign)
        return;

    const AttributeUi& card = tab.attributeUis[index];
    // updateTooltipText() reads the selection, so it is set first. It is kept in normal mode too,
    // where a tap just explains the attribute.
    tab.selectedIndex = index;
    updateTooltipText(tab);
    tab.attributeTooltip->showTooltip(card.tooltipViewMode);
    tab.attributeTooltip->getNode()->setPosition(card.tooltipPosition);
    // Another tap starts the time afresh.
    tab.tooltipTime = kTooltipSeconds;

    if (tab.uiMode != UiMode::Get)
        return;
    // The animation is started only if the effect was hidden, so moving from card to card does not
    // restart it.
    if (!tab.selectionEffect->isVisible()) {
        tab.selectionEffect->setVisible(true);
        tab.selectionTimeline->playAll(true);
    }
    tab.selectionEffect->setPosition(card.slotNode->getPosition());
}

// The selected index is left alone, so updateTooltipText() can still refresh the text of the last
// card tapped.
void LayerAttribute::hideSelection(const TabUi& tab)
{
    tab.selectionTimeline->stop();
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

    // With no spare points the plus buttons start out disabled, so a level must be taken off one
    // card before another can gain it. The working levels are reset before the redraw below, which
    // displays them.
    tab.remainingPoints = 0;
    for (AttributeUi& card : tab.attributeUis) {
        card.reassignLevel = card.savedLevel();
        card.showReassigning(mode == UiMode::Reassign);
    }
    updateReassignLevels(tab);
}

void LayerAttribute::updateInitialUi()
{
    for (TabUi& tab : tabUis)
        updateTab(tab);
    changeUiMode(UiMode::Normal);
}

void LayerAttribute::updateGetButtionNewMark()
{
    const UserInfoManager& user = *UserInfoManager::getInstance();
    const TabUi& tab = currentTab();
    if (tab.getNewMark)
        tab.getNewMark->setVisible(tab.isBattle() ? user.canGetNewBattleAttribute() : user.canGetNewGrowthAttribute());
}

void LayerAttribute::updateTab(TabUi& tab)
{
    updateAttributeState(tab);
    updateCost(tab);
    updateTooltipText(tab);
}

void LayerAttribute::updateAttributeState(TabUi& tab)
{
    for (const AttributeUi& card : tab.attributeUis)
        card.showSavedLevel();
    // The saved levels are summed afresh, so the count follows the record and not an earlier
    // display.
    const int total = tab.acquiredCount = Attributes::total(tab.type);
    showText(tab.acquiredCountText, countText("ABILITY_ACQUIRED_COUNT", total));

    // A lack of gold leaves the button usable, and is told when it is pressed.
    const std::optional<Price> price = nextPrice(tab.type);
    // At account level 10, a battle total of 9 allows one more level and a total of 10 does not.
    // Growth compares the badge points held with what the next level needs.
    const bool isReady =
        tab.isBattle() ? total < userStore().character.level : price && fundsFor(tab.type) >= price->needed;
    // Without a price there is no further level, and the button is disabled even if the account
    // level would allow one.
    setUsable(tab.getButton, price && isReady);
    if (tab.isBattle())
        updateLevelCondition(tab, isReady);
    else
        updateBadgePoints(tab, isReady);
}

void LayerAttribute::updateLevelCondition(const TabUi& tab, bool isMet)
{
    showNode(tab.getReadyNode, isMet);
    showNode(tab.getNotReadyNode, !isMet);
    // One battle level is allowed per account level, so a player at level 10 who has used all 10
    // must reach 11.
    showText(tab.needLevelText, std::to_string(userStore().character.level + 1));

    // The sentence is in three pieces, for their colours.
    const auto piece = [&](int n) { return requireChild(tab.rootNode, formatText("ABILITY_GET_CONDITION_%d", n)); };
    // Placed from left to right, because each position depends on the piece before it.
    placeAfter(piece(1), piece(0), 2);
    placeAfter(piece(2), piece(1), 5);
}

void LayerAttribute::updateBadgePoints(TabUi& tab, bool areEnough)
{
    const auto reached = ResourceManager::getInstance()->m_ability2UpgradeList->getData(Attributes::total(tab.type));
    const int points = fundsFor(tab.type);
    // The cost is cumulative up to the present total, and no record means nothing is spent. With
    // 30 points and a cumulative cost of 18, the text is given 12 remaining out of 30.
    tab.spentBadgePoints = reached ? reached->cumulativeCost : 0;
    tab.remainingBadgePoints = points - tab.spentBadgePoints;
    tab.remainingBadgeText->SetString(
        uiText(areEnough ? "REMAINING_BADGE_POINT" : "REMAINING_BADGE_POINT_RED", tab.remainingBadgePoints, points));
    // Done after the text is set, since the width of the new string decides where the button goes.
    placeAfter(tab.badgeInfoButton, tab.remainingBadgeText->GetText());
}

void LayerAttribute::updateCost(const TabUi& tab)
{
    const std::optional<Price> price = nextPrice(tab.type);
    const std::string acquireCost = price ? std::to_string(price->cost) : "MAX";
    showText(tab.acquireCostText, acquireCost);
    showText(tab.getCompleteCostText, acquireCost);
    // Gold that falls short turns the price red, as on every other gold price; the press still says why.
    const bool isShort = tab.isBattle() && price && fundsFor(tab.type) < price->needed;
    for (engine::ui::Text* text : {tab.acquireCostText, tab.getCompleteCostText}) {
        // The colour is written in both cases, so a red price returns to the scene's colour once
        // the gold suffices. Growth prices stay out of this, as a lack of badge points is shown by
        // the badge text.
        if (text)
            text->setTextColor(isShort ? UiUtil::getCommonColor4B(CommonColor::Red) : tab.costColor);
    }

    const bool hasLevels = Attributes::total(tab.type) > 0;
    // A tab without levels has nothing to deal out, so its price is 0 and its button is disabled.
    const std::string gems = std::to_string(hasLevels ? reassignCost() : 0);
    showText(tab.reassignCostText, gems);
    showText(tab.reassignCompleteCostText, gems);
    setUsable(tab.reassignButton, hasLevels);
}

void LayerAttribute::updateTooltipText(const TabUi& tab)
{
    // Nothing is selected before the first tap, and -1 must not be used as an index.
    if (tab.selectedIndex == kNoSelection)
        return;
    const AttributeUi& card = tab.attributeUis[tab.selectedIndex];
    tab.attributeTooltip->setTooltipText(card.tooltipViewMode, card.tooltipText());
}

void LayerAttribute::updateReassignLevels(const TabUi& tab)
{
    // All cards are redrawn, not just the one that changed, because gaining the first spare point
    // or placing the last one affects the plus buttons of the whole tab.
    for (const AttributeUi& card : tab.attributeUis)
        card.showReassignLevel(tab.remainingPoints > 0);
    showText(tab.remainingPointsText, countText("REMAINING_ABILITY_POINT", tab.remainingPoints));
}
