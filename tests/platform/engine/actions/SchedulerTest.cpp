/*
 * Checks when timers, updates and actions run, by letting their callbacks append to one log and
 * comparing it after a number of steps. The fixture itself is the target most timers are filed
 * under, together with a key. The order of letters in the log is the order of calls.
 */
#include "platform/engine/actions/Scheduler.h"

#include "platform/engine/actions/Actions.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

struct SchedulerTest : SceneFixture {
    Scheduler& scheduler = engine.scheduler();
    std::string log;
};

TEST_F(SchedulerTest, CallsCountPlusOneTimesAfterTheFirstDelay)
{
    const auto start = engine.getFrameCount();
    // Interval 0.5 s, two repeats, first delay 1 s: the calls come at frames 60, 90 and 120.
    // Stepping on to 300 shows that no fourth follows.
    scheduler.schedule(this, "k", 0.5f, 2, 1,
                       [&](float) { log += std::to_string(engine.getFrameCount() - start) + " "; });
    step(300);
    EXPECT_EQ(log, "60 90 120 ");
    EXPECT_FALSE(scheduler.isScheduled(this, "k"));
}

TEST_F(SchedulerTest, AKeyIsReplacedEvenFromItsOwnCallback)
{
    scheduler.scheduleOnce(this, "k", 0, [&] { log += "never"; });
    // The same target and key replace the timer above, so "never" is not written.
    scheduler.scheduleOnce(this, "k", 0, [&] {
        // Filed while the old timer is still being called, the new one waits for the next frame:
        // one step gives "a" alone.
        scheduler.schedule(this, "k", 0, [&](float) {
            // The callback removes itself and then still uses its captures, so it has to stay
            // alive until it returns.
            scheduler.unschedule(this, "k");
            log += "b";
        });
        log += "a";
    });
    step();
    EXPECT_EQ(log, "a");
    step(5);
    EXPECT_EQ(log, "ab");
}

TEST_F(SchedulerTest, ActionsComeFirstThenUpdatesByPriorityThenTimers)
{
    // Registered in the reverse of the expected order, so that "a01t" cannot come from the order
    // of registration.
    scheduler.scheduleOnce(this, "k", 0, [&] { log += "t"; });
    scheduler.scheduleUpdate(this, 1, [&](float) { log += "1"; });
    scheduler.scheduleUpdate(&log, 0, [&](float) { log += "0"; });
    scene->runAction(act::call([&] { log += "a"; }));
    step();
    EXPECT_EQ(log, "a01t");
}

TEST_F(SchedulerTest, ANodesTimersWaitOutsideTheSceneAndDieWithIt)
{
    Ref<Node> node = make<Node>();
    node->schedule("k", 0, [&](float) { log += "x"; });
    step(3);
    scene->addChild(node);
    step(2);
    // The Ref still holds the node here, so it is alive but outside the scene, and its timer is
    // silent.
    node->removeFromParent(false);
    step();
    node.reset();
    step();
    EXPECT_EQ(log, "xx");
}

} // namespace
