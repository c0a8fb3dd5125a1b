#include "apps/vexlo-bench/Figures.h"
#include "apps/vexlo-bench/Runs.h"
#include "game/core/LayerManager.h"
#include "game/core/ScreenData.h"
#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/data/RankingType.h"
#include "game/data/ShopType.h"
#include "game/record/CUserManager.h"
#include "game/screens/operator/ServerDataType.h"
#include "game/shell/LayerBase.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/scene/Scene.h"
#include "support/driver/Driver.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <span>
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

// Starts the kernel's count of the peak memory (VmHWM) afresh, from what the process holds now.
void resetPeakMemory()
{
    constexpr const char* kResetPeak = "5";
    std::ofstream file("/proc/self/clear_refs");
    if (!(file << kResetPeak << std::flush))
        throw std::runtime_error("the kernel does not let the peak memory be measured afresh");
}

// Frames shown as a window shows them. On a software GL a window's picture is copied out only once it is drawn whole,
// so the GL never runs more than a frame ahead; frames that were only flushed would queue behind each other, holding
// their memory, and the first upload after them would wait for all of them. Each frame is timed from the one before
// to its presentation, the GL's drawing included.
class Presentation {
public:
    void present()
    {
        glFinish();
        const double now = nowMs();
        slowest_ = std::max(slowest_, now - last_);
        last_ = now;
    }
    void restart()
    {
        last_ = nowMs();
        slowest_ = 0;
    }
    double slowest() const { return slowest_; }

private:
    double last_ = 0;
    double slowest_ = 0;
};

// Real time of a command, drawn as a window would draw it: the slowest frame of it.
double slowestFrameMs(Driver& driver, Presentation& presentation, const std::string& command)
{
    presentation.restart();
    driver.run(command);
    return presentation.slowest();
}

// The first slot of the record that holds an item of the kind, as the equipment page hands it to the screen that shows
// it; -1 when there is none.
int slotOf(std::span<const ItemDb> slots, const std::function<bool(ItemType)>& fits)
{
    const auto slot = std::ranges::find_if(
        slots, [&](const ItemDb& item) { return item.valid && item.item_data && fits(item.item_data->itemKind); });
    return slot == slots.end() ? -1 : slot->slot_index;
}

// What the game hands the screens that show one thing of many, as their callers do; the others open with nothing.
ScreenData dataFor(const std::string& name)
{
    const auto isEquipment = [](ItemType kind) { return kind <= ItemType::Accessory; };
    const auto isKind = [](ItemType wanted) { return [wanted](ItemType kind) { return kind == wanted; }; };
    const auto equipment = [](const std::function<bool(ItemType)>& fits) {
        return ScreenData{{"item_db_index", slotOf(userStore().item, fits)}};
    };
    const auto masterEquipment = [] {
        return ScreenData{{"item_db_index", slotOf(userStore().item2, [](auto) { return true; })}};
    };
    if (name == "LayerEquipmentInfo")
        return equipment(isEquipment);
    if (name == "LayerEquipmentChoice")
        return equipment(isKind(ItemType::Accessory));
    if (name == "LayerEquipmentChoice2" || name == "LayerRunestoneInfo")
        return equipment(isKind(ItemType::Runestone));
    if (name == "LayerMasterEquipmentInfo" || name == "LayerMasterEquipmentEnchant")
        return masterEquipment();
    if (name == "LayerMaterialInfo")
        return {{"item_index", ItemId::MasterMaterial}};
    if (name == "LayerRankingPopup")
        return {{"ranking_type", static_cast<int>(RankingType::Chapter1)}};
    if (name == "LayerSimpleInfoPopup")
        return {{"title_key", "TICKET_INFO_TITLE"}, {"info_key", "TICKET_INFO_DESC"}};
    if (name == "LayerServerListSelectPopup")
        return {{"server_data_type", static_cast<int>(ServerDataType::Notice)}};
    if (name == "LayerEquipmentGachaResult")
        return {{"item_index", 1200}, {"item_rank", 4}, {"shop_type", static_cast<int>(ShopType::EquipmentBox)}};
    if (name == "LayerEquipmentGachaMultiResult")
        return {{"item_indexes", std::vector<int>{1000, 1001, 1002, 1100, 1101, 1102, 1200, 1401, 1402, 1403}},
                {"item_ranks", std::vector<int>{2, 3, 4, 2, 2, 3, 5, 2, 2, 3}},
                {"shop_type", static_cast<int>(ShopType::MasterChest)}};
    if (name == "LayerSelectEquipment")
        return {{"bonus_code", "first"}, {"item_rank", 4}, {"title", uiText("LIMIT_PACK_BONUS")},
                {"desc1", "-"},          {"desc2", "-"},   {"item_get_comment", uiText("BONUS_GIFT_PAYMENT")}};
    return {};
}

