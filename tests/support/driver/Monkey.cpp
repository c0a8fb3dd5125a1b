#include "support/driver/Monkey.h"

#include "apps/launcher/Launcher.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/core/SceneMessage.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/Key.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/ui/Widget.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"
#include "support/driver/NodePath.h"

#include <algorithm>
#include <cmath>

namespace drive {
namespace {

using engine::Engine;

// Longer than any loading, countdown or answer from the server that a player is asked to sit through.
constexpr double kLongestBlock = 120;
constexpr double kMostRest = 2;
// Now and then the player puts the phone down for a while, long enough to watch a video or a battle to its end.
constexpr double kShortestWatch = 5;
constexpr double kLongestWatch = 40;
constexpr double kMinimisedSeconds = 3;
constexpr double kDragReach = 600;

// The share of steps that each action takes; what is left over rests.
struct Action {
    double share;
    void (Monkey::*act)();
};

// What a screen raises to hold touches back while it is busy is not something to do, and neither is the cover that
// waits for the server.
bool isTouchBlocker(const engine::Node& node)
{
    return node.getName().starts_with("blocker:") || node.getName() == "LayerWaitingNetworkResponse";
}

std::string pathOf(const engine::Node& node)
{
    std::string path;
    for (const engine::Node* step = &node; step; step = step->getParent())
        path = step->getName().empty() ? path : step->getName() + (path.empty() ? "" : "/") + path;
    return path;
}

// A widget that its list has scrolled out of view takes no touch. That is cheap to know, and it is most of a full
// inventory, where asking the touch listeners for each would cost more than the game's own frames.
bool isScrolledAway(const engine::Node& node)
{
    const engine::Vec2 middle = node.getWorldBox().center();
    for (const engine::Node* list = node.getParent(); list; list = list->getParent()) {
        if (list->clipsToBounds() && !list->getWorldBox().contains(middle))
            return true;
    }
    return false;
}

bool isReachable(const engine::Node* node)
{
    return !isScrolledAway(*node) && Driver::isReachable(*node);
}

const engine::Node* firstReachable(const std::vector<engine::Node*>& nodes)
{
    const auto reachable = std::find_if(nodes.begin(), nodes.end(), isReachable);
    return reachable != nodes.end() ? *reachable : nullptr;
}

// Reachability is asked only of the few that are picked: hit testing every widget of a full inventory would cost more
// than the game's own frames.
void collectTouchables(engine::Node& node, std::vector<engine::Node*>& found)
{
    if (!node.isVisible() || isTouchBlocker(node))
        return;
    if (const auto* widget = dynamic_cast<const engine::ui::Widget*>(&node);
        widget && widget->isTouchEnabled() && widget->isEnabled())
        found.push_back(&node);
    for (const auto& child : node.getChildren())
        collectTouchables(*child, found);
}

// The tally as a variable holds it across a restart: "tap=12,key back=3".
std::string writeTally(const std::map<std::string, long>& tally)
{
    std::string text;
    for (const auto& [move, times] : tally)
        text += (text.empty() ? "" : ",") + move + "=" + std::to_string(times);
    return text;
}

std::map<std::string, long> readTally(const std::string& text)
{
    std::map<std::string, long> tally;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string entry = text.substr(at, end - at);
        if (const size_t equals = entry.find('='); equals != std::string::npos)
            tally[entry.substr(0, equals)] = std::stol(entry.substr(equals + 1));
        at = end + 1;
    }
    return tally;
}

} // namespace

void Monkey::play(long steps)
{
    auto& variables = driver_.variables();
    long done = variables.contains(kStepsDoneVariable) ? std::stol(variables[kStepsDoneVariable]) : 0;
    if (variables.contains(kTallyVariable))
        tally_ = readTally(variables[kTallyVariable]);
    // A run that goes on after a restart must not repeat the same steps.
    random_.discard(static_cast<unsigned long long>(done));
    blockedSince_ = engine::Clock::steadySeconds();
    for (; done < steps; ++done) {
        try {
            if (tracing_)
                std::printf("%ld: ", done + 1);
            takeStep();
            giveUpLoginAfterAWhile();
        } catch (const Failure& failure) {
            if (std::string_view(failure.what()) != "the game quit")
                throw;
            variables[kStepsDoneVariable] = std::to_string(done + 1);
            variables[kTallyVariable] = writeTally(tally_);
            throw RestartRequest{.repeatsLine = true};
        }
        checkBalances();
        checkNotBlocked();
    }
    if (!networkUp_)
        driver_.launcher().backend().setNetworkUp(true);
    comeBackSignedIn(steps);
    variables.erase(kStepsDoneVariable);
    variables.erase(kTallyVariable);
    variables.erase(kComingBackVariable);
    std::printf("monkey: %ld steps: %s\n", steps, writeTally(tally_).c_str());
}

