/*
 * Turns a line such as "additem 100 500" into a change to the game or to the player's record, and
 * gives back the text to show. The run function looks the first word up in kCommands, extracts the
 * numbers, checks their count and the current scene, and only then calls the action. Actions work
 * on shared state: the game status flags, the user store and the manager singletons. Entries they
 * stage with stackDataToFlush wait until run flushes them after the action, which it skips when
 * the answer is a refusal.
 */
#include "game/screens/operator/CheatCommands.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/board/PlayerBase.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataDungeonList.h"
#include "game/data/DataEnemyList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataTutorialFlowList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/shell/MyApplication.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/services/KeyValueStore.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

using Numbers = std::vector<int>;

constexpr const char* kInsufficient = "Insufficient parameters";
constexpr const char* kInvalid = "Invalid parameters";
constexpr const char* kNeedOne = "Invalid parameter count (need 1)";
constexpr const char* kWrongItem = "Wrong item index.";
constexpr const char* kNotStackable = "It's not stackable item.";

// A slip of the finger must not make a list that fills the memory.
constexpr int kLongestList = 1000;
constexpr int kMaxVolume = 100;

// A command's result text. Whatever is staged gets saved after it, unless it is a refusal.
struct Answer {
    Answer(std::string text) : text(std::move(text)) {}
    // Needed beside the string constructor: returning a literal as an Answer would otherwise take
    // two user-defined conversions, which C++ does not chain implicitly.
    Answer(const char* text) : text(text) {}

    std::string text;
    bool saves = true;
};

// The one way to get an answer that does not save. A plain string returned by an action converts
// to an Answer with saves left true, even when its text reports a problem.
Answer refusal(const std::string& reason)
{
    Answer answer(reason);
    answer.saves = false;
    return answer;
}

DataItemList& itemTable()
{
    return *ResourceManager::getInstance()->m_itemList;
}

// --- Switches

const char* onOff(bool on)
{
    return on ? "ON" : "OFF";
}

// Any value but 0 and 1 is refused before the state is touched, so "invincible 2" leaves the
// switch as it was.
Answer setSwitch(bool& state, int value, const char* mode)
{
    if (value != 0 && value != 1)
        return refusal("Invalid parameter : use only '1' or '0'");
    state = value == 1;
    return formatText("%s mode is %s.", mode, onOff(state));
}

// Flips before formatting, so the text reports the new state. The format must hold exactly one %s.
Answer flipSwitch(bool& state, const char* format)
{
    state = !state;
    return formatText(format, onOff(state));
}

Answer invincible(const Numbers& numbers)
{
    return setSwitch(gameStatus().invincible, numbers[0], "Invincible");
}

Answer ignoreSnow(const Numbers& numbers)
{
    return setSwitch(gameStatus().ignoreSnowTile, numbers[0], "Ignore Snow tile");
}

Answer lockAttack(const Numbers&)
{
    return flipSwitch(gameStatus().lockAttack, "Tower Attack Lock : %s");
}

Answer fastUpgrade(const Numbers&)
{
    return flipSwitch(gameStatus().fastUpgrade, "Equipment Upgrade Ani Skip : %s");
}

Answer singlePlay(const Numbers&)
{
    return flipSwitch(gameStatus().singlePlay, "Single Mode %s !!!");
}

Answer offlinePlay(const Numbers&)
{
    return flipSwitch(gameStatus().offlinePlay, "Single Offline Mode %s !!!");
}

// --- Tutorials

void setTutorialState(int id, TutorialState state)
{
    // The record and the completed list of UserInfoManager are changed together here, so that the
    // two agree. Nothing is staged; callers that want the record saved stage tutorial_state
    // themselves.
    userStore().common.tutorial_state[id] = state;
    if (state == TutorialState::Completed)
        UserInfoManager::getInstance()->addCompletedTutorialForCheat(id);
    else
        UserInfoManager::getInstance()->substractCompletedTutorial(id);
}

const char* wordFor(TutorialState state)
{
    return state == TutorialState::Completed ? "set to CLEAR" : "reset";
}

Answer setListedTutorials(const Numbers& ids, TutorialState state)
{
    std::string list;
    for (const int id : ids) {
        setTutorialState(id, state);
        list += formatText(" %d", id);
    }
    // One staging after the loop covers all the ids; run does the flush.
    userStore().stackDataToFlush("common", "tutorial_state");
    return formatText("Tutorial DB is %s. (index :%s)", wordFor(state), list);
}