// Screens that only their own moment opens: the result of a game that has ended, a season that is over, a match, the
// room of an open league, a running tutorial, a line of a best list that has come from the server. They are built and
// drawn like the rest, but not filled in.
constexpr std::string_view kOpenedOnlyInTheirMoment[] = {
    "LayerGameResult",         "LayerLeagueInfiniteSeasonOver", "LayerLeagueRankSeasonOver", "LayerMatchGame",
    "LayerLeagueInfiniteRoom", "LayerLeagueRankRoom",           "LayerTutorialVideo",        "LayerUITutorial",
    "LayerPlayerInfo",
};

// Each screen that the registry knows, opened over the lobby as the game opens it, so that it is built from its scene
// file and fills itself in, and drawn once; and the pages of the home screen, opened by their buttons, with everything
// that they list. Answers the slowest, from the request to the first frame that shows it.
double slowestScreenMs(Driver& driver, Presentation& presentation)
{
    constexpr const char* kPages[] = {"node_shop", "node_equipment", "node_ability", "node_achievement", "node_play"};
    double slowest = 0;
    for (const char* page : kPages) {
        const std::string command = std::string("tap LayerHome/") + page + "/img_btn\nwait 1\n";
        slowest = std::max(slowest, slowestFrameMs(driver, presentation, command));
    }

    engine::Scene& lobby = *Engine::get().getRunningScene();
    for (const std::string& name : LayerManager::GetRegisteredNames()) {
        const bool isOnlyBuilt =
            std::ranges::find(kOpenedOnlyInTheirMoment, name) != std::end(kOpenedOnlyInTheirMoment);
        const ScreenData data = dataFor(name);
        const double start = nowMs();
        engine::Ref<LayerBase> built;
        if (isOnlyBuilt) {
            built = LayerManager::CreateLayer(name);
            if (built)
                lobby.addChild(built);
        }
        if (isOnlyBuilt ? !built : !LayerManager::Show(name, data.empty() ? nullptr : &data))
            throw std::runtime_error(name + " cannot be opened");
        // The frame is presented as the step ends.
        driver.step();
        slowest = std::max(slowest, nowMs() - start);
        if (built)
            built->removeFromParent();
        else
            LayerBase::HideAllPopup();
        driver.step();
        if (Engine::get().getRunningScene() != &lobby)
            throw std::runtime_error(name + " left the lobby");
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

    // Every frame is drawn and presented, so that an opening pays only for what it brings and the GL holds no more
    // frames than it would on a screen.
    Presentation presentation;
    driver.setDrawing(true);
    driver.setAfterStep([&presentation] { presentation.present(); });
    driver.run("sign-in\n");

    driver.run("fill-inventories\ngive 100 100000000\ngive 101 1000000\n");
    report("slowest_screen_ms", slowestScreenMs(driver, presentation));

    resetPeakMemory();
    driver.run("start-game normal 1\nautoplay 60\n");
    report("peak_rss_mb", memoryMb("VmHWM"));
    driver.setDrawing(false);
    driver.run("key back\ntap LayerPause/btn_quit\ntap LayerCommonPopup/okBtn1\nleave-result\n");

    // The battle above was the first game.
    constexpr int kFewGames = 2;
    constexpr int kManyGames = 20;
    int games = 1;
    for (; games < kFewGames; ++games)
        driver.run(kShortGame);
    const double afterFew = memoryMb("VmRSS");
    for (; games < kManyGames; ++games)
        driver.run(kShortGame);
    report("rss_growth", memoryMb("VmRSS") / afterFew);
    driver.setAfterStep({});
    driver.quit();
}

} // namespace bench
