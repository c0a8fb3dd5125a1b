/*
 * Takes skills in a real running chapter and checks that each changes the board or the enemies at
 * once. SetUp() drives the game from sign-in to the battle and fills every tower slot; the static
 * helpers then look up the current rule and board through CEnv on each call. Each check reads a
 * value, acquires a skill through the rule and compares the result with the skill's own first
 * value, so changed skill data does not break the expectations.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataSkill.h"
#include "game/managers/CharacterStat.h"
#include "support/game/DrivenGame.h"

using enum SkillType;

namespace {

// The skills that act on the towers, in a running chapter with a full board.
class GameRuleBoardSkillsTest : public DrivenGame {
protected:
    void SetUp() override
    {
        run("sign-in\ntap LayerLobby/btn_play\nawait LayerInGameVexloDefense\nwait 14");
        for (int slot = 0; slot < board().getMaxRealTowerCount(); ++slot)
            board().buildNextTower(InGameCommandType::SummonTower);
    }

    static GameRuleBase& rule() { return *CEnv::getInstance()->getGameRule(); }
    // The cast to a reference throws if the running rule has another kind of board, so a wrong
    // mode fails here at once.
    static PlayerUnitVexloDefense& board() { return dynamic_cast<PlayerUnitVexloDefense&>(*rule().getPlayerUnit()); }

    // Answers the skill's first value.
    static float acquire(SkillType type)
    {
        rule().acquiredSkill(type, SkillFrom::AbilityDraw);
        return rule().skillStocks.at(type)->skill->value1;
    }

    // The kind must be on the board, because the search result is dereferenced directly.
    static const VexloTower& towerOf(int kind)
    {
        return **std::ranges::find(board().getTowers(), kCharacterTypes[kind], &VexloTower::type);
    }

    static float enemyHp()
    {
        float total = 0;
        for (const auto& [type, object] : CEnv::getInstance()->tilemapInfo->tmxInfo()->stageMap) {
            if (type == enObjectType::PathEnemy && object->enemyDetail->alive)
                total += object->enemyDetail->hp;
        }
        return total;
    }
};

TEST_F(GameRuleBoardSkillsTest, EachSkillTakesEffectAtOnce)
{
    const int sp = board().getRemainedSp();
    const float gift = acquire(GainSp);
    EXPECT_EQ(board().getRemainedSp(), sp + gift);

    const float hp = enemyHp();
    acquire(NuclearShockWave);
    // The shock wave needs running time to reach the enemies, unlike the other skills here, which
    // are checked without a wait.
    run("wait 1");
    EXPECT_LT(enemyHp(), hp);

    for (int kind = 0; kind < kCharacterTypeCount; ++kind) {
        SCOPED_TRACE(kind);
        const VexloTower& tower = towerOf(kind);
        // The copy keeps the plain members, but its stat points to the same object as the tower's,
        // so the damage is saved separately.
        const VexloTower before = tower;
        const float damage = tower.stat->damage;
        // Relies on the enumerators of each family standing in the same order as kCharacterTypes,
        // one after the other.
        const auto ofKind = [kind](SkillType first) { return static_cast<SkillType>(toInt(first) + kind); };

        const float stronger = acquire(ofKind(Damage0));
        const float sharper = acquire(ofKind(CriticalDamage0));
        const float faster = acquire(ofKind(AttackSpeed0));
        // The three skills combine differently: with a value of 0.25, damage grows by a quarter,
        // the critical factor gains 0.25, and the period shrinks to 1 / 1.25 = 0.8 of what it was.
        EXPECT_NEAR(tower.stat->damage, damage * (1 + stronger), 1e-2);
        EXPECT_NEAR(tower.criticalDamageFactor, before.criticalDamageFactor + sharper, 1e-4);
        EXPECT_NEAR(tower.attackPeriod, before.attackPeriod / (1 + faster), 1e-4);
    }

    const float reach = towerOf(0).attackRect.size.width;
    const float further = acquire(AttackRange);
    EXPECT_NEAR(towerOf(0).attackRect.size.width, reach * (1 + further), 0.1);
}

} // namespace