// No ids stand for all that the record knows.
template <TutorialState State>
Answer setTutorials(const Numbers& ids)
{
    if (!ids.empty())
        return setListedTutorials(ids, State);
    // The ids come from the container being walked, so setTutorialState assigns to entries that
    // already exist and adds none during the loop.
    for (const auto& [id, state] : userStore().common.tutorial_state)
        setTutorialState(id, State);
    userStore().stackDataToFlush("common", "tutorial_state");
    return formatText("All tutorial DB is %s.", wordFor(State));
}

Answer clearTutorialsUpTo(const Numbers& numbers)
{
    // Checked before the + 1 below, which therefore cannot overflow.
    if (numbers[0] > kLongestList)
        return refusal(kInvalid);
    // The bound is inclusive: 3 gives four elements, filled with 0, 1, 2, 3. A negative number
    // gives an empty list, as -5 + 1 is raised to 0.
    Numbers ids(std::max(numbers[0] + 1, 0));
    std::iota(ids.begin(), ids.end(), 0);
    // Calls the listed form directly, because setTutorials would take an empty list to mean every
    // tutorial.
    return setListedTutorials(ids, TutorialState::Completed);
}

// Starts the tutorial that leads into a stage with one boss, after putting the wanted boss there.
Answer bossTest(const Numbers& numbers)
{
    constexpr const char* kTutorialName = "bosstest";
    const ResourceManager& tables = *ResourceManager::getInstance();
    TutorialManager& tutorials = *TutorialManager::getInstance();
    if (tutorials.IsTutorialInProcessing(TutorialManager::kAnyTutorial))
        return "Already in processing the other tutorial!";
    const int tutorial = tables.m_tutorialFlowList->getCheatkeyTutorialIndex(kTutorialName);
    if (tutorial < 0)
        return "Tutorial Index NOT found!";
    const auto boss = tables.m_enemyList->getData(numbers[0]);
    if (!boss || boss->kind != EnemyType::Boss)
        return refusal("Wrong boss index.");
    const auto stage = tables.m_dungeonList->GetDataDungeon("NT02");
    // Comes after the other checks because it alters the stage: a wrong boss index is turned away
    // before anything has changed.
    if (!stage || !stage->replaceFirstBoss(numbers[0]))
        return refusal("Test stage NOT found!");

    // Marks the tutorial as not completed first, so that an earlier run of the test does not leave
    // it recorded as done when it is started again.
    setTutorialState(tutorial, TutorialState::NotCompleted);
    tutorials.CheckTutorial(TutorialStartType::Console, kTutorialName, false);
    return "Tutorial starts!";
}

// --- Items

// Why the amount of the item cannot change by that much; null when it can.
const char* obstacleToChange(ItemIndex index, std::int64_t change, const char* notStackable)
{
    // Checks run from the item's existence to its kind to the numbers, and the first that fails
    // gives the reason. The caller supplies the wording for items that are not kept by amount,
    // since adding and subtracting phrase it differently.
    const auto item = itemTable().getData(index);
    if (!item)
        return kWrongItem;
    if (!item->isStackable || !UserManagerHelper::isKeptByAmount(index))
        return notStackable;
    // The sum is made in 64 bits, so it cannot wrap before it is tested. With 2147483000 held, a
    // change of 1000 gives 2147484000, which is above the int maximum of 2147483647 and is
    // refused.
    if (!std::in_range<int>(change) || !std::in_range<int>(userStore().stack_item[index].amount + change))
        return kInvalid;
    return nullptr;
}

// Answers the item's name.
const std::string& changeAmount(ItemIndex index, int change)
{
    // Call only after obstacleToChange has returned null for the same index and change: the item
    // looked up for its name is dereferenced without a check.
    UserManagerHelper::saveStackableItemData(index, change);
    // Comes after the save, so that the badge points are reloaded with the new amount in place.
    if (ItemId::isBadge(index))
        userStore().reloadBadgePoints();
    return itemTable().getData(index)->itemName;
}

void reloadInventory()
{
    postMessage("reload_inventory");
    gameStatus().equipmentInventoryReloadNeeded = true;
}

Answer addItem(const Numbers& numbers)
{
    const ItemIndex index = numbers[0];
    const int amount = numbers[1];
    if (const char* obstacle = obstacleToChange(index, amount, kNotStackable))
        return refusal(obstacle);
    return formatText("Item(%s) + %d.", changeAmount(index, amount), amount);
}

