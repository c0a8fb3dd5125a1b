#include "game/battle/rules/GameRuleVexloDefenseLeagueInfinite.h"
#include "game/battle/rules/GameRuleVexloDefenseLeagueRank.h"
#include "game/battle/rules/GameRuleVexloDefenseOnlyHp.h"
#include "game/battle/rules/GameRuleVexloDefenseOnlyShield.h"
#include "game/battle/rules/GameRuleVexloDefensePvp.h"
#include "game/battle/rules/GameRuleVexloDefenseTutorial.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "support/game/RuleFixture.h"
#include "support/game/TableFixture.h"

#include <gmock/gmock.h>

using namespace testing;
using enum DungeonState;

namespace {

class GameRuleTest : public RuleFixture {
protected:
    int phaseCount() const { return rule->mainDungeon->_phaseCount; }

    // Gives every path enemy the same record and every phase the same strength.
    void levelEnemies(EnemyHpType type, float hpWeight)
    {
        // Loading comes first because the phase lists belong to the loaded chapter. The caller has
        // to load again, since the strengths per phase are worked out then.
        load();
        for (const auto& [key, enemy] : tables().m_enemyList->List) {
            enemy->hpKind = type;
            enemy->hpWeight = hpWeight;
            enemy->armorWeight = 2;
        }
        std::ranges::fill(rule->mainDungeon->_redHpPerPhase, 1000);
        std::ranges::fill(rule->mainDungeon->_blueHpPerPhase, 40);
        std::ranges::fill(rule->mainDungeon->_enemyArmorPerPhase, 50);
    }
};

TEST_F(GameRuleTest, EveryRuleClassPlaysItsGameToTheEnd)
{
    // Several modes and events share a rule class, so the class alone does not tell them apart;
    // ranking, timing, sp and end state do.
    const struct {
        GameMode mode;
        GameRule event;
        const std::type_info& ruleClass;
        RankingType ranking;
        float phaseSeconds;
        int spPerKill;
        DungeonState end;
    } games[] = {
        {GameMode::Normal, GameRule::None, typeid(GameRuleVexloDefense), RankingType::Chapter1, 28, 3, CLEAR},
        {GameMode::Tutorial, GameRule::None, typeid(GameRuleVexloDefenseTutorial), RankingType::Chapter1, 28, 3, CLEAR},
        {GameMode::LeagueRank, GameRule::None, typeid(GameRuleVexloDefenseLeagueRank), RankingType::RankLeague0, 28, 3,
         CLEAR},
        {GameMode::LeagueInfinite, GameRule::None, typeid(GameRuleVexloDefenseLeagueInfinite),
         RankingType::InfiniteLeague0, 25.2f, 3, CLEAR},
        {GameMode::Pvp, GameRule::None, typeid(GameRuleVexloDefensePvp), RankingType::Pvp, 28, 3, CLEAR},
        {GameMode::Normal, GameRule::EventShieldOnly, typeid(GameRuleVexloDefenseOnlyShield),
         RankingType::EventShieldOnly, 28, 3, INFINITE_WAVE_PREPARING},
        {GameMode::Normal, GameRule::EventHpOnly, typeid(GameRuleVexloDefenseOnlyHp), RankingType::EventHpOnly, 28, 3,
         INFINITE_WAVE_PREPARING},
        {GameMode::Normal, GameRule::EventMasterTower, typeid(GameRuleVexloDefense), RankingType::EventMasterTower, 28,
         1, INFINITE_WAVE_PREPARING},
        {GameMode::Normal, GameRule::EventSpeedRun, typeid(GameRuleVexloDefense), RankingType::EventSpeedRun, 15.2f, 5,
         INFINITE_WAVE_PREPARING},
    };
    // Shortens the phases by a fifth: the usual 35 seconds become 28.
    game().difficultyOffset = 0.2f;
    for (const auto& expected : games) {
        SCOPED_TRACE(toInt(expected.ranking));
        load(expected.mode, expected.event);
        // Through a reference to the base, typeid gives the class of the object that was really
        // made.
        const GameRuleBase& made = *rule;
        EXPECT_TRUE(typeid(made) == expected.ruleClass);
        EXPECT_EQ(rule->rankingType, expected.ranking);
        EXPECT_EQ(rule->startGold == 0, expected.mode == GameMode::Tutorial);
        EXPECT_EQ(rule->hasRemainedSkillStock(SkillType::Revival), expected.mode != GameMode::Pvp);

        playWaves(1);
        EXPECT_NEAR(rule->phaseTimerMax, expected.phaseSeconds, 1e-3);
        // One wave is 60 kills, so 3 sp each make 180.
        EXPECT_EQ(board->sp, 60 * expected.spPerKill);

        playWaves(phaseCount() - 1);
        // Normal games and leagues end in CLEAR, while the events go on to prepare the infinite
        // wave.
        EXPECT_EQ(rule->getDungeonState(), expected.end);
        EXPECT_EQ(rule->battleLog->wavesCleared, phaseCount());
        // A stage is three waves.
        EXPECT_EQ(rule->stageNumber, phaseCount() / 3);
        EXPECT_EQ(takeAssertions(), 0);
    }
}

// A game that no ranking takes is still played, but the log says why, and then that its score goes nowhere, as the
// ranking does when the game ends.
TEST_F(GameRuleTest, AGameThatNoRankingTakesLogsWhyAndThatItGoesUnrecorded)
{
    const struct {
        GameMode mode;
        GameRule event;
        int chapter;
        LeagueType league;
        const char* why;
    } games[] = {
        {GameMode::Normal, GameRule::None, 14, LeagueType::None, "no chapter ranking for this chapter"},
        {GameMode::Tutorial, GameRule::None, 0, LeagueType::None, "no chapter ranking for this chapter"},
        {GameMode::Extreme, GameRule::Normal, 1, LeagueType::None, "no ranking for this event rule"},
        {GameMode::LeagueRank, GameRule::None, 1, LeagueType{3}, "no rank-league ranking for this league"},
        {GameMode::LeagueInfinite, GameRule::None, 1, LeagueType::None, "no infinite-league ranking for this league"},
    };
    for (const auto& unranked : games) {
        SCOPED_TRACE(unranked.why);
        // The game is first loaded in a mode that works, and only then are the settings changed,
        // so that loadChapter() meets the unranked combination in an otherwise complete rule.
        load(isLeagueMode(unranked.mode) ? unranked.mode : GameMode::Normal);
        game().gameMode = unranked.mode;
        game().eventRule = unranked.event;
        game().chapter = unranked.chapter;
        game().leagueType = unranked.league;

        std::vector<std::string> lines;
        // The observer writes into a local vector, so the former one has to be back in place
        // before that vector goes out of scope.
        const engine::ProblemObserver former =
            engine::observeProblems([&lines](const engine::Problem& problem) { lines.push_back(problem.text); });
        rule->loadChapter(game().stageData);
        engine::observeProblems(former);

        EXPECT_EQ(rule->rankingType, RankingType::None);
        // Exactly two lines in this order: the reason first, then that the score is lost.
        EXPECT_THAT(lines, ElementsAre(HasSubstr(unranked.why), HasSubstr("the game is recorded in no ranking")));
        EXPECT_THAT(lines, Each(StartsWith("[assert]")));
    }
}

TEST_F(GameRuleTest, APhaseRunsOnItsTimerWhichAStunFreezesAndAnEmptyFieldHurries)
{
    load();
    EXPECT_EQ(rule->killScore, 2760);
    startWave();
    EXPECT_THAT(takeMessages(), ElementsAre("prepare_wave"));

    rule->setFightTimeStuned(3);
    // The stun swallows the whole step, not just its 3 seconds, so the timer still stands at 35;
    // the next second counts again.
    rule->substractTime(4);
    EXPECT_EQ(rule->phaseTimer, 35);
    rule->substractTime(1);
    for (const Enemy& enemy : summonWave())
        kill(enemy);
    // With the field empty the time runs twice as fast: 34 - 2 * 10 = 14.
    rule->substractTime(10);
    EXPECT_EQ(rule->phaseTimer, 14);
    EXPECT_THAT(takeMessages(), Not(Contains("switch_next_phase")));

    // The first step brings the timer to 0 and asks for the switch. The second finds it there
    // already and must not ask again.
    rule->substractTime(7);
    rule->substractTime(1);
    EXPECT_THAT(takeMessages(), Contains("switch_next_phase").Times(1));
    EXPECT_EQ(rule->getTimerGagePercent(), 0);
    rule->switchToNextPhase();
    EXPECT_EQ(rule->killScore, 2829);
}

// The wave-time talent reads "Extra seconds per wave": its seconds go onto the timer beside the equipment's, and the
// score that a kill is worth stays as it was without it.
TEST_F(GameRuleTest, TheWaveTimeTalentLengthensEveryPhaseAndLeavesTheKillScore)
{
    // Both bonuses go on top of the usual 35: 35 + 1.5 + 2 = 38.5.
    sheet().phaseTimeBonus = 1.5f;
    sheet().waveTimeBonus = 2;
    load();
    EXPECT_EQ(rule->killScore, 2760);
    startWave();
    // The same length is expected in the second phase, so the bonus must neither fade nor add up
    // from phase to phase.
    EXPECT_FLOAT_EQ(rule->phaseTimerMax, 38.5f);
    EXPECT_FLOAT_EQ(rule->phaseTimer, 38.5f);
    rule->switchToNextPhase();
    EXPECT_EQ(rule->killScore, 2829);
    startWave();
    EXPECT_FLOAT_EQ(rule->phaseTimerMax, 38.5f);
}

TEST_F(GameRuleTest, AWaveFinishedDuringTheNextCountdownIsLoggedAsItsOwn)
{
    load();
    startWave();
    const auto first = summonWave();
    // The phase changes while the first wave is still alive, so its last kills fall into the next
    // phase's time.
    rule->switchToNextPhase();
    for (const Enemy& enemy : first)
        kill(enemy);
    rule->setDungeonState(WAVE_GAGE_CHARGING);
    kill(makeEnemy(rule->getNextEnemyKeyToSummon()));

    // A kill counts for the wave its enemy came from. One kill in the new phase must not make that
    // wave look cleared, and the mission advances once.
    EXPECT_TRUE(rule->phaseLogs[0].waveCleared);
    EXPECT_FALSE(rule->phaseLogs[1].waveCleared);
    EXPECT_EQ(screen.missions[IngameMissionType::ClearWaves], 1);
}

TEST_F(GameRuleTest, ABossThatOutlivesTheNextOnesPreparationPaysItsOwnScore)
{
    load();
    startWave();
    const Enemy straggler = makeEnemy(1001);
    // The rule already holds the next boss while the old one is still on the field, so the score
    // must come from the enemy killed and not from bossObject.
    const Enemy next = rule->bossObject = makeEnemy(1002);
    next->enemyDetail->scoreValue = 500;
    sheet().skill1Value = 4;

    kill(straggler);
    // 10 is the straggler's own score; taking it from the waiting boss would give 500.
    EXPECT_EQ(rule->score, 10);
    EXPECT_EQ(rule->bossObject, next);
    // Any boss kill ends the sp per second skill, even that of a straggler.
    EXPECT_EQ(sheet().skill1Value, 0);

    kill(next);
    EXPECT_EQ(rule->score, 510);
    EXPECT_FALSE(rule->bossObject);
    // Both kills count: one point each, and a gauge that gains twice as much for the second, 79.6
    // after 39.8.
    EXPECT_EQ(sheet().bossPoint.points, 2);
    EXPECT_FLOAT_EQ(sheet().pvpSkillGauge, 39.8f + 79.6f);
    EXPECT_EQ(rule->bossSkillCastTiming, 1);
}

// The chapter list's card and the lobby show a chapter's final boss; the battle's boss waves and its "Next Boss"
// tooltip must be that boss too, from the first wave to the last.
TEST_F(GameRuleTest, EveryChapterFightsTheBossThatItsCardShows)
{
    for (const GameMode mode : {GameMode::Normal, GameMode::Hard, GameMode::Extreme}) {
        const int chapters = tables().m_dungeonList->getMaxChapterNo(mode);
        // Guards the loop below, which would pass without checking anything if the mode had no
        // chapters.
        ASSERT_GT(chapters, 0);
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            SCOPED_TRACE(testing::Message() << "mode " << toInt(mode) << ", chapter " << chapter);
            load(mode, GameRule::None, chapter);
            const int shown = rule->mainDungeon->getFinalBossKey();
            const auto boss = tables().m_enemyList->getData(shown);
            ASSERT_TRUE(boss);
            EXPECT_FALSE(boss->skillShortText.empty());
            EXPECT_FALSE(boss->skillText.empty());

            int bossWaves = 0;
            for (int phase = 0; phase < phaseCount(); ++phase) {
                if (rule->mainDungeon->_phases[phase] != PhaseType::Boss)
                    continue;
                ++bossWaves;
                EXPECT_EQ(rule->bossKeys[phase], shown) << "phase " << phase;
            }
            // At least two boss waves per chapter, so the comparison above cannot be skipped
            // unnoticed.
            EXPECT_GT(bossWaves, 1);
            EXPECT_EQ(rule->getNextBossKey(), shown);
        }
    }
}

