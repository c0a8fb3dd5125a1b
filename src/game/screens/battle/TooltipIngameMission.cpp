/*
 * Brings the mission panel up to date when it opens. showTooltip walks the screen's mission lines,
 * takes the changed flag off each one and has redraw rewrite those that had it, then widens the
 * background before the panel becomes visible.
 */
#include "game/screens/battle/TooltipIngameMission.h"

#include "game/data/DataIngameMission.h"
#include "game/data/UiUtil.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

// Answers by how much the line is now wider than the scene file has it.
float redraw(const LayerInGameVexloDefense::MissionUi& line)
{
    if (line.step > 0)
        line.crystal->setPicture(UiUtil::getMissionCrystalPath(line.step - 1));

    // With a maxStep of 5, a completedStep of 4 counts as achieved, while 3 still shows progress
    // such as 7/10.
    const bool achieved = line.completedStep + 1 >= line.missionData->maxStep;
    const std::string progress =
        achieved ? uiText("MISSION_ACHIEVED") : formatText("%d/%d", line.currentValue, line.targetValue);
    line.missionText->SetString(formatText("%s &&02:@LIGHT_GREEN:[%s]&&", line.lineText, progress));

    // Measured after the new text is set, since the reward is placed at its right end.
    const engine::Rect textBox = line.missionText->GetText()->getBoundingBox();
    line.rewardNode->setPositionX(textBox.maxX());
    return (textBox.size.width - line.missionTextWidth) +
           (line.scoreTextNode->getBoundingBox().size.width - line.scoreTextWidth);
}

} // namespace

std::shared_ptr<TooltipIngameMission> TooltipIngameMission::create(engine::Node* node, LayerInGameVexloDefense* screen)
{
    auto tooltip = std::make_shared<TooltipIngameMission>(node, screen);
    tooltip->initResources();
    return tooltip;
}

void TooltipIngameMission::initResources()
{
    m_background = requireChild(getNode(), "tooltip_right");
    m_baseWidth = m_background->getBoundingBox().size.width;
}

void TooltipIngameMission::showTooltip()
{
    // Starting from the present size means the panel can grow but does not shrink. Growth is added
    // to m_baseWidth, so repeated redraws don't pile up.
    engine::Size size = m_background->getSize();
    for (auto& [mission, line] : m_screen->getMissionUis()) {
        if (std::exchange(line.changed, false))
            size.width = std::max(size.width, m_baseWidth + redraw(line));
    }
    m_background->setSize(size);
    TooltipPanel::showTooltip();
}
