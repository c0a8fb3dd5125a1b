/*
 * Shows a window of consecutive phases on a fixed number of rows, with an animated marker on the
 * present one. updateWaveInfo picks the first phase of the window, has fillRow draw each row from
 * the game rule's tables, and then places the marker. Showing and hiding the panel also resumes
 * and pauses the marker's animation but redraws no rows, so the content is only as fresh as the
 * last updateWaveInfo call.
 */
#include "game/screens/battle/TooltipWaveInfo.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// The two event rules override the hit point type of every enemy; under other rules the enemy's
// own type counts.
EnemyHpType hpTypeInGame(const DataEnemy& enemy, GameRule eventRule)
{
    if (eventRule == GameRule::EventShieldOnly)
        return EnemyHpType::Shield;
    return eventRule == GameRule::EventHpOnly ? EnemyHpType::Hp : enemy.hpKind;
}

// A base value as the other players' skills have raised it.
std::string raisedBy(PvpSkillType skill, int base, const CharacterDetail& sheet)
{
    // Truncated first because "%.0f" alone would round: a base of 150 raised by 0.25 is 187.5 and
    // shows as 187, not 188.
    return formatText("%.0f", std::trunc(static_cast<float>(base) * (1 + sheet.pvpDebuffsReceived[toInt(skill)])));
}

} // namespace

std::shared_ptr<TooltipWaveInfo> TooltipWaveInfo::create(engine::Node* node, LayerBase* screen)
{
    auto tooltip = std::make_shared<TooltipWaveInfo>(node, screen);
    tooltip->initResources();
    return tooltip;
}

void TooltipWaveInfo::initResources()
{
    // The search stops at the first missing number, so the rows in the scene must be numbered from
    // 0 without a gap.
    for (int i = 0; engine::Node* node = getNode()->findChild(formatText("wave_%d", i)); ++i) {
        m_rows.push_back({node, formatText("armor_%d", i)});
        // Registered once under the row's key; fillRow uses the same key to centre the pair again.
        m_screen->RegisterTwoNodesForArrangement(m_rows.back().arrangementKey, requireChild(node, "icon_armor"),
                                                 requireChild(node, "text_armor"), true);
    }

    m_marker = requireChild(getNode(), "csb_selection");
    m_marker->setVisible(false);
    m_markerTimeline = engine::Timeline::of(m_marker);
    // Started and paused at once, so that resume in showTooltip has a running animation to
    // continue.
    m_markerTimeline->playAll(true);
    m_markerTimeline->pause();
}

void TooltipWaveInfo::showTooltip()
{
    TooltipPanel::showTooltip();
    m_markerTimeline->resume();
}

void TooltipWaveInfo::hideTooltip()
{
    TooltipPanel::hideTooltip();
    m_markerTimeline->pause();
}

void TooltipWaveInfo::updateWaveInfo()
{
    GameRuleBase& rule = *CEnv::getInstance()->getGameRule();
    // A negative phase index doesn't count as already shown, so the rows are drawn again on each
    // call until the first phase begins.
    if (m_lastShownPhase >= 0 && m_lastShownPhase == rule.phaseIndex)
        return;
    m_lastShownPhase = rule.phaseIndex;

    // The rows scroll under the marker until the last phase is in view; from then on the marker walks.
    const int rowCount = static_cast<int>(m_rows.size());
    // With 10 phases and 4 rows, phase 3 puts phases 3 to 6 in view. Phase 8 is held at first
    // phase 6, which puts the marker on row 2. The outer max keeps the window at 0 when there are
    // fewer phases than rows or the index is negative.
    const int firstPhase = std::max(0, std::min(rule.phaseIndex, rule.getDataDungeonMain()->_phaseCount - rowCount));
    for (int i = 0; i < rowCount; ++i)
        fillRow(m_rows[i], rule, firstPhase + i);

    const int markedRow = rule.phaseIndex - firstPhase;
    if (markedRow >= 0 && markedRow < rowCount) {
        m_marker->setVisible(true);
        m_marker->setPositionX(m_rows[markedRow].node->getPositionX());
    }
}

void TooltipWaveInfo::fillRow(const TooltipUi& row, GameRuleBase& rule, int phase)
{
    const DataDungeon& chapter = *rule.getDataDungeonMain();
    const bool exists = phase < chapter._phaseCount;
    // A row past the last phase keeps just its "bg". For an existing phase this turns every child
    // on, so the boss badge and the hit point icons have to be switched after it.
    for (const auto& child : row.node->getChildren())
        child->setVisible(exists || child->getName() == "bg");
    if (!exists)
        return;

    const PhaseType type = chapter._phases[phase];
    auto* title = requireChild<engine::ui::Text>(row.node, "text_wave");
    title->setText(formatText("%d %s", phase + 1, uiText(formatText("PHASE_TYPE_%d", type))));
    title->setTextColor(UiUtil::getPhaseColor4B(type));
    showBossOf(row, rule, phase);

    const auto enemy = ResourceManager::getInstance()->m_enemyList->getData(rule.enemyKeys[phase]);
    if (!engine::verify(enemy))
        return;
    const EnemyHpType hpType = hpTypeInGame(*enemy, rule.inGameInfo->eventRule);
    const PvpSkillType hpSkill = hpType == EnemyHpType::Shield ? PvpSkillType::EnemyShield : PvpSkillType::EnemyHp;
    const CharacterDetail& sheet = *rule.characterDetail;

    setChildImage(row.node, "unit", UiUtil::getEnemyPngPath(enemy->resIndex));
    requireChild(row.node, "hp_gage")->setColor(UiUtil::getHpColor3B(hpType));
    setChildVisible(row.node, "icon_hp", hpType != EnemyHpType::Shield);
    setChildVisible(row.node, "icon_shield", hpType == EnemyHpType::Shield);
    setChildText(row.node, "text_hp", raisedBy(hpSkill, rule.baseHpByPhase[phase], sheet));
    setChildText(row.node, "text_armor", raisedBy(PvpSkillType::EnemyArmor, rule.baseArmorByPhase[phase], sheet));
    // Comes after the new armor number is set, as its width may have changed.
    m_screen->ArrangeTwoNodesToCenter(row.arrangementKey);
}

// The card of a boss phase counts the walkers that come with the boss, and it shows the boss beside them, as the boss's
// own tooltip shows it, so that nobody reads their hit points as the boss's.
void TooltipWaveInfo::showBossOf(const TooltipUi& row, GameRuleBase& rule, int phase)
{
    // Key 0 stands for no boss. A boss phase whose key is not positive, or whose key has no data,
    // hides the badge as well.
    const int bossKey = rule.getDataDungeonMain()->_phases[phase] == PhaseType::Boss ? rule.bossKeys[phase] : 0;
    const auto boss = bossKey > 0 ? ResourceManager::getInstance()->m_enemyList->getData(bossKey) : nullptr;
    engine::Node* badge = requireChild(row.node, "node_boss");
    badge->setVisible(boss != nullptr);
    if (boss)
        setChildImage(badge, "boss_icon", UiUtil::getBossPicturePath(boss->resIndex));
}
