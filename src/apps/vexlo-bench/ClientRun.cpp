#include "apps/vexlo-bench/Figures.h"
#include "apps/vexlo-bench/Runs.h"
#include "game/shell/LayerBase.h"
#include "game/shell/LayerManager.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/scene/Scene.h"
#include "support/driver/Driver.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace bench {
namespace {

using drive::Driver;
using engine::Engine;

constexpr double kKilobytesPerMegabyte = 1024;

// Waits for the GL as well, so that the time is the whole cost of the frame.
void drawFinished()
{
    Engine::get().draw();
    glFinish();
}

// From the kernel's record of when this process began.
double msSinceProcessStart()
{
    std::ifstream file("/proc/self/stat");
    const std::string stat(std::istreambuf_iterator<char>(file), {});
    // The name in brackets may hold blanks; the start time is the 20th field after it.
    constexpr int kFieldsBeforeStart = 19;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < kFieldsBeforeStart; ++i)
        fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/self/status, such as VmRSS, in megabytes.
double memoryMb(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":"))
            return std::stod(line.substr(name.size() + 1)) / kKilobytesPerMegabyte;
    }
    throw std::runtime_error("the kernel does not tell " + name);
}

// Real time of a command, drawn as a window would draw it: the slowest frame of it.
double slowestFrameMs(Driver& driver, const std::string& command)
{
    driver.takeSlowestFrame();
    driver.run(command);
    return driver.takeSlowestFrame();
}

// Each screen that the registry knows, built from its scene file and drawn once over the lobby, as its first opening
// would; and the pages of the home screen, opened by their buttons, with everything that they list. Answers the
// slowest, from the request to the first frame that shows it.
double slowestScreenMs(Driver& driver)
{
    constexpr const char* kPages[] = {"node_shop", "node_equipment", "node_ability", "node_achievement", "node_play"};
    double slowest = 0;
    for (const char* page : kPages)
        slowest =
            std::max(slowest, slowestFrameMs(driver, std::string("tap LayerHome/") + page + "/img_btn\nwait 1\n"));

    engine::Node& scene = *Engine::get().getRunningScene();
    for (const std::string& name : LayerManager::GetRegisteredNames()) {
        const double start = nowMs();
        const engine::Ref<LayerBase> screen = LayerManager::CreateLayer(name);
        if (!screen)
            throw std::runtime_error(name + " cannot be built");
        scene.addChild(screen);
        driver.step();
        drawFinished();
        slowest = std::max(slowest, nowMs() - start);
        screen->removeFromParent();
        driver.step();
    }
    return slowest;
}

// A short game that the player quits from the pause menu.
constexpr const char* kShortGame = R"(start-game normal 1
wait 20
key back
tap LayerPause/btn_quit
tap LayerCommonPopup/okBtn1
leave-result
)";

} // namespace

void runClient(const std::string& scratchFolder)
{
    drive::Options options;
    options.profile = scratchFolder + "/profile";
    Driver driver(options);
    driver.launch();
    drawFinished();
    report("first_frame_ms", msSinceProcessStart());

    // Every frame is drawn and handed to the GL, as a window's is presented, so that an opening pays only for what it
    // brings and the GL holds no more frames than it would on a screen.
    driver.setDrawing(true);
    driver.setAfterStep([] { glFlush(); });
    driver.run("sign-in\n");

    driver.run("fill-inventories\ngive 100 100000000\ngive 101 1000000\n");
    report("slowest_screen_ms", slowestScreenMs(driver));

    driver.run("start-game normal 1\nautoplay 60\n");
    report("peak_rss_mb", memoryMb("VmHWM"));
    driver.setDrawing(false);
    driver.run("key back\ntap LayerPause/btn_quit\ntap LayerCommonPopup/okBtn1\nleave-result\n");

    constexpr int kFewGames = 2;
    constexpr int kManyGames = 20;
    for (int game = 0; game < kFewGames; ++game)
        driver.run(kShortGame);
    const double afterFew = memoryMb("VmRSS");
    for (int game = kFewGames; game < kManyGames; ++game)
        driver.run(kShortGame);
    report("rss_growth", memoryMb("VmRSS") / afterFew);
    driver.setAfterStep({});
    driver.quit();
}

} // namespace bench
