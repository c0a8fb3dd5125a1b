/*
 * Sends operator commands as lines of text and compares the answers, then looks in the user's
 * record, the game status and the saved database for what they did. Every test signs in as
 * operator first. Some commands work only in the lobby and others only in a battle, so the last
 * test starts a game before sending its own.
 */
#include "game/screens/operator/CheatCommands.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "support/game/DrivenGame.h"

#include <algorithm>

namespace {

class CheatCommandsTest : public DrivenGame {
protected:
    static void expectAnswers(std::initializer_list<std::pair<const char*, const char*>> cases)
    {
        for (const auto& [command, answer] : cases)
            EXPECT_EQ(CheatCommands::run(command), answer) << command;
    }
    // Counts occupied slots; a free one stays in the array with valid set to false.
    static auto itemCount() { return std::ranges::count(userStore().item, true, &ItemDb::valid); }
};

TEST_F(CheatCommandsTest, BadCommandsAreAnsweredAndChangeNothing)
{
    run("sign-in operator");
    const auto items = itemCount();
    // Names are matched by case: "FPS" is unknown, while "fps" is found and asks for more
    // parameters. Adding zero pieces is no error and gets an empty answer.
    expectAnswers({
        {"FPS", "NOT FOUND COMMAND"},
        {"fps 1", "Insufficient parameters"},
        {"curtime 1", "Invalid parameters"},
        {"invincible", "Invalid parameter count (need 1)"},
        {"invincible -1", "Invalid parameter : use only '1' or '0'"},
        {"golobby", "Available in InGame scene ONLY!"},
        {"addsp 5", "PlayerUnit : Not Found"},
        {"setnextpattern 1", "GameRule : Not Found"},
        {"additem 99999 1", "Wrong item index."},
        {"additem 104 1", "It's not stackable item."},
        {"additem 101 2147483647", "Invalid parameters"},
        {"subitem 3000 1", "Supported stackable item only."},
        {"addscroll 499 3", "It's NOT SCROLL item index."},
        {"addequipment 99999 0 1", "Wrong item index."},
        {"addequipment 100 0 1", "It's NOT EQUIPMENT item index."},
        {"addequipment 0 8 1", "Invalid rank range"},
        {"addequipment 0 0 0", ""},
        {"setbgmvolume 101", "Invalid volume range"},
        {"bosstest 99999", "Wrong boss index."},
        {"timeslice 1 2000000000", "Invalid parameters"},
    });
    EXPECT_EQ(itemCount(), items);
    // Item 101 is the gems, so the refused additem of 2147483647 must leave this amount as it was.
    EXPECT_EQ(userStore().stack_item[ItemId::Gem].amount, 300);
    EXPECT_FALSE(gameStatus().invincible);
}

TEST_F(CheatCommandsTest, CommandsActAndSave)
{
    run("sign-in operator");
    // The 1000 is read as thousandths: 1.000 in four slices starts one every 0.250.
    expectAnswers({
        {"timeslice 1000 4", "Time Slice: 1.000 => [0.000 0.250 0.500 0.750]"},
        {"cleartutoupto 2", "Tutorial DB is set to CLEAR. (index : 0 1 2)"},
        {"resettuto 1", "Tutorial DB is reset. (index : 1)"},
        {"ignoresnow 1", "Ignore Snow tile mode is ON."},
        {"setbgmvolume 40", "set bgm volume : 40\n"},
    });
    // The first tutorial command completed 0 to 2 and the second reopened 1 alone, so their order
    // matters.
    EXPECT_EQ(userStore().common.tutorial_state[1], TutorialState::NotCompleted);
    EXPECT_EQ(userStore().common.tutorial_state[2], TutorialState::Completed);

    for (const char* command :
         {"addscroll 0 3", "subitem 102 2", "addequipment 0 7 20", "addequipment 2000 -1 20", "addequipment 0 -1 5000"})
        CheatCommands::run(command);
    // The last command asks for 5000 pieces, but adding stops once every slot is taken.
    EXPECT_EQ(itemCount(), kItemSlotCount);
    run("expect-db /users/$uid/stack_item/ii505/amount 3\n"
        "expect-db /users/$uid/stack_item/ii102/amount 3\n"
        "expect-db /users/$uid/setting/bgm_volume 40");
}

TEST_F(CheatCommandsTest, CommandsReachTheRunningBattle)
{
    run("sign-in operator\nstart-game normal 1");
    // The cast is to a reference, so a unit of another type throws here instead of being read
    // wrongly.
    const auto& player =
        dynamic_cast<PlayerUnitVexloDefense&>(*UserInfoManager::getCharacterManager()->getPlayerUnit());
    // A copy of the number, since player refers to the live unit that addsp is about to change.
    const auto sp = player.sp;
    expectAnswers({
        {"addsp 500", "gainSp 500"},
        {"lockattack", "Tower Attack Lock : ON"},
        {"singleplay", "Available in Lobby ONLY!"},
    });
    EXPECT_EQ(player.sp, sp + 500);
    EXPECT_TRUE(gameStatus().lockAttack);
}

} // namespace