Answer subItem(const Numbers& numbers)
{
    const ItemIndex index = numbers[0];
    const int amount = numbers[1];
    // The minus sign is applied in 64 bits because -2147483648 has no positive counterpart in int.
    // It becomes 2147483648 here, fails the range check and is refused, which also keeps the plain
    // -amount below from overflowing.
    if (const char* obstacle = obstacleToChange(index, -std::int64_t{amount}, "Supported stackable item only."))
        return refusal(obstacle);
    // Taking tickets also sets the ticket time to now, staged so that it is saved in the same
    // flush.
    if (index == ItemId::Ticket) {
        userStore().common.last_ticket_time = static_cast<int>(__UsefulFunction::getCurrentTime());
        userStore().stackDataToFlush("common", "last_ticket_time");
    }
    return formatText("Item(%s) - %d.", changeAmount(index, -amount), amount);
}

Answer addScroll(const Numbers& numbers)
{
    const ItemIndex wanted = numbers[0];
    const int count = numbers[1];
    // An index of 0 or less stands for every scroll: "addscroll 0 5" adds 5 of each from
    // FirstScroll to LastScroll.
    const bool all = wanted <= 0;
    if (!all && !ItemId::isScroll(wanted))
        return refusal("It's NOT SCROLL item index.");

    std::string lines;
    for (ItemIndex scroll = ItemId::FirstScroll; scroll <= ItemId::LastScroll; ++scroll) {
        if (!all && scroll != wanted)
            continue;
        if (const char* obstacle = obstacleToChange(scroll, count, kNotStackable))
            return refusal(lines + obstacle);
        lines += formatText("Item(%s) + %d.\n", changeAmount(scroll, count), count);
    }
    reloadInventory();
    return lines;
}

// An index of 0 or less and a negative rank are drawn anew for each item.
Answer addEquipment(const Numbers& numbers)
{
    const ItemIndex index = numbers[0];
    const int wantedRank = numbers[1];
    const int count = numbers[2];
    // Stays null for an index of 0 or less, which tells the loop to draw an item each time. The
    // checks below therefore apply only to an index that was really given.
    const auto wanted = index > 0 ? itemTable().getData(index) : nullptr;
    if (index > 0 && !wanted)
        return refusal(kWrongItem);
    if (wanted && !isEquipmentOrRunestone(wanted->itemKind))
        return refusal("It's NOT EQUIPMENT item index.");
    // Only the upper end is checked, as a negative rank is a valid request for a random one.
    if (wantedRank >= kItemRankCount)
        return refusal("Invalid rank range");

    std::string lines;
    // A count of 0 or less makes nothing and answers with an empty text.
    for (int made = 0; made < count; ++made) {
        const auto item = wanted ? wanted : itemTable().getRandomEquipment();
        const int rank = wantedRank >= 0 ? wantedRank : CEnv::getRandomNumber(0, toInt(ItemRank::Myth));
        // Stops at the first item that cannot be drawn or saved. The answer is still an ordinary
        // one, so it lists the items made so far and run flushes as usual.
        if (!item || !UserManagerHelper::saveEquipmentItemData(item->dataIndex, static_cast<ItemRank>(rank)))
            break;
        lines += formatText("Item(%d) name(%s) rank(%d).\n", item->dataIndex, item->itemName, rank);
    }
    reloadInventory();
    return lines;
}

// --- Time

std::string describeTime(int time)
{
    return formatText("time_t(%d) => %s", time, UtilManager::ConvertTimeToFullString(time));
}

Answer currentTime(const Numbers&)
{
    return describeTime(static_cast<int>(__UsefulFunction::getCurrentTime()));
}

Answer timeToString(const Numbers& numbers)
{
    return describeTime(numbers[0]);
}

Answer timeSlice(const Numbers& numbers)
{
    // The first number is in milliseconds. "timeslice 1000 4" answers "Time Slice: 1.000 => [0.000
    // 0.250 0.500 0.750]": the start of each slice, without the end of the last.
    const double seconds = numbers[0] / 1000.0;
    const int slices = numbers[1];
    if (slices > kLongestList)
        return refusal(kInvalid);
    std::string starts;
    // With 0 or fewer slices the body never runs, so the division by slices never meets a zero.
    for (int i = 0; i < slices; ++i)
        starts += formatText("%s%.3f", i > 0 ? " " : "", seconds / slices * i);
    return formatText("Time Slice: %.3f => [%s]", seconds, starts);
}

// --- The running game and the application

Answer addSp(const Numbers& numbers)
{
    const auto player = UserInfoManager::getCharacterManager()->getPlayerUnit();
    if (!player)
        return refusal("PlayerUnit : Not Found");
    player->gainSp(numbers[0]);
    return formatText("gainSp %d", numbers[0]);
}

Answer setNextPattern(const Numbers& numbers)
{
    const auto& rule = CEnv::getInstance()->getGameRule();
    if (!rule)
        return "GameRule : Not Found";
    rule->reserveNextPatternType(numbers[0]);
    return formatText("reserved next pattern : %d\n", numbers[0]);
}

