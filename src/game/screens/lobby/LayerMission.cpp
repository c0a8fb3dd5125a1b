/*
 * Binds the mission popup's widgets once in SetupKanvoScene; later calls only put new texts into
 * them. The quest list makes its rows through a factory that gives each row this popup as its
 * delegate, and registerButtonCallbacks ties a row's reward button to its index here. A claim goes
 * to the quest list, and a posted message then leads back to HandleMessage, which redraws the
 * rows. The attribute buttons share one tooltip: m_selectedIndex says whose text it holds and
 * m_tooltipTime how long it still stays.
 */
#include "game/screens/lobby/LayerMission.h"

#include "game/data/DataItemOptionList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/screens/attributes/Attributes.h"
#include "game/screens/lobby/RewardViews.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerMission);

namespace {

constexpr int kEagerRowCount = 9;
// Both ends of the range count, hence the 1: values 10 to 17 would give 8 attributes.
constexpr int kAttributeCount =
    toInt(enOptionType::MissionAttributeLast) - toInt(enOptionType::MissionAttributeFirst) + 1;
constexpr int kAttributeColumns = 4;
constexpr float kTooltipSeconds = 3;
// The blocker is raised and lifted under the same key, so both calls have to use this constant.
constexpr const char* kClaimBlocker = "receive_reward";

} // namespace

void LayerMission::SetupKanvoScene()
{
    UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
    bindCloseButtons();
    bindAttributes();
    totalProgressText = find<engine::ui::Text>("text_total_progress");
    // The factory captures this popup, which owns the quest list and so outlives the callback.
    m_quests = std::make_unique<QuestList>(
        find<engine::ui::ListView>("listview"), QuestCategory::Mission, kEagerRowCount,
        [this](engine::ui::Widget* item, int row) { return std::make_unique<ListItemMission>(item, *this, row); });
}

void LayerMission::bindAttributes()
{
    const engine::Node* bar = find("node_attribute_btns");
    m_attributeTooltip = MiniTooltip::create(requireChild(bar, "csb_tooltip"));

    for (int index = 0; index < kAttributeCount; ++index) {
        const enOptionType id = enOptionType::MissionAttributeFirst + index;
        engine::Node* node = bar->findChild(formatText("csb_btn_%d", index));
        const auto option = ResourceManager::getInstance()->m_itemOptionList->getData(id);
        // The buttons capture their index into m_attributeUis, so a skipped entry would shift all
        // later ones. A gap therefore ends the set-up.
        if (!node || !option)
            return engine::stopApplication("a mission attribute lacks its button or its record");

        engine::Node* button = requireChild(node, "button");
        onButton(button, [this, index] { onButtonAttribute(index); });
        shrinkWhilePressed(button, requireChild(button, "node"));
        setChildText(button, "text_name", option->option_g);
        setChildImage(node, "icon", UiUtil::getAttributeButtonIconPath(id));

        // A tooltip reaches towards the middle of the screen.
        const bool onTheLeft = index % kAttributeColumns < kAttributeColumns / 2;
        // With four columns, index 1 is in column 1 and opens to the right, while index 6 is in
        // column 2 and opens to the left.
        m_attributeUis.push_back({id, onTheLeft ? MiniTooltip::ViewMode::Right : MiniTooltip::ViewMode::Left, node});
    }
    // The scene file places the tooltip for the first button, and this distance is reused for the
    // others. A tooltip at (120, 80) and a first button at (100, 30) give (20, 50).
    m_tooltipOffset = m_attributeTooltip->getNode()->getPosition() - m_attributeUis.front().node->getPosition();
}

void LayerMission::registerButtonCallbacks(int index, engine::ui::Widget* rewardButton, engine::Node* scaleNode)
{
    onClick(rewardButton, [this, index] { onButtonReceiveReward(index); });
    shrinkWhilePressed(rewardButton, scaleNode);
}

void LayerMission::OnEnter()
{
    updateInitialUi();
    m_quests->refreshListview();
    updateScore();
    LobbyPopup::OnEnter();
}

// Zero or less means that no tooltip is waiting to close, so hideTooltip runs once per showing.
// With steps of 0.5 seconds, the sixth call after a tap hides it.
void LayerMission::autoUpdate(float dt)
{
    if (m_tooltipTime <= 0)
        return;
    m_tooltipTime -= dt;
    if (m_tooltipTime <= 0)
        m_attributeTooltip->hideTooltip();
}

bool LayerMission::HandleMessage(const MessagePtr& message)
{
    if (isMessage(message, "refresh_mission_listview")) {
        SetTouchBlockerVisible(false, kClaimBlocker);
        m_quests->refreshListview();
    } else if (isMessage(message, "attribute_get_popup_closed") ||
               isMessage(message, "attribute_reassign_popup_closed")) {
        // Those popups can change the saved attributes, so the abilities are worked out again
        // before the level labels and the text of a tooltip that may be open are renewed.
        UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();
        updateInitialUi();
    } else {
        return LobbyPopup::HandleMessage(message);
    }
    return true;
}

// A tap while the tooltip is open moves it to the new button and starts the full time again.
void LayerMission::onButtonAttribute(int index)
{
    const AttributeUi& attribute = m_attributeUis[index];
    m_selectedIndex = index;
    updateTooltipText();
    m_attributeTooltip->showTooltip(attribute.tooltipViewMode);
    m_attributeTooltip->getNode()->setPosition(attribute.node->getPosition() + m_tooltipOffset);
    m_tooltipTime = kTooltipSeconds;
}

void LayerMission::onButtonReceiveReward(int row)
{
    // Only a successful claim raises the blocker and posts the message whose handling lifts it, so
    // a refused claim leaves nothing blocked.
    if (m_quests->claimReward(row)) {
        SetTouchBlockerVisible(true, kClaimBlocker);
        postMessage("refresh_mission_listview");
    }
    updateScore();
}

void LayerMission::updateScore()
{
    if (totalProgressText)
        totalProgressText->setText(m_quests->getScoreText());
}

void LayerMission::updateInitialUi()
{
    updateAttributeState();
    updateTooltipText();
}

void LayerMission::updateAttributeState()
{
    for (const AttributeUi& attribute : m_attributeUis)
        setChildText(attribute.node, "text_level", formatText("Lv.%d", Attributes::saved(attribute.optionId).level));
}

void LayerMission::updateTooltipText()
{
    // Nothing is selected before the first tap, yet OnEnter already comes through here. The
    // selection outlasts the tooltip, so a later refresh still renews the last text.
    if (m_selectedIndex < 0)
        return;
    const AttributeUi& attribute = m_attributeUis[m_selectedIndex];
    const ItemOption option = Attributes::saved(attribute.optionId);
    // The text is set for the same view mode that onButtonAttribute passes to showTooltip. Only
    // the value stands between the && marks with the colour code.
    m_attributeTooltip->setTooltipText(attribute.tooltipViewMode,
                                       formatText("%s &&00:%s:%s&&", Attributes::descriptionText(attribute.optionId),
                                                  ResourceManager::GetConstantString("COLOR_CODE_SKY"),
                                                  Attributes::signedValueText(option.value, option.kind)));
}
