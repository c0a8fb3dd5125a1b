/*
 * Shows fusion ranks as number pictures, one for each numbered sprite found in the panel.
 */
#include "game/screens/battle/TooltipFusionRankInfo.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"

#include <algorithm>

std::shared_ptr<TooltipFusionRankInfo> TooltipFusionRankInfo::create(engine::Node* node)
{
    auto tooltip = std::make_shared<TooltipFusionRankInfo>(node);
    tooltip->initResources();
    return tooltip;
}

void TooltipFusionRankInfo::initResources()
{
    // Stops at the first gap: with "num_0", "num_1" and "num_3" present, only two slots exist.
    for (int slot = 0; auto* number = getNode()->findChild<engine::Sprite>(formatText("num_%d", slot)); ++slot)
        m_numbers.push_back(number);
}

void TooltipFusionRankInfo::updateRankImage(int slot, int rank)
{
    constexpr int kHighestPicture = 15;

    if (!engine::verify(slot >= 0 && slot < std::ssize(m_numbers)) || !engine::verify(rank > 0))
        return;
    // Ranks above 15 share the picture for 15, so rank 18 looks like 15.
    m_numbers[slot]->setPicture(formatText("common/image/common2/rank_number_%d.png", std::min(rank, kHighestPicture)));
}
