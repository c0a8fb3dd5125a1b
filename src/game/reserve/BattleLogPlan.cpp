/*
 * Plans a battle log as ordered groups of line kinds: one group per phase reached, then the game
 * end with its totals, then the bonuses. The constructor fixes this order, and rendersIn relies on
 * it to tell from a group's index which kinds fit there. The remaining functions compute amounts
 * and do not touch the groups.
 */
#include "game/reserve/BattleLogPlan.h"

#include "game/data/ItemIndex.h"
#include "game/data/ResourceManager.h"

namespace {

int amountOf(const GameRuleBase::Booties& booty, ItemIndex item)
{
    const auto found = booty.find(item);
    return found == booty.end() ? 0 : found->second;
}

} // namespace

BattleLogPlan::BattleLogPlan(const GameRuleBase& rule)
{
    // The phase at phaseIndex counts too, as far as there are logs: index 2 with five logs gives
    // three phase groups.
    if (!rule.phaseLogs.empty() && rule.phaseIndex >= 0)
        for (int phase = 0; phase <= rule.phaseIndex && phase < int(rule.phaseLogs.size()); ++phase)
            m_groups.push_back(phaseGroup(rule.phaseLogs[std::size_t(phase)], rule.getCenterObjectType()));
    // Taken before the two closing groups are added, so it is also the index of the first of them.
    m_phaseGroupCount = int(m_groups.size());
    m_groups.push_back({LINE_GAME_END, LINE_ACQUIRED_BOOTY, LINE_TOTAL_KILL_BONUS, LINE_TOTAL_SCORE});
    m_groups.push_back({LINE_EXTRA_MODE, LINE_BOOTY_BONUS, LINE_SCORE_BONUS});
}

BattleLogPlan::Group BattleLogPlan::phaseGroup(const GameRuleBase::PhaseLog& phase, enObjectType centerObjectType)
{
    const Group skills(phase.learnedSkills.size(), LINE_SKILL);
    Group group;
    switch (phase.phaseType) {
    case PhaseType::Wave:
        group = {LINE_PHASE_TITLE, LINE_KILL_SCORE};
        group.insert(group.end(), skills.begin(), skills.end());
        break;
    case PhaseType::Pattern:
        group = {LINE_PHASE_TITLE, LINE_KILL_SCORE};
        if (centerObjectType == enObjectType::Center)
            group.push_back(LINE_PLASMA);
        else if (centerObjectType == enObjectType::CenterCannon)
            group.push_back(LINE_TOWER_BREAK);
        group.insert(group.end(), skills.begin(), skills.end());
        break;
    case PhaseType::Boss:
        group = {LINE_PHASE_TITLE, LINE_KILL_SCORE};
        group.insert(group.end(), skills.begin(), skills.end());
        group.push_back(LINE_BOSS_KILL);
        break;
    // The empty group is still added to the plan, so group indexes keep matching phase indexes.
    default: break;
    }
    return group;
}

bool BattleLogPlan::rendersIn(int groupIndex, LogLineType kind) const
{
    // Tests by range, not by the group's content, so these bounds depend on the order of
    // LogLineType's values.
    if (groupIndex < m_phaseGroupCount)
        return kind >= LINE_PHASE_TITLE && kind <= LINE_SKILL;
    if (groupIndex == m_phaseGroupCount)
        return kind >= LINE_GAME_END && kind <= LINE_TOTAL_SCORE;
    if (groupIndex == m_phaseGroupCount + 1)
        return kind >= LINE_EXTRA_MODE && kind <= LINE_SCORE_BONUS;
    return false;
}

int BattleLogPlan::gold(const GameRuleBase::Booties& booty)
{
    return amountOf(booty, ItemId::Gold);
}

int BattleLogPlan::scrolls(const GameRuleBase::Booties& booty)
{
    int total = 0;
    // Both ends are included, and an id missing from the booty adds 0.
    for (ItemIndex scroll = ItemId::FirstScroll; scroll <= ItemId::LastScroll; ++scroll)
        total += amountOf(booty, scroll);
    return total;
}

std::int64_t BattleLogPlan::totalScore(const GameRuleBase::BattleLog& log)
{
    // Each part is widened before adding, so the sum is not limited to int.
    return std::int64_t(log.finalScore) + std::int64_t(log.totalKillScoreBonus);
}

int BattleLogPlan::extraModeBonusPercent(int extraModeCount)
{
    // An entry of 0.5 gives 50; the cast drops any fraction of a percent.
    return int(ResourceManager::GetConstantFloatArray("REWARD_BONUS_BY_EXTRA_MODE_COUNT", extraModeCount) * 100.0f);
}
