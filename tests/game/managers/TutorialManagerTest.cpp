#include "game/shell/ShellFixture.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataTutorialFlowList.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::Not;
using enum TutorialStartType;

// One row of the flow table. The first step of a tutorial also says when it starts.
struct Step {
    int key;
    std::string action;
    std::string arguments = "";
    bool done = false;
    int start = -1;
    std::string startArg = "";
    int pre = -1;
    std::string same = "";
};

// The manager over small flows, in a scene whose base screen notes the messages that reach it.
class TutorialManagerTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        tutorials.Reset(false);
    }

    void TearDown() override
    {
        tutorials.Reset(false);
        ShellFixture::TearDown();
    }

    static void installFlows(const std::vector<Step>& steps)
    {
        TableRows rows;
        for (const Step& step : steps) {
            rows.push_back(formatA(": Key=%d; StartCond=%d; StartArg=%s; PreTutorial=%d; SameTutorials=%s; Func=0; "
                                   "FuncArg1=%s; FuncArg2=%s; IsStepToSendCompletionPacket=%s",
                                   step.key, step.start, step.startArg.c_str(), step.pre, step.same.c_str(),
                                   step.action.c_str(), step.arguments.c_str(), step.done ? "true" : "false"));
        }
        installTable(tables().m_tutorialFlowList, rows);
    }

    static bool completed(int tutorial) { return UserInfoManager::getInstance()->IsCompletedTutorial(tutorial); }
    static TutorialState stateOf(int tutorial) { return userStore().common.tutorial_state[tutorial]; }
    std::string running() const { return tutorials.GetTutorialScript().str(); }

    // Delivers what has been posted, and answers the names of the messages that reached the screens.
    static std::vector<std::string> deliver()
    {
        wait(kFrame);
        std::vector<std::string> names;
        for (const std::string& event : takeEvents())
            names.push_back(event.substr(event.find(':') + 1));
        return names;
    }

    TutorialManager& tutorials = *TutorialManager::getInstance();
};

TEST_F(TutorialManagerTest, TheFirstDueTutorialOfTheMomentStarts)
{
    installFlows({
        {.key = 1, .action = "OPEN_ONE", .start = 0, .pre = 9}, // its prerequisite is not done
        {.key = 2, .action = "OPEN_TWO", .start = 0},
        {.key = 3, .action = "OPEN_THREE", .start = 0},
        {.key = 4, .action = "OPEN_FOUR", .start = 9, .startArg = "3"},
        {.key = 5, .action = "OPEN_FIVE", .start = 12, .startArg = "3"},
        {.key = 6, .action = "OPEN_SIX", .start = 11, .startArg = "boss"},
        {.key = 9, .action = "OPEN_NINE", .start = 15},
    });
    const struct {
        TutorialStartType moment;
        std::string key;
        std::vector<int> done;
        int maxChapter;
        std::string starts;
    } cases[] = {
        {EnterHome, "", {}, 0, "OPEN_TWO"},
        {EnterHome, "", {9}, 0, "OPEN_ONE"},
        {EnterHome, "", {2}, 0, "OPEN_THREE"},
        {HomeWhileIncomplete, "", {}, 0, "OPEN_FOUR"},
        {HomeWhileIncomplete, "", {3}, 0, ""},
        {ChapterCleared, "", {}, 2, ""},
        {ChapterCleared, "", {}, 3, "OPEN_FIVE"},
        {Console, "boss", {}, 0, "OPEN_SIX"},
        {Console, "other", {}, 0, ""},
        {EnterGame, "", {}, 0, ""},
        {TutorialStartType(15), "", {}, 0, ""},
    };
    for (const auto& test : cases) {
        tutorials.Reset(false);
        userStore().common.tutorial_state.clear();
        for (int tutorial = 1; tutorial <= 9; ++tutorial)
            UserInfoManager::getInstance()->substractCompletedTutorial(tutorial);
        for (const int done : test.done)
            userStore().common.tutorial_state[done] = TutorialState::Completed;
        UserInfoManager::getInstance()->SetCompletedTutorialsFromDb();
        userStore().dungeon[GameMode::Normal].max_chapter = test.maxChapter;

        tutorials.CheckTutorial(test.moment, test.key, false);
        EXPECT_EQ(running(), test.starts) << toInt(test.moment) << " " << test.starts;
        EXPECT_EQ(tutorials.IsTutorialInProcessing(), !test.starts.empty());

        // A running tutorial keeps the stage to itself.
        if (!test.starts.empty()) {
            tutorials.CheckTutorial(Console, "boss", false);
            EXPECT_EQ(running(), test.starts);
        }
    }
}