std::string Monkey::missingMove() const
{
    for (const char* move : {"tap", "drag", "key back", "background", "clock", "network down"}) {
        if (!tally_.contains(move))
            return move;
    }
    return {};
}

void Monkey::takeStep()
{
    static constexpr Action kActions[] = {
        {0.55, &Monkey::tapSomething},  {0.08, &Monkey::tapAnywhere},   {0.08, &Monkey::dragAnywhere},
        {0.08, &Monkey::pressBack},     {0.02, &Monkey::minimise},      {0.03, &Monkey::moveClock},
        {0.03, &Monkey::toggleNetwork}, {0.05, &Monkey::typeSomething}, {0.01, &Monkey::watch},
    };
    double roll = uniform(0, 1);
    for (const Action& action : kActions) {
        if ((roll -= action.share) < 0) {
            (this->*action.act)();
            return;
        }
    }
    rest();
}

void Monkey::tapSomething()
{
    std::vector<engine::Node*> found = sample(touchables());
    // The first reachable one of a shuffle is any reachable one of the sample with equal chance.
    std::shuffle(found.begin(), found.end(), random_);
    const auto reachable = std::find_if(found.begin(), found.end(), isReachable);
    if (reachable == found.end())
        return rest();
    const engine::Node& node = **reachable;
    note("tap", pathOf(node));
    driver_.touch(node.getWorldBox().center(), uniform(0, 1) < 0.1 ? uniform(0.5, 2) : 0);
}

void Monkey::tapAnywhere()
{
    note("tap anywhere");
    const engine::Size scene = Engine::get().getSceneSize();
    driver_.touch({static_cast<float>(uniform(0, scene.width)), static_cast<float>(uniform(0, scene.height))});
}

void Monkey::dragAnywhere()
{
    note("drag");
    const engine::Size scene = Engine::get().getSceneSize();
    driver_.drag(
        {static_cast<float>(uniform(0, scene.width)), static_cast<float>(uniform(0, scene.height))},
        {static_cast<float>(uniform(-kDragReach, kDragReach)), static_cast<float>(uniform(-kDragReach, kDragReach))});
}

void Monkey::pressBack()
{
    note("key back");
    Engine::get().input().keyPressed(engine::Key::Back);
    Engine::get().input().keyReleased(engine::Key::Back);
    driver_.step();
}

// Into the focused box: an address or a password of the kind that forms ask for, or a word of nonsense.
void Monkey::typeSomething()
{
    engine::Input& input = Engine::get().input();
    if (!input.getFocus())
        return rest();
    const int number = std::uniform_int_distribution<int>(0, 999)(random_);
    const std::string texts[] = {"m" + std::to_string(number) + "@example.com", "password" + std::to_string(number),
                                 std::string(static_cast<size_t>(number % 40), static_cast<char>('a' + number % 26))};
    const std::string& text = texts[std::uniform_int_distribution<size_t>(0, std::size(texts) - 1)(random_)];
    note("type", text);
    input.textTyped(text);
    driver_.step();
}

void Monkey::minimise()
{
    note("background");
    Engine::get().enterBackground();
    driver_.wait(uniform(0, kMinimisedSeconds));
    Engine::get().enterForeground();
    driver_.step();
}

// Forward only, from a minute to two days: a player's clock does not run back by itself.
void Monkey::moveClock()
{
    note("clock");
    constexpr double kMinute = 60;
    constexpr double kTwoDays = 2 * 24 * 60 * 60;
    engine::Clock::shiftWallTime(std::exp(uniform(std::log(kMinute), std::log(kTwoDays))));
    driver_.step();
}

