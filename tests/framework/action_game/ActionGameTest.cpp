/*
 * Drives the game framework by hand, one callback at a time, and checks when pauses, components,
 * delays and move states take effect. Small helper classes record the callbacks that reach them,
 * so a test can compare the record with the expected order. The delay test freezes the engine
 * clock and has to reset it at the end.
 */
#include "framework/action_game/ActionFeatureUnit.h"
#include "framework/action_game/ActionTimeServer.h"
#include "framework/action_game/GameObject.h"
#include "framework/action_game/GameServer.h"
#include "platform/engine/base/Clock.h"

#include <gtest/gtest.h>

using namespace ActionGame;

namespace {

// Logs one letter per callback and pauses its own unit in the middle of a frame.
struct PausingManager : Manager {
    explicit PausingManager(FeatureUnit& unit) : unit(unit) {}
    void OnLoad() override { calls += 'L'; }
    void OnBeginFrame() override
    {
        calls += 'B';
        unit.SetPause(true);
    }
    void OnFrame() override { calls += 'F'; }
    void OnEndFrame() override { calls += 'E'; }

    FeatureUnit& unit;
    std::string calls;
};

struct FrameCounter : GameComponent {
    void SetupCallbacks() override
    {
        // Registers the same callback twice; the test's count of 1 shows that a duplicate does not
        // make the component run twice in a frame.
        GetGameObject()->RegisterGameComponentCallback(weak_from_this(), Frame);
        GetGameObject()->RegisterGameComponentCallback(weak_from_this(), Frame);
    }
    void OnFrame() override { ++frames; }
    int frames = 0;
};

} // namespace

TEST(GameServer, APauseWaitsForTheFrameToEnd)
{
    GameServer server;
    const auto unit = ActionFeatureUnit::Create();
    const auto manager = std::make_shared<PausingManager>(*unit);
    server.AttachGameFeature(unit);
    unit->AttachManager(manager);
    // The lookup goes by the exact class name, so the base class's name does not find the unit.
    EXPECT_TRUE(server.IsFeatureAttached("ActionFeatureUnit"));
    EXPECT_FALSE(server.IsFeatureAttached("FeatureUnit"));

    ActionFeatureUnit::ms_pSingleton->SetupWorldFromCurrentLevel();
    server.Start();
    server.OnFrame();
    server.OnFrame();
    // The pause set during B still lets F and E of the first frame run; the second OnFrame then
    // adds nothing.
    EXPECT_EQ(manager->calls, "LBFE");
    server.RemoveGameFeature(unit);
    EXPECT_FALSE(manager->IsActive());
}

TEST(GameObject, RunsItsComponentsOncePerFrameFromStartToRemoval)
{
    const auto object = GameObject::Create();
    const auto counter = std::make_shared<FrameCounter>();
    object->AttachGameComponent(counter);
    object->OnActivate();
    // Comes before OnStart and therefore must not be counted, nor must the frame after the
    // removal.
    object->OnFrame();
    object->OnStart();
    object->OnFrame();
    // Asking for a base class's type finds the derived component.
    EXPECT_EQ(object->FindGameComponent(Messaging::Port::ms_Rtti), counter);
    object->RemoveGameComponent(counter);
    object->OnFrame();
    EXPECT_EQ(counter->frames, 1);
    EXPECT_FALSE(counter->IsActive());
}

TEST(GameObject, DelaysAddUpAndRunOutOnCappedFrameTime)
{
    engine::Clock::freezeAt(1000);
    ActionTimeServer time;
    time.Open();
    const auto object = GameObject::Create();
    object->SetDelayTime(0.25f, 0.15f);
    object->SetDelayTime(0.5f, 0.25f);
    // Five units of clock time count as a frame of only 0.1. While both delays run, the factors
    // sum to 0.25 + 0.5 = 0.75, giving 0.075. At 0.2 the first (0.15 long) is over, leaving 0.05;
    // at 0.3 the second (0.25 long) is over too.
    for (const float expected : {0.075f, 0.05f, 0.1f}) {
        engine::Clock::advance(5);
        time.OnFrame();
        object->OnBeginFrame();
        EXPECT_FLOAT_EQ(object->GetDeltaTime(), expected);
    }
    engine::Clock::reset();
}

TEST(GameObject, ItsTransformFollowsTheMoveState)
{
    const auto object = GameObject::Create();
    object->OnActivate();
    MoveUnit& transform = *object->GetTransform();
    transform.facingLeft = true;

    object->SetMoveState(MoveState::Held);
    transform.SetPos({1, 1});
    transform.SetSpeedX(2);
    // Checks both at once: neither the position (1, 1) nor a speed of 2 may get through while
    // held.
    EXPECT_EQ(transform.GetPos() + transform.GetVelocity(), Math::float2{});
    transform.movesWhileHeld = true;
    transform.SetPos({1, 1});
    EXPECT_EQ(transform.GetPos(), (Math::float2{1, 1}));
    EXPECT_FALSE(transform.positionChanged);

    object->SetMoveState(MoveState::Reporting);
    transform.SetSpeedX(2);
    // The speed is relative to the facing, so 2 becomes -2 when facing left.
    EXPECT_EQ(transform.GetVelocity(), (Math::float2{-2, 0}));
    EXPECT_TRUE(transform.velocityChanged);
}
