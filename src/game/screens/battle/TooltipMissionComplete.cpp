/*
 * Fills the bubble for one mission step and switches its panel on and off. updateTooltipText
 * copies the texts from the screen's mission line and fits the panel to them; showTooltip
 * refreshes nothing, so the update has to come first. Visibility is that of the "tooltip_right"
 * panel, not of the node that getNode returns.
 */
#include "game/screens/battle/TooltipMissionComplete.h"

#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::ui::Text;

std::shared_ptr<TooltipMissionComplete> TooltipMissionComplete::create(engine::Node* node,
                                                                       LayerInGameVexloDefense* screen)
{
    auto tooltip = std::make_shared<TooltipMissionComplete>(node, screen);
    tooltip->initResources();
    return tooltip;
}

void TooltipMissionComplete::initResources()
{
    engine::Node* panel = requireChild(m_node, "tooltip_right");
    m_ui = {
        .panel = panel,
        .crystal = requireChild<engine::ui::ImageView>(panel, "img_mission"),
        .level = requireChild<Text>(panel, "text_level"),
        .mission = requireChild<Text>(panel, "text_mission"),
        .reward = requireChild<Text>(panel, "reward_0"),
        .score = requireChild<Text>(panel, "reward_1"),
    };
    hideTooltip();

    // The reward icon depends on the game mode and is chosen once, here: mana in PvP, score in the
    // other modes.
    const bool isPvp = UserInfoManager::getInGameInfo()->gameMode == GameMode::Pvp;
    setChildVisible(panel, "icon_mana", isPvp);
    setChildVisible(panel, "icon_score", !isPvp);
}

void TooltipMissionComplete::updateTooltipText(IngameMissionType mission)
{
    constexpr float kRightMargin = 30;

    // The mission must have a line on the screen, because at() throws for an unknown key.
    const auto& line = m_screen->getMissionUis().at(mission);
    m_ui.crystal->setPicture(UiUtil::getMissionCrystalPath(line.step));
    // Steps count from 0, so step 2 reads "Lv.3".
    m_ui.level->setText(formatText("Lv.%d", line.step + 1));
    m_ui.mission->setText(line.descriptionText);
    m_ui.reward->setText(line.rewardText);
    m_ui.score->setText(line.scoreText);

    // Runs after the texts are set, because the longer one decides the width: right edges at 210
    // and 240 give a panel 270 wide.
    const float right = std::max(m_ui.score->getBoundingBox().maxX(), m_ui.mission->getBoundingBox().maxX());
    m_ui.panel->setSize({right + kRightMargin, m_ui.panel->getSize().height});
}

void TooltipMissionComplete::showTooltip()
{
    m_ui.panel->setVisible(true);
}

void TooltipMissionComplete::hideTooltip()
{
    m_ui.panel->setVisible(false);
}

bool TooltipMissionComplete::isShowing() const
{
    return m_ui.panel->isVisible();
}