TEST_F(GameRuleTest, TheLastElitesEscapeEndsTheGameAndNoDefeatFollows)
{
    load();
    // An elite still alive holds back the end, even after the last wave has been played.
    screen.eliteAlive = true;
    playWaves(phaseCount());
    EXPECT_FALSE(isFinal(rule->getDungeonState()));

    screen.eliteAlive = false;
    // The escape costs 5 of the 100 allowed enemies, and as the last elite is gone, it also ends
    // the game.
    rule->penalizeForEscape(makeEnemy(502));
    EXPECT_EQ(rule->maxEnemyCount, 95);
    // The first final state stands; a defeat reported later must not turn the clear into a loss.
    rule->setDungeonState(DEFEAT);
    EXPECT_EQ(rule->getDungeonState(), CLEAR);
    EXPECT_EQ(rule->battleLog->finalScore, rule->score);
}

TEST_F(GameRuleTest, InPvpAnOwnEliteCostsMoreAndAnothersAdvancesNoMission)
{
    load(GameMode::Pvp);
    const Enemy sent = makeEnemy(503);
    sent->enemyDetail->sentByOtherPlayer = true;
    rule->penalizeForEscape(sent);
    rule->penalizeForEscape(makeEnemy(503));
    // The two escapes cost 15 together. The large penalty that follows stops at 1 and never brings
    // the limit to zero or below.
    EXPECT_EQ(rule->maxEnemyCount, 85);
    rule->penalizeByPvpSkill(200);
    EXPECT_EQ(rule->maxEnemyCount, 1);

    kill(sent);
    // The reward is a fraction in the spec and is cut to whole sp. The kill pays although another
    // player sent the elite, but it advances no mission.
    EXPECT_EQ(board->sp, static_cast<int>(sheet().eliteEnemySpecs[1].rewardSp));
    EXPECT_THAT(screen.missions, IsEmpty());
}