void Monkey::toggleNetwork()
{
    networkUp_ = !networkUp_;
    note(networkUp_ ? "network up" : "network down");
    driver_.launcher().backend().setNetworkUp(networkUp_);
    driver_.step();
}

void Monkey::rest()
{
    note("rest");
    driver_.wait(uniform(0, kMostRest));
}

void Monkey::watch()
{
    note("watch");
    driver_.wait(uniform(kShortestWatch, kLongestWatch));
}

void Monkey::note(const std::string& move, const std::string& detail)
{
    ++tally_[move];
    if (tracing_)
        std::printf("%s%s%s\n", move.c_str(), detail.empty() ? "" : " ", detail.c_str());
}

// Typing at random seldom makes an account, so a player who has wandered into the forms of the login leaves the game
// in the end; it starts again with the account that it had.
void Monkey::giveUpLoginAfterAWhile()
{
    constexpr int kMostLoginSteps = 300;
    stepsAtLogin_ = findShown("LayerLoginWithFirebase") ? stepsAtLogin_ + 1 : 0;
    if (stepsAtLogin_ > kMostLoginSteps) {
        note("leaves the game");
        engine::quitApplication();
        driver_.step();
    }
}

// A run that ends in the forms of the login leaves the game as such a player does, so that what follows it finds the
// account that it had.
void Monkey::comeBackSignedIn(long steps)
{
    constexpr double kLoginSeconds = 30;
    auto& variables = driver_.variables();
    if (userStore().is_loaded)
        return;
    if (!variables.contains(kComingBackVariable)) {
        note("leaves the game");
        variables[kStepsDoneVariable] = std::to_string(steps);
        variables[kTallyVariable] = writeTally(tally_);
        variables[kComingBackVariable] = "1";
        throw RestartRequest{.repeatsLine = true};
    }
    if (!driver_.waitUntil([] { return userStore().is_loaded; }, kLoginSeconds))
        throw Failure("the account did not come back after the careless run");
}

void Monkey::checkBalances() const
{
    if (userStore().is_loaded) {
        for (const auto& [item, stack] : userStore().stack_item) {
            if (stack.amount < 0)
                throw Failure("item " + std::to_string(static_cast<int>(item)) + " stands at " +
                              std::to_string(stack.amount));
        }
    }
    if (const LayerInGameVexloDefense* battle = LayerInGameVexloDefense::current();
        battle && battle->getPlayer() && battle->getPlayer()->sp < 0)
        throw Failure("the battle's SP stands at " + std::to_string(battle->getPlayer()->sp));
}

// A wait for the server while the cable is pulled lasts as long as that; the screen is blocked when it goes on after
// the network is back.
void Monkey::checkNotBlocked()
{
    const double now = engine::Clock::steadySeconds();
    if (!networkUp_) {
        blockedSince_ = now;
        return;
    }
    // What was reachable after the last step mostly still is, and else a sample mostly finds something; only a screen
    // that seems blocked for too long is searched through.
    const std::vector<engine::Node*> found = touchables();
    const auto last = std::find(found.begin(), found.end(), lastReachable_);
    if (last != found.end() && isReachable(*last)) {
        blockedSince_ = now;
        return;
    }
    const std::vector<engine::Node*> sampled = sample(found);
    const engine::Node* reachable = firstReachable(sampled);
    if (!reachable && now - blockedSince_ > kLongestBlock)
        reachable = firstReachable(found);
    if (reachable) {
        lastReachable_ = reachable;
        blockedSince_ = now;
        return;
    }
    if (now - blockedSince_ > kLongestBlock)
        throw Failure("nothing on the screen has taken a touch for " + std::to_string(static_cast<int>(kLongestBlock)) +
                      " s");
}

// The widgets added last, which is where a popup is, and some others.
std::vector<engine::Node*> Monkey::sample(const std::vector<engine::Node*>& found)
{
    constexpr size_t kOnTop = 16;
    constexpr size_t kElsewhere = 16;
    if (found.size() <= kOnTop + kElsewhere)
        return found;
    std::vector<engine::Node*> sampled(found.end() - kOnTop, found.end());
    std::uniform_int_distribution<size_t> pick(0, found.size() - kOnTop - 1);
    for (size_t n = 0; n < kElsewhere; ++n)
        sampled.push_back(found[pick(random_)]);
    return sampled;
}