Answer goLobby(const Numbers&)
{
    MyApplication::ChangeState(ENUM_SCENE::OutGame);
    return "Go Lobby!";
}

Answer setBgmVolume(const Numbers& numbers)
{
    const int volume = numbers[0];
    if (volume < 0 || volume > kMaxVolume)
        return "Invalid volume range";
    CSoundManager::getInstance()->setBgmVolume(volume, true);
    return formatText("set bgm volume : %d\n", volume);
}

Answer toggleFrameRate(const Numbers&)
{
    engine::Engine& game = engine::Engine::get();
    game.setShowsFrameRate(!game.showsFrameRate());
    // Asks the engine again after the change, so the text tells the state now in force.
    return game.showsFrameRate() ? "show FPS" : "hide FPS";
}

// It holds from the next start.
Answer setLanguage(const Numbers& numbers)
{
    engine::KeyValueStore::instance().setInt("AppLanguageType", numbers[0]);
    return formatText("Language setup : %d", numbers[0]);
}

// Negative, so it cannot be mistaken for a real count of numbers.
constexpr int kAnyCount = -1;

// Actions index their numbers without checking the size, so numberCount must cover the highest
// index read: addEquipment reads numbers[2] and asks for 3. An action listed with kAnyCount has to
// cope with an empty list.
struct Command {
    std::string_view name;
    Answer (*action)(const Numbers&);
    int numberCount;
    const char* wrongCount = kInsufficient;
    // None lets the command run in any scene.
    ENUM_SCENE onlyIn = ENUM_SCENE::None;
};

// Names must be lower case letters or digits without spaces: the console lowers what is typed, and
// run cuts the name at the first space. The order of the rows is the order of the console's list.
constexpr Command kCommands[] = {
    {"invincible", invincible, 1, kNeedOne},
    {"ignoresnow", ignoreSnow, 1, kNeedOne},
    {"resettuto", setTutorials<TutorialState::NotCompleted>, kAnyCount},
    {"cleartuto", setTutorials<TutorialState::Completed>, kAnyCount},
    {"cleartutoupto", clearTutorialsUpTo, 1, kNeedOne},
    {"additem", addItem, 2},
    {"subitem", subItem, 2},
    {"timeslice", timeSlice, 2, kInvalid},
    {"timetostring", timeToString, 1, kInvalid},
    {"curtime", currentTime, 0, kInvalid},
    {"addequipment", addEquipment, 3},
    {"addscroll", addScroll, 2},
    {"setnextpattern", setNextPattern, 1},
    {"setbgmvolume", setBgmVolume, 1},
    {"bosstest", bossTest, 1, kInsufficient, ENUM_SCENE::OutGame},
    {"golobby", goLobby, 0, kInsufficient, ENUM_SCENE::InGame},
    {"fps", toggleFrameRate, 0},
    {"addsp", addSp, 1},
    {"fastupgrade", fastUpgrade, 0},
    {"lockattack", lockAttack, 0},
    {"language", setLanguage, 1},
    {"singleplay", singlePlay, kAnyCount, kInsufficient, ENUM_SCENE::OutGame},
    {"offlineplay", offlinePlay, kAnyCount, kInsufficient, ENUM_SCENE::OutGame},
};

} // namespace

// The views point at the string literals of kCommands, so they stay valid for the whole run of the
// program and callers may keep them.
std::vector<std::string_view> CheatCommands::names()
{
    std::vector<std::string_view> all;
    for (const Command& command : kCommands)
        all.push_back(command.name);
    return all;
}

std::string CheatCommands::run(const std::string& text)
{
    // Without a space, find gives npos and substr takes the whole text, so "fps" works as a bare
    // word. The match is exact and case-sensitive.
    const auto command = std::ranges::find(kCommands, text.substr(0, text.find(' ')), &Command::name);
    if (command == std::end(kCommands))
        return "NOT FOUND COMMAND";

    Numbers numbers;
    UtilManager::ExtractNumbersFromString(text, numbers);
    // Actions rely on this check for their indexing. It comes before the scene check, so a wrong
    // count is reported first.
    if (command->numberCount != kAnyCount && command->numberCount != std::ssize(numbers))
        return command->wrongCount;
    // The table names only InGame and OutGame here; a row restricted to another scene would be
    // reported as Lobby.
    if (command->onlyIn != ENUM_SCENE::None && command->onlyIn != MyApplication::GetSceneType())
        return command->onlyIn == ENUM_SCENE::InGame ? "Available in InGame scene ONLY!" : "Available in Lobby ONLY!";

    const Answer answer = command->action(numbers);
    if (answer.saves)
        userStore().flushStackedDbEntry();
    return answer.text;
}