TEST_F(GameRuleTest, TheInfiniteWaveGrowsAndCountsEvenAfterTheLastTimerRanOut)
{
    load(GameMode::Normal, GameRule::EventMasterTower);
    playWaves(phaseCount() - 1);
    startWave();
    const auto last = summonWave();
    // The last timer runs out while the wave is alive; the kills after it still belong to the
    // ordinary phases.
    rule->switchToNextPhase();
    EXPECT_TRUE(rule->battleLog->allPhasesPassed);
    for (const Enemy& enemy : last)
        kill(enemy);
    EXPECT_FALSE(rule->hasRemainedSkillStock(SkillType::Revival));

    rule->setDungeonState(INFINITE_WAVE_BEGAN);
    // Asking for the key is itself a summon and is counted: two calls and one kill leave 1 alive.
    // The infinite hp grows by a twentieth between the checks, from 1000 to 1050.
    EXPECT_EQ(rule->getNextEnemyKeyToSummonForInfiniteWave(), rule->enemyKeys[0]);
    EXPECT_EQ(rule->infiniteHp, 1000);
    kill(makeEnemy(rule->getNextEnemyKeyToSummonForInfiniteWave()));
    EXPECT_FLOAT_EQ(rule->infiniteHp, 1050);
    EXPECT_EQ(rule->aliveByPhase.back(), 1);
    EXPECT_EQ(rule->infiniteKillCount, 1);
}