std::vector<engine::Node*> Monkey::touchables() const
{
    std::vector<engine::Node*> found;
    if (engine::Scene* scene = Engine::get().getRunningScene())
        collectTouchables(*scene, found);
    return found;
}

namespace {

// Equipment, runestones and master equipment in every free slot, of assorted kinds and ranks.
void fillInventories(Driver& driver, Arguments&)
{
    constexpr int kEquipment[] = {1000, 1001, 1002, 1100, 1101, 1102, 1200, 1400, 1401, 1402};
    constexpr int kRanks = 5;
    constexpr ItemIndex kMasterEquipment = static_cast<ItemIndex>(3000);
    constexpr int kMasterLevel = 300;
    for (size_t n = 0; UserManagerHelper::saveEquipmentItemData(
             static_cast<ItemIndex>(kEquipment[n % std::size(kEquipment)]), static_cast<ItemRank>(n % kRanks));
         ++n) {
    }
    while (UserManagerHelper::saveBaseMasterEquipmentItemData(kMasterEquipment, kMasterLevel)) {
    }
    userStore().flushStackedDbEntry();
    postMessage("update_asset");
    driver.step();
}

const Command kFill("fill-inventories", "puts equipment, runestones and master equipment into every free slot",
                    fillInventories);

// What the loaded record holds: every stack's amount, then the equipment and master equipment as index, rank and
// level, slot by slot. "1:5 100:250 | 0:1032/2/4 ..."
std::string holdings()
{
    if (!userStore().is_loaded)
        throw Failure("no record is loaded");
    std::string text;
    // A stack that was only ever asked for stands at zero, saved or not.
    for (const auto& [item, stack] : userStore().stack_item) {
        if (stack.amount != 0)
            text += std::to_string(static_cast<int>(item)) + ":" + std::to_string(stack.amount) + " ";
    }
    text += "|";
    const auto addSlots = [&text](const auto& slots) {
        for (const ItemDb& slot : slots) {
            if (slot.valid)
                text += " " + std::to_string(slot.slot_index) + ":" +
                        std::to_string(static_cast<int>(slot.data_index)) + "/" +
                        std::to_string(static_cast<int>(slot.rank)) + "/" + std::to_string(slot.level);
        }
    };
    addSlots(userStore().item);
    addSlots(userStore().item2);
    return text;
}

// Once every request has been answered, what the game holds is what was saved.
void rememberHoldings(Driver& driver, Arguments& in)
{
    const std::string name = in.word();
    driver.run("network up\nawait-saved\n", "remember-holdings");
    driver.variables()[name] = holdings();
}

void expectHoldings(Driver& driver, Arguments& in)
{
    const std::string name = in.word();
    const auto found = driver.variables().find(name);
    if (found == driver.variables().end())
        throw Failure("no holdings were kept as " + name);
    const std::string& kept = found->second;
    if (const std::string loaded = holdings(); loaded != kept)
        throw Failure("the record loads with other holdings than were saved:\n  saved:  " + kept +
                      "\n  loaded: " + loaded);
}

const Command kRemember("remember-holdings NAME",
                        "puts the cable back, waits until all is saved, and keeps the record's items and equipment as "
                        "$NAME, also over a restart",
                        rememberHoldings);
const Command kExpectKept("expect-holdings NAME", "the loaded record must hold the items and equipment kept as $NAME",
                          expectHoldings);

const Command kMonkey("monkey STEPS [trace] [every-move]",
                      "a seeded careless player takes so many steps; no balance may go below zero, and no screen may "
                      "refuse every touch for two minutes; trace prints each step, and with every-move it must have "
                      "tapped, dragged, pressed back, minimised, moved the clock and cut the network",
                      [](Driver& driver, Arguments& in) {
                          const auto steps = static_cast<long>(in.number());
                          Monkey monkey(driver, driver.options().seed, in.accept("trace"));
                          const bool everyMove = in.accept("every-move");
                          monkey.play(steps);
                          if (const std::string move = monkey.missingMove(); everyMove && !move.empty())
                              throw Failure("the careless player never took a step of the kind '" + move + "'");
                      });

} // namespace
} // namespace drive
