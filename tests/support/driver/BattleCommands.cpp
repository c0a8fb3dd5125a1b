// The commands that start and play a battle.

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/board/VexloTower.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataDungeonList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "game/shell/MyApplication.h"
#include "support/driver/BattleBot.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <fstream>

namespace drive {
namespace {

constexpr double kLoadingSeconds = 30;
// In seconds. Serves autoplay when the script gives no time of its own.
constexpr double kLongestGame = 2 * 60 * 60;

// Ties the word a script uses for a mode to the settings that startGame copies into the game's
// record.
struct Mode {
    const char* name;
    GameMode mode;
    float difficultyOffset;
    int difficultyLevel;
};

// As the screens that start these games order them.
constexpr Mode kModes[] = {
    {"normal", GameMode::Normal, -0.1f, 1},
    {"hard", GameMode::Hard, -0.1f, 2},
    {"extreme", GameMode::Extreme, -0.1f, 3},
    {"rank", GameMode::LeagueRank, 0, 1},
    {"infinite", GameMode::LeagueInfinite, 0.035f, 1},
};

const Mode& takeMode(Arguments& in)
{
    // accept takes a word only when it matches, so the modes can be tried in turn without losing
    // it.
    for (const Mode& mode : kModes) {
        if (in.accept(mode.name))
            return mode;
    }
    throw Failure("the mode is one of normal, hard, extreme, rank and infinite");
}

// Both lookups go by the game mode, which therefore has to be set before this runs.
void chooseChapter(InGameInfo& game, int chapter)
{
    const DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    game.stageData = stages.GetDataDungeon(game.gameMode, chapter, 1);
    game.mainStageData = stages.GetDataDungeonMain(game.gameMode, chapter);
}

// A league's main record is built for its first game.
void chooseLeague(InGameInfo& game, LeagueType league)
{
    DataDungeonList& stages = *ResourceManager::getInstance()->m_dungeonList;
    game.leagueType = league;
    game.stageData = stages.GetDataDungeon(game.gameMode, league, 1);
    // Leaves without the main record, whose lookup needs the stage's key; chooseStage then reports
    // the missing stage.
    if (!game.stageData)
        return;
    // Built only if the lookup finds none, so starting the same league again does not add a second
    // record. The infinite mode has its own data created before the main record.
    if (!stages.GetDataDungeonMain(league, game.stageData->_key)) {
        if (game.gameMode == GameMode::LeagueInfinite)
            stages.createInfiniteDataDungeon(league);
        stages.createMainDataDungeon(game.stageData, league);
    }
    game.mainStageData = stages.GetDataDungeonMain(league, game.stageData->_key);
}

void chooseStage(InGameInfo& game, int number)
{
    isLeagueMode(game.gameMode) ? chooseLeague(game, static_cast<LeagueType>(number)) : chooseChapter(game, number);
    // One check for both ways of choosing, since each leaves the stage null when the number
    // matches nothing. It must precede the read of the chapter below.
    if (!game.stageData)
        throw Failure("there is no such stage");
    game.chapter = game.stageData->chapterNo;
}

void startGame(Driver& driver, Arguments& in)
{
    const auto game = UserInfoManager::getInGameInfo();
    if (!game)
        throw Failure("nobody is signed in");
    const Mode& mode = takeMode(in);
    // Raised before the scene changes and expected to be down again once the battle runs. The wait
    // below relies on it.
    game->startFlag = true;
    game->gameMode = mode.mode;
    game->difficultyOffset = mode.difficultyOffset;
    game->difficultyLevel = mode.difficultyLevel;
    // The mode has to be in the record by now, because it decides whether the number means a
    // chapter or a league and which stage is found.
    chooseStage(*game, static_cast<int>(in.number()));
    // An event replaces the mode's difficulty offset but not its level: "normal 3 event 2" plays
    // with offset 0 instead of -0.1, still at level 1.
    if (in.accept("event")) {
        game->eventRule = static_cast<GameRule>(static_cast<int>(in.number()));
        game->difficultyOffset = 0;
    }
    game->countExtraModes();
    UserInfoManager::getCharacterManager()->reloadAllCharacterAbility();

    MyApplication::ChangeState(ENUM_SCENE::InGame);
    // The run state alone would not do: one left at Running by an earlier battle would pass at
    // once. The flag, raised above, must have been lowered too.
    const auto isRunning = [&game] { return !game->startFlag && gameStatus().runState == RunState::Running; };
    if (!driver.waitUntil(isRunning, kLoadingSeconds))
        throw Failure("the battle did not start");
}

void autoplay(Driver& driver, Arguments& in)
{
    // Asked before the number is taken, because afterwards nothing is left on the line either way.
    // "autoplay 30" may run out of time and still succeed, while a bare "autoplay" must reach the
    // result.
    const bool toTheEnd = in.empty();
    if (!BattleBot(driver).play(in.numberOr(kLongestGame)) && toTheEnd)
        throw Failure("the battle did not end");
}

// Each level gained puts a popup in the way.
void leaveResult(Driver& driver, Arguments&)
{
    constexpr int kMostTaps = 200;
    // Measured once, ahead of the taps, since the panel may be gone while popups still need
    // tapping away.
    const engine::Vec2 middle = driver.awaitShown("LayerGameResult").getWorldBox().center();
    // Ends as soon as the scene is no longer the battle. The bound keeps a stuck panel from
    // holding the script for ever: 200 taps with half a second after each come to about 100
    // seconds.
    for (int taps = 0; taps < kMostTaps && MyApplication::GetSceneType() == ENUM_SCENE::InGame; ++taps) {
        driver.touch({middle.x, 0.1f * middle.y});
        driver.wait(0.5);
    }
    driver.awaitShown("LayerHome", kLoadingSeconds);
}

void giveSp(Driver&, Arguments& in)
{
    const LayerInGameVexloDefense* screen = LayerInGameVexloDefense::current();
    // A screen can be there without a player, so both are checked before SP is added.
    if (!screen || !screen->getPlayer())
        throw Failure("no battle is running");
    screen->getPlayer()->gainSp(static_cast<int>(in.number()));
}

// What a battle has come to, as text: two games that went the same way write the same file.
void battleDigest(Driver&, Arguments& in)
{
    const LayerInGameVexloDefense* screen = LayerInGameVexloDefense::current();
    if (!screen || !screen->getPlayer() || !screen->getGameRule())
        throw Failure("no battle is running");
    // Takes the whole remainder of the line, so the file name may contain blanks.
    const std::string file = in.rest();
    std::ofstream out(file);
    const GameRuleBase& rule = *screen->getGameRule();
    const PlayerUnitVexloDefense& board = *screen->getPlayer();
    out << "phase " << rule.phaseIndex << " score " << rule.score << " kills " << rule.killCount << " sp " << board.sp
        << " limit " << rule.maxEnemyCount << "\n";
    for (const auto& [command, level] : board.upgradeLevels)
        out << "upgrade " << static_cast<int>(command) << ' ' << level << "\n";
    // Enumerations are written as their numbers, so reordering one changes the digest of an
    // unchanged battle. The order of the lines counts as well: it is that of the containers.
    for (const auto& tower : board.getTowers()) {
        out << "tower " << tower->slot << ' ' << static_cast<int>(tower->type) << ' ' << static_cast<int>(tower->state)
            << ' ' << tower->isElite << ' ' << tower->fusionCount << "\n";
    }
    for (const auto& [kind, unit] : screen->getObjects()) {
        // Objects without enemy details and enemies no longer alive are left out.
        const auto& info = unit->getObjectInfo();
        if (!info || !info->enemyDetail || !info->enemyDetail->alive)
            continue;
        // Exactly: the same seed must give the same arithmetic, not only the same picture.
        const engine::Vec2 at = unit->getPosition();
        // Hexadecimal floats keep every bit, where the default six digits would hide small
        // differences: 0.1f comes out as 0x1.99999ap-4. The format is set back at the end of the
        // line, so that it does not carry over to the next unit.
        out << "unit " << static_cast<int>(kind) << ' ' << info->key << std::hexfloat << ' ' << at.x << ' ' << at.y
            << ' ' << info->enemyDetail->hp << std::defaultfloat << "\n";
    }
    // Writes to a stream that failed do nothing, so a file that could not be opened is reported
    // here too.
    if (!out)
        throw Failure("cannot write " + file);
}

const Command kCommands[] = {
    {"start-game MODE N [event RULE]",
     "starts chapter N of normal, hard or extreme, or league N of rank or infinite, for free; ends at the countdown",
     startGame},
    {"autoplay [S]", "a plain bot plays the battle by touches until the result panel, or for S seconds", autoplay},
    {"leave-result", "taps through the result panel and its level-ups to the home screen", leaveResult},
    {"give-sp AMOUNT", "adds SP in the running battle", giveSp},
    {"battle-digest FILE", "writes the state of the running battle: phase, score, SP, towers and the units alive",
     battleDigest},
};

} // namespace
} // namespace drive