TEST_F(GameRuleTest, EnemyStrengthFollowsTheRuleClass)
{
    using enum EnemyHpType;
    // The base is 1000 hp or 40 shield with weight 3, and armor 50 with weight 2: 3000 and 100, or
    // 120 with no armor. Under EventHpOnly phase 14 has half as much again as phase 10, and an
    // enemy that was a shield gets 0.9 of the hp and armor.
    const struct {
        GameRule event;
        EnemyHpType type;
        int phase;
        int hp;
        int armor;
        EnemyHpType eliteType;
    } cases[] = {
        {GameRule::None, Hp, 4, 3000, 100, Hp},
        {GameRule::None, Shield, 4, 120, 0, Shield},
        {GameRule::EventHpOnly, Hp, 10, 3000, 100, Hp},
        {GameRule::EventHpOnly, Hp, 14, 4500, 150, Hp},
        {GameRule::EventHpOnly, Shield, 4, 2700, 90, Hp},
        {GameRule::EventShieldOnly, Shield, 4, 100, 0, Shield},
        {GameRule::EventShieldOnly, Hp, 4, 90, 0, Shield},
    };
    sheet().eliteEnemyHpReduction = 0.5f;
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.hp);
        levelEnemies(expected.type, 3);
        load(GameMode::Normal, expected.event);
        EXPECT_EQ(rule->baseHpByPhase[expected.phase], expected.hp);
        EXPECT_EQ(rule->baseArmorByPhase[expected.phase], expected.armor);

        const EliteEnemySpec& elite = sheet().eliteEnemySpecs[0];
        const float ratio = ResourceManager::GetConstantFloatArray(
            expected.eliteType == Hp ? "ELITE_ENEMY_HP_RATIO" : "ELITE_ENEMY_SHIELD_RATIO", 0);
        EXPECT_EQ(elite.enemy->hpKind, expected.eliteType);
        // The first elite is built on phase 4, whichever phase the case looks at, and the
        // reduction of 0.5 halves it.
        EXPECT_EQ(elite.hp, static_cast<int>(ratio * rule->baseHpByPhase[4] / 2));
    }

    // A weight of 0 would make an enemy without hp; the rule keeps at least 1.
    levelEnemies(Hp, 0);
    load();
    EXPECT_EQ(rule->baseEnemyHp, 1);
}

TEST_F(GameRuleTest, TheInfiniteLeagueTurnsHarsherAtWaveThirty)
{
    load(GameMode::LeagueInfinite);
    rule->getMasterEquipmentBooties().push_back({nullptr, 200, ItemRank::Normal});
    // A copy, because the rule changes the spec in place.
    const EliteEnemySpec before = sheet().eliteEnemySpecs[0];
    // Starting the waves kills nothing, so the board has no sp yet and the elites keep their
    // strength up to here.
    startWaves(30);
    EXPECT_EQ(sheet().eliteEnemySpecs[0].hp, before.hp);

    playWaves(1);
    const EliteEnemySpec& after = sheet().eliteEnemySpecs[0];
    EXPECT_GT(after.hp, rule->baseHpByPhase[34]);
    // From here elites pay a third, and so do ordinary kills: 60 of them bring 60 sp instead of
    // 180. Master equipment already won is raised too, from inner level 200 to 225.
    EXPECT_FLOAT_EQ(after.rewardSp, before.rewardSp / 3);
    EXPECT_EQ(rule->getMasterEquipmentBooties().front().innerLevel, 225);
    EXPECT_EQ(board->sp, 60);
}

} // namespace
