#include "apps/vexlo-bench/BareFrame.h"
#include "apps/vexlo-bench/Figures.h"
#include "apps/vexlo-bench/Runs.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "platform/engine/app/Engine.h"
#include "support/driver/Driver.h"

#include <GLES2/gl2.h>

namespace bench {
namespace {

using drive::Driver;
using engine::Engine;

constexpr int kSampleFrames = 900;
constexpr int kCrowd = 100;
// The road may hold more than the limit while it is measured: a lost game would end the measurement.
constexpr int kUnlosableLimit = 1'000'000;
// The fastest that the speed attribute makes a battle.
constexpr float kFastestSpeed = 1.5f;
constexpr double kPatience = 600;

// Waits for the GL as well, so that the time is the whole cost of the frame.
double drawMs()
{
    const double start = nowMs();
    Engine::get().draw();
    glFinish();
    return nowMs() - start;
}

LayerInGameVexloDefense& battleScreen()
{
    LayerInGameVexloDefense* screen = LayerInGameVexloDefense::current();
    if (!screen || !screen->getPlayer() || !screen->getGameRule())
        throw std::runtime_error("no battle is running");
    return *screen;
}

bool bossIsOnField(const GameRuleBase& rule)
{
    return rule.bossObject && rule.bossObject->enemyDetail && rule.bossObject->enemyDetail->alive;
}

// Once the boss is out, the road is kept at about a hundred enemies by holding the summoning back.
void keepCrowd(GameRuleBase& rule)
{
    constexpr float kHeldBack = 1;
    rule.setFightTimeStuned(bossIsOnField(rule) && rule.aliveEnemyCount >= kCrowd ? kHeldBack : 0);
}

// The first phases are walked through quickly: the boss leads the third.
void hurryToBoss(GameRuleBase& rule)
{
    constexpr float kMoment = 0.05f;
    if (rule.phaseType != PhaseType::Boss && rule.phaseTimer > kMoment)
        rule.phaseTimer = kMoment;
}

// A full board at fast speed, in the last chapter of the hardest mode, whose enemies outlast the towers' first level.
void setUpBattle(Driver& driver)
{
    driver.run("sign-in\nstart-game extreme 13\n");
    LayerInGameVexloDefense& screen = battleScreen();
    GameRuleBase& rule = *screen.getGameRule();
    PlayerUnitVexloDefense& board = *screen.getPlayer();
    rule.maxEnemyCount = kUnlosableLimit;
    rule.characterDetail->fastGameSpeed = kFastestSpeed;
    rule.inGameInfo->fastSpeedOn = true;
    for (int tower = 0; tower < PlayerUnitVexloDefense::kSlotCount; ++tower)
        board.buildNextTower(InGameCommandType::SummonTower);

    const auto isReady = [&] {
        hurryToBoss(rule);
        keepCrowd(rule);
        return bossIsOnField(rule) && rule.aliveEnemyCount >= kCrowd;
    };
    if (!driver.waitUntil(isReady, kPatience))
        throw std::runtime_error("the boss and the crowd never came");
    driver.setAfterStep([&rule] { keepCrowd(rule); });
}

struct DrawnFrames {
    std::vector<double> frameMs;
    std::vector<double> logicMs;
    std::vector<double> floorMs;
    int mostDrawCalls = 0;
};

// Each frame of the game is followed by one of the floor, so that both meet the same load of the machine.
DrawnFrames drawnFrames(Driver& driver)
{
    BareFrame floor;
    constexpr int kWarmUpFrames = 60;
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        driver.step();
        drawMs();
        floor.drawMs();
    }
    DrawnFrames frames;
    for (int frame = 0; frame < kSampleFrames; ++frame) {
        const double start = nowMs();
        driver.step();
        const double logic = nowMs() - start;
        const double drawing = drawMs();
        frames.logicMs.push_back(logic);
        frames.frameMs.push_back(logic + drawing);
        frames.mostDrawCalls = std::max(frames.mostDrawCalls, Engine::get().getDrawCallCount());
        frames.floorMs.push_back(floor.drawMs());
    }
    return frames;
}

// Game seconds, as a player at fast speed sees them go by, for each second of real time.
double speedOverRealTime(Driver& driver)
{
    constexpr int kFrames = 3600;
    const double start = nowMs();
    for (int frame = 0; frame < kFrames; ++frame)
        driver.step();
    const double seconds = (nowMs() - start) / 1000;
    return kFrames * Driver::kStep / seconds;
}

void checkStillCrowded(const GameRuleBase& rule)
{
    if (!bossIsOnField(rule) || rule.aliveEnemyCount < kCrowd / 2)
        throw std::runtime_error("the battle thinned out while it was measured: " +
                                 std::to_string(rule.aliveEnemyCount) + " enemies are left");
}

} // namespace

void runBattle(const std::string& scratchFolder)
{
    drive::Options options;
    options.profile = scratchFolder + "/profile";
    Driver driver(options);
    setUpBattle(driver);
    const GameRuleBase& rule = *battleScreen().getGameRule();

    const DrawnFrames frames = drawnFrames(driver);
    checkStillCrowded(rule);
    report("frame_over_floor", percentile(frames.frameMs, 0.5) / percentile(frames.floorMs, 0.5));
    report("frame_p99_ms", percentile(frames.frameMs, 0.99));
    report("logic_p99_ms", percentile(frames.logicMs, 0.99));
    report("draw_calls", frames.mostDrawCalls);
    report("speed_over_real_time", speedOverRealTime(driver));
    checkStillCrowded(rule);
    driver.setAfterStep({});
    driver.quit();
}

} // namespace bench