TEST_F(TutorialManagerTest, EachStepEndsOnItsOwnMessage)
{
    installFlows({
        {.key = 1, .action = "OPEN_THING", .arguments = "a,,b", .start = 0},
        {.key = 1, .action = "WAIT_TRIGGER", .arguments = "wave_end,3"},
        {.key = 1, .action = "END_TUTO"},
        {.key = 1, .action = "DELAY_TIME", .arguments = "0.5", .done = true},
    });
    int handedArguments = -1;
    baseScreen().onMessage = [&](const MessagePtr& message) {
        if (isTutorialMessage(message, "OPEN_THING"))
            handedArguments = messageArgumentCount(message);
        return false;
    };
    tutorials.CheckTutorial(EnterHome, "", false);
    EXPECT_EQ(tutorials.GetTutorialParameter().str(), "a,,b");
    // An action that the manager does not know goes to the screens, with its arguments.
    deliver();
    EXPECT_EQ(handedArguments, 2);

    // Ends of other steps and of scripts reach the screens and pass nothing.
    postMessage("INPUT_EVENT_END");
    postMessage("OTHER_EXIT");
    EXPECT_THAT(deliver(), testing::ElementsAre("INPUT_EVENT_END", "OTHER_EXIT"));
    EXPECT_EQ(running(), "OPEN_THING");

    postMessage("OPEN_THING_EXIT");
    EXPECT_THAT(deliver(), Not(Contains("OPEN_THING_EXIT")));
    EXPECT_EQ(running(), "WAIT_TRIGGER");

    // A trigger must match in every awaited argument; it goes on to the screens either way.
    postMessage("TRIGGER", "wave_end");
    postMessage("TRIGGER", "wave_end", "2");
    postMessage("TRIGGER", "start_wave", "3");
    EXPECT_THAT(deliver(), testing::Each("TRIGGER"));
    EXPECT_EQ(running(), "WAIT_TRIGGER");

    // The step after it ends at once, and the delay after that counts from then.
    postMessage("TRIGGER", "wave_end", "3", "extra");
    EXPECT_THAT(deliver(), Contains("TRIGGER"));
    EXPECT_EQ(running(), "DELAY_TIME");
    wait(0.4f);
    EXPECT_EQ(running(), "DELAY_TIME");
    wait(0.2f);
    EXPECT_FALSE(tutorials.IsTutorialInProcessing());
    EXPECT_TRUE(completed(1));
}

TEST_F(TutorialManagerTest, AnAbandonedTutorialPassesNothingOfTheNext)
{
    installFlows({
        {.key = 1, .action = "WAIT_TRIGGER", .arguments = "game_clear", .start = 11, .startArg = "a"},
        {.key = 1, .action = "END_TUTO", .done = true},
        {.key = 2, .action = "OPEN_THING", .start = 0},
        {.key = 2, .action = "END_TUTO", .done = true},
    });
    tutorials.CheckTutorial(Console, "a", false);
    ASSERT_EQ(running(), "WAIT_TRIGGER");
    tutorials.DefeatOnInGame();

    tutorials.CheckTutorial(EnterHome, "", false);
    postMessage("TRIGGER", "game_clear");
    deliver();
    EXPECT_EQ(running(), "OPEN_THING");
    EXPECT_FALSE(completed(1));
}

TEST_F(TutorialManagerTest, CompletionIsSavedOnceWithTheTutorialsThatGoWithIt)
{
    installFlows({
        {.key = 1, .action = "END_TUTO", .done = true, .start = 0, .same = "3,4"},
        {.key = 1, .action = "OPEN_THING"},
        {.key = 2, .action = "END_TUTO", .start = 9, .startArg = "2"},
        {.key = 3, .action = "END_TUTO", .done = true, .start = 14},
        {.key = 4, .action = "RESET_TUTO", .arguments = "3", .start = 14},
        {.key = 4, .action = "RESET_TUTO", .arguments = "5"},
    });
    const int updatesBefore = cloud->updates;
    tutorials.CheckTutorial(EnterHome, "", false);
    deliver();
    // Recorded as the marked step passes, though a step is still to come.
    EXPECT_EQ(running(), "OPEN_THING");
    for (const int tutorial : {1, 3, 4}) {
        EXPECT_EQ(stateOf(tutorial), TutorialState::Completed) << tutorial;
        EXPECT_TRUE(completed(tutorial)) << tutorial;
    }
    EXPECT_EQ(cloud->updates, updatesBefore + 1);
    EXPECT_EQ(saved("common/tutorial_state"), "01011");

    // Abandoned later, it stays completed.
    tutorials.Reset(false);
    EXPECT_TRUE(completed(1));

    // A tutorial that marks no step ends unrecorded and begins again at the next check.
    tutorials.CheckTutorial(HomeWhileIncomplete, "", false);
    deliver();
    EXPECT_FALSE(tutorials.IsTutorialInProcessing());
    EXPECT_FALSE(completed(2));
    tutorials.CheckTutorial(HomeWhileIncomplete, "", false);
    EXPECT_EQ(running(), "END_TUTO");
    deliver();

    // Reopening makes a completed tutorial due again, and leaves one that is not completed alone.
    userStore().common.tutorial_state[4] = TutorialState::NotCompleted;
    UserInfoManager::getInstance()->substractCompletedTutorial(4);
    tutorials.CheckTutorial(OpenRunestoneCreation, "", false);
    deliver();
    EXPECT_FALSE(completed(3));
    EXPECT_EQ(stateOf(3), TutorialState::NotCompleted);
    EXPECT_FALSE(userStore().common.tutorial_state.contains(5));
    EXPECT_EQ(saved("common/tutorial_state"), "01000");

    // Completing it a second time would be a fault of the table.
    tutorials.CheckTutorial(OpenRunestoneCreation, "", false);
    deliver();
    EXPECT_TRUE(completed(3));
    userStore().common.tutorial_state[3] = TutorialState::Completed;
    UserInfoManager::getInstance()->substractCompletedTutorial(3);
    tutorials.CheckTutorial(OpenRunestoneCreation, "", false);
    deliver();
    EXPECT_TRUE(takeStop());
}

} // namespace
