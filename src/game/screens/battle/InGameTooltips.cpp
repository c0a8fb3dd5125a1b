/*
 * Connects the info panels for boss, tower, wave and fusion rank to a button on each side of the
 * screen, and shows a panel while a button is held. bindTooltips has to run first: it creates the
 * panels and fills tooltipUis, which the touch handler and the visibility methods work on. Each
 * entry there knows its partner on the other side, and both point to the same panel.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/TooltipBossInfo.h"
#include "game/screens/battle/TooltipFusionRankInfo.h"
#include "game/screens/battle/TooltipTowerInfo.h"
#include "game/screens/battle/TooltipWaveInfo.h"
#include "platform/engine/ui/Widget.h"

#include <algorithm>

using engine::ui::TouchPhase;
using engine::ui::Widget;

namespace {

bool isOnLeft(IngameTooltipType type)
{
    // Relies on the order of the enum: each left type has an even value and its right partner the
    // next odd one. bindTooltipButtons counts on the same pairing when it adds 1.
    return toInt(type) % 2 == 0;
}

} // namespace

std::shared_ptr<TooltipTowerInfoInterface> LayerInGameVexloDefense::getTowerInfoTooltip() const
{
    return towerInfoTooltip;
}

std::shared_ptr<TooltipFusionRankInfoInterface> LayerInGameVexloDefense::getFusionRankInfoTooltip() const
{
    // Empty unless the event rule is EventHpOnly.
    return fusionRankInfoTooltip;
}

void LayerInGameVexloDefense::bindTooltips()
{
    const engine::Node* panels = requireChild(uiRootNode, "node_players");
    bossInfoTooltip = TooltipBossInfo::create(requireChild(panels, "csb_tooltip_boss"), this);
    towerInfoTooltip = TooltipTowerInfo::create(requireChild(panels, "csb_tooltip_tower"));
    waveInfoTooltip = TooltipWaveInfo::create(requireChild(panels, "csb_tooltip_wave"), this);
    engine::Node* ranks = requireChild(panels, "csb_tooltip_rank");
    // Under other rules the tooltip stays empty, which makes bindTooltipButtons hide its buttons
    // as well.
    if (inGameInfo->eventRule == GameRule::EventHpOnly)
        fusionRankInfoTooltip = TooltipFusionRankInfo::create(ranks);
    else
        ranks->removeFromParent();

    bindTooltipButtons("img_boss_info", IngameTooltipType::BossLeft, bossInfoTooltip);
    bindTooltipButtons("img_tower_info", IngameTooltipType::TowerLeft, towerInfoTooltip);
    bindTooltipButtons("img_wave_info", IngameTooltipType::WaveLeft, waveInfoTooltip);
    bindTooltipButtons("img_fusion_rank_info", IngameTooltipType::FusionRankLeft, fusionRankInfoTooltip);
    // Both sides are updated after the binding, because the method goes through tooltipUis.
    updateTooltipButtonVisibility(true);
    updateTooltipButtonVisibility(false);
}

void LayerInGameVexloDefense::bindTooltipButtons(const char* name, IngameTooltipType left,
                                                 const std::shared_ptr<TooltipInterface>& tooltip)
{
    const auto right = static_cast<IngameTooltipType>(toInt(left) + 1);
    for (const IngameTooltipType type : {left, right}) {
        auto* button = requireChild<Widget>(requireChild(uiRootNode, type == left ? "auto_pos_l" : "auto_pos_r"), name);
        // A button without a panel gets no entry in tooltipUis, so showTooltipButton and
        // updateTooltipButtonVisibility cannot bring it back.
        if (!tooltip) {
            button->setVisible(false);
            continue;
        }
        tooltip->hideTooltip();
        tooltipUis[type] = {type == left ? right : left, button, tooltip};
        button->setOnTouch([this, type](Widget*, TouchPhase phase) { onTooltipButtonTouchEvent(phase, type); });
    }
}

// A panel stays while either of its buttons is held, until another panel takes its place.
void LayerInGameVexloDefense::onTooltipButtonTouchEvent(TouchPhase phase, IngameTooltipType type)
{
    // A moving finger still holds the button. Without this return it would count as a release,
    // since every phase but Began does.
    if (phase == TouchPhase::Moved)
        return;
    IngameTooltipUi& touched = tooltipUis.at(type);
    touched.showing = phase == TouchPhase::Began;
    if (touched.showing) {
        for (auto& [otherType, other] : tooltipUis) {
            // Compares panels, not buttons, so the partner that shares this panel keeps its state.
            if (other.tooltip != touched.tooltip) {
                // Its finger may still be down. When it lifts later, the handler merely hides a
                // panel that is hidden already, and the new one stays.
                other.showing = false;
                other.tooltip->hideTooltip();
            }
        }
        // If both boss buttons are held and one is let go, the partner is still showing and the
        // panel stays until the second is released.
        touched.tooltip->showTooltip();
    } else if (!tooltipUis.at(touched.partner).showing) {
        touched.tooltip->hideTooltip();
    }
    if (masterLockIcon)
        masterLockIcon->setVisible(
            std::ranges::none_of(tooltipUis, [](const auto& entry) { return entry.second.showing; }));
}

// Shows the buttons on both sides, whatever the saved setting says, and ignores a type that was
// not bound.
void LayerInGameVexloDefense::showTooltipButton(IngameTooltipType type)
{
    if (const auto found = tooltipUis.find(type); found != tooltipUis.end()) {
        found->second.button->setVisible(true);
        tooltipUis.at(found->second.partner).button->setVisible(true);
    }
}

void LayerInGameVexloDefense::updateTooltipButtonVisibility(bool left)
{
    // The setting stores what to hide, so it is inverted for setVisible.
    const bool hidden =
        userStore()
            .setting.check_state[left ? SettingCheckState::HideLeftTooltip : SettingCheckState::HideRightTooltip];
    for (const auto& [type, ui] : tooltipUis) {
        if (isOnLeft(type) == left)
            ui.button->setVisible(!hidden);
    }
}

void LayerInGameVexloDefense::reloadBossInfoTooltip()
{
    bossInfoTooltip->loadBossStatInfo(gameRule->bossObject);
    // With no boss prepared, the panel gets the general data of the next one, if its key is above
    // 0.
    if (const int next = gameRule->getNextBossKey(); next > 0 && !gameRule->bossObject)
        bossInfoTooltip->loadBossCommonInfo(next);
}
