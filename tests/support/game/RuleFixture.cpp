/*
 * Runs a battle rule by direct calls, while Screen and Board add up what the rule reports to them.
 * After SetUp a test calls load, which picks the stage and makes the board and the rule. startWave
 * then brings the rule into a wave, summonWave turns its enemy keys into records, and kill reports
 * each death back; playWaves chains these for whole waves.
 */
#include "support/game/RuleFixture.h"

#include "game/battle/rules/GameRuleVexloDefense.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "support/game/TableFixture.h"

void RuleFixture::SetUp()
{
    RecordFixture::SetUp();
    // The base class makes no store, so this login provides one before the shipped tables are
    // loaded. The second login rebuilds the store and the managers on those tables instead of the
    // small ones.
    logIn();
    tables().LoadScriptData(true);
    logIn();
    CEnv::getInstance()->initSoundManager();
}

void RuleFixture::TearDown()
{
    // load gave the board to the character manager, which is not part of the fixture, so it has to
    // let go of this test's board.
    UserInfoManager::getCharacterManager()->setPlayerUnit(nullptr);
    RecordFixture::TearDown();
}

InGameInfo& RuleFixture::game()
{
    return *UserInfoManager::getInGameInfo();
}

CharacterDetail& RuleFixture::sheet()
{
    return *UserInfoManager::getCharacterManager()->getCharacterDetail();
}

void RuleFixture::load(GameMode mode, GameRule eventRule, int chapter)
{
    DataDungeonList& stages = *tables().m_dungeonList;
    game().gameMode = mode;
    game().eventRule = eventRule;
    if (isLeagueMode(mode)) {
        const bool infinite = mode == GameMode::LeagueInfinite;
        auto& season = store().getServerDb()->currentSeason(infinite ? LeagueKind::Infinite : LeagueKind::Rank);
        season.spec[LeagueType::First].dungeon_key = infinite ? "IM01001" : "LR0101";
        game().leagueType = LeagueType::First;
        game().stageData = stages.GetDataDungeon(mode, LeagueType::First, 1);
        // The presence of stage 11 tells whether the infinite stages have been made, so a second
        // load does not make them again.
        if (infinite && !stages.GetDataDungeon(mode, LeagueType::First, 11))
            stages.createInfiniteDataDungeon(LeagueType::First);
        // The main record is likewise made only when the lookup finds none.
        if (!stages.GetDataDungeonMain(LeagueType::First, game().stageData->_key))
            stages.createMainDataDungeon(game().stageData, LeagueType::First);
        game().mainStageData = stages.GetDataDungeonMain(LeagueType::First, game().stageData->_key);
    } else {
        game().chapter = chapter;
        game().stageData = stages.GetDataDungeon(mode, chapter, 1);
        game().mainStageData = stages.GetDataDungeonMain(mode, chapter);
    }
    if (mode == GameMode::Pvp)
        stages.updateMainDataDungeon(game().mainStageData, 1);

    board = std::make_shared<Board>();
    // The board is handed to the character manager before the rule's own setPlayerUnit, which
    // takes no argument.
    UserInfoManager::getCharacterManager()->setPlayerUnit(board);
    rule = GameRuleVexloDefense::create(game().stageData->_gameRule, eventRule);
    // The rule gets a plain pointer to a member. `screen` is declared before `rule` and so is
    // destroyed after it.
    rule->setLayerInGame(&screen);
    rule->loadChapter(game().stageData);
    rule->setPlayerUnit();
}

void RuleFixture::startWave()
{
    // A negative count means that no wave has begun, so the first is prepared and later ones go
    // through switchToNextPhase. Both paths then go on to the charging state.
    if (rule->waveCount < 0)
        rule->setDungeonState(DungeonState::WAVE_PREPARING);
    else
        rule->switchToNextPhase();
    rule->setDungeonState(DungeonState::WAVE_GAGE_CHARGING);
}

void RuleFixture::startWaves(int count)
{
    for (int wave = 0; wave < count; ++wave)
        startWave();
}

RuleFixture::Enemy RuleFixture::makeEnemy(int key) const
{
    // Indexed by the enemy's kind, which has to be 0, 1 or 2 in this order.
    constexpr enObjectType kTypeByKind[] = {enObjectType::PathEnemy, enObjectType::EliteEnemy, enObjectType::Boss};

    auto enemy = std::make_shared<InGameObjectInfo>();
    const auto record = tables().m_enemyList->getData(key);
    enemy->key = key;
    enemy->type = kTypeByKind[toInt(record->kind)];
    enemy->enemyDetail = std::make_shared<EnemyDetail>(EnemyDetail{
        .enemyData = record, .alive = true, .hpType = record->hpKind, .hp = 100, .maxHp = 100, .scoreValue = 10});
    return enemy;
}

std::vector<RuleFixture::Enemy> RuleFixture::summonWave()
{
    std::vector<Enemy> wave;
    // Asks the rule for one key after another; kNoEnemy ends the wave and is not made into an
    // enemy.
    for (int key; (key = rule->getNextEnemyKeyToSummon()) != GameRuleBase::kNoEnemy;)
        wave.push_back(makeEnemy(key));
    return wave;
}

void RuleFixture::kill(const Enemy& enemy)
{
    // Marked dead before the rule hears of it, so that a rule that checks the record finds it
    // dead. The drops follow the report.
    enemy->enemyDetail->alive = false;
    if (enemy->type == enObjectType::Boss)
        rule->bossIsKilled(enemy);
    else
        rule->enemyIsKilled(enemy);
    rule->dropItemsByKill(enemy);
}

void RuleFixture::playWaves(int count)
{
    for (int wave = 0; wave < count; ++wave) {
        startWave();
        const auto enemies = summonWave();
        // Bosses first, as this screen does not know of one that is left.
        for (const bool bosses : {true, false}) {
            // For a path enemy, a boss and an elite, the first pass kills the boss and the second
            // the other two, in the order of summoning.
            for (const Enemy& enemy : enemies) {
                if ((enemy->type == enObjectType::Boss) == bosses)
                    kill(enemy);
            }
        }
    }
}
