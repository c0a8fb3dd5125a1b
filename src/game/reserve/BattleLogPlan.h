#pragma once

#include "game/battle/rules/GameRuleBase.h"

#include <cstdint>
#include <vector>

// The kinds of line of the battle log.
enum LogLineType : int {
    LINE_PHASE_TITLE = 0,
    LINE_KILL_SCORE = 1,
    LINE_PLASMA = 2,
    LINE_TOWER_BREAK = 3,
    LINE_BOSS_KILL = 4,
    LINE_SKILL = 5,
    LINE_GAME_END = 6,
    LINE_ACQUIRED_BOOTY = 7,
    LINE_TOTAL_KILL_BONUS = 8,
    LINE_TOTAL_SCORE = 9,
    LINE_EXTRA_MODE = 10,
    LINE_BOOTY_BONUS = 11,
    LINE_SCORE_BONUS = 12,
};

// What the battle log reads of a game and the lines it makes of it: a group of lines for each phase played, then the
// end of the game, then the bonus of the extra modes. The lines of a group share a background.
class BattleLogPlan {
public:
    using Group = std::vector<LogLineType>;

    explicit BattleLogPlan(const GameRuleBase& rule);

    const std::vector<Group>& groups() const { return m_groups; }
    // The number of phase groups; the game-end group follows at this index.
    int phaseGroupCount() const { return m_phaseGroupCount; }
    // Whether a line of that kind is drawn in the group at that index.
    bool rendersIn(int groupIndex, LogLineType kind) const;

    static int gold(const GameRuleBase::Booties& booty);
    // The upgrade scrolls of the five equipment kinds and of the runestones.
    static int scrolls(const GameRuleBase::Booties& booty);
    static int killScore(const GameRuleBase::PhaseLog& phase) { return phase.killScore * phase.killCount; }
    static std::int64_t totalScore(const GameRuleBase::BattleLog& log);
    // Of the extra modes that were on when the game started; the fraction is cut off.
    static int extraModeBonusPercent(int extraModeCount);

private:
    static Group phaseGroup(const GameRuleBase::PhaseLog& phase, enObjectType centerObjectType);

    std::vector<Group> m_groups;
    int m_phaseGroupCount = 0;
};
