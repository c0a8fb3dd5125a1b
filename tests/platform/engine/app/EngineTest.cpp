/*
 * Drives the engine through its frame fitting, its life cycle and its frame loop, with the fixture
 * acting as the application too. The application callbacks and posted tasks write to one log,
 * whose order the tests compare. Drawing is checked through captured frames and the text of the
 * frame rate display.
 */
#include "platform/engine/app/Engine.h"

#include "platform/engine/app/Application.h"
#include "platform/engine/app/FrameRateDisplay.h"
#include "platform/engine/app/Viewport.h"
#include "platform/engine/base/MainThread.h"
#include "platform/engine/render/Image.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

struct EngineTest : SceneFixture, Application {
    bool onLaunch() override { return true; }
    void onEnterBackground() override { log += "background "; }
    void onEnterForeground() override { log += "foreground "; }
    // Reports the writes as done once the posted task has left its mark, so shutDown() has to keep
    // running tasks until then.
    bool flushPendingWrites() override { return log.ends_with("written "); }

    std::string log;
};

TEST_F(EngineTest, EachPolicyFitsTheDesignToASquareFrame)
{
    // The design is 720 by 1280 and the frame 1440 square, so the scales that fit are 2 across and
    // 1.125 up. NoBorder takes 2 and sees 720 of the 1280 points, from (1280 - 720) / 2 = 280.
    // ShowAll takes 1.125 and is 810 pixels wide, with 315 left on either side. FixedHeight widens
    // the scene to 1440 / 1.125 = 1280, and FixedWidth shortens it to 1440 / 2 = 720.
    const struct {
        FitPolicy policy;
        Size scene;
        Rect pixels;
        Rect visible;
    } cases[] = {
        {FitPolicy::ExactFit, {720, 1280}, {0, 0, 1440, 1440}, {0, 0, 720, 1280}},
        {FitPolicy::NoBorder, {720, 1280}, {0, 0, 1440, 1440}, {0, 280, 720, 720}},
        {FitPolicy::ShowAll, {720, 1280}, {315, 0, 810, 1440}, {0, 0, 720, 1280}},
        {FitPolicy::FixedHeight, {1280, 1280}, {0, 0, 1440, 1440}, {0, 0, 1280, 1280}},
        {FitPolicy::FixedWidth, {720, 720}, {0, 0, 1440, 1440}, {0, 0, 720, 720}},
    };
    engine.setFrameSize({1440, 1440});
    for (const auto& expected : cases) {
        SCOPED_TRACE(int(expected.policy));
        engine.setDesignSize({720, 1280}, expected.policy);
        // Built from the scene size, which the two Fixed policies make different from the design
        // size.
        const Viewport viewport(engine.getSceneSize(), expected.policy, engine.getFrameSize());
        EXPECT_EQ(engine.getSceneSize(), expected.scene);
        EXPECT_EQ(viewport.pixels, expected.pixels);
        EXPECT_EQ(viewport.visible, expected.visible);
        EXPECT_LT(viewport.toScene({720, 720}).distance(expected.scene.center()), 0.01f);
    }
}

TEST_F(EngineTest, LifecycleEventsComeOnceAndShutDownWaitsForWrites)
{
    engine.launch(*this);
    // The launched application already counts as being in the foreground, so this call logs
    // nothing, and neither does the second move to the background.
    engine.enterForeground();
    engine.enterBackground();
    engine.enterBackground();
    engine.enterForeground();
    MainThread::post([this] { log += "written "; });
    // Shutting down from the foreground reports the background first and then runs the posted
    // write.
    engine.shutDown();
    EXPECT_EQ(log, "background foreground background written ");
}

TEST_F(EngineTest, AfterAFailureQueuedWritesFinishButNothingNewIsSaved)
{
    engine.launch(*this);
    MainThread::post([this] { log += "written "; });
    // After a failure the posted task still runs, but no "background" is logged, so the
    // application gets no call in which to save.
    stopApplication();
    engine.shutDown();
    EXPECT_EQ(log, "written ");
    // The stop state is global and would otherwise reach the next test.
    resetDiagnostics();
}

TEST_F(EngineTest, OnlyPostedTasksRunWhileNotAnimating)
{
    scene->scheduleOnce("k", 0, [this] { log += "timer "; });
    MainThread::post([this] { log += "task "; });
    engine.setAnimating(false);
    step(3);
    EXPECT_EQ(log, "task ");
    engine.setAnimating(true);
    step();
    EXPECT_EQ(log, "task timer ");
}

TEST_F(EngineTest, TheFrameRateDisplayCountsFramesAndDrawCallsOverEveryScene)
{
    const auto* display = scene->add<FrameRateDisplay>();
    for (int frame = 0; frame < 61; ++frame) {
        // Drawn before each step, so that there is a draw call to count.
        engine.draw();
        step();
    }
    EXPECT_EQ(display->getText(), "60 fps, 1 draw calls");

    const auto litPixels = [this] {
        const Image frame = engine.captureFrame();
        // The empty scene is black, so a pixel with any red in it belongs to the display.
        return std::count_if(frame.pixels.begin(), frame.pixels.end(), [](Rgba pixel) { return pixel.r > 0; });
    };
    scene->removeAllChildren();
    EXPECT_EQ(litPixels(), 0);
    // The scene has no children left, so what lights up is drawn over it by the engine.
    engine.setShowsFrameRate(true);
    step(31);
    EXPECT_GT(litPixels(), 100);
    engine.setShowsFrameRate(false);
    EXPECT_EQ(litPixels(), 0);
}

} // namespace
