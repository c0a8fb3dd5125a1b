#include "platform/engine/actions/Actions.h"

#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

struct ActionsTest : SceneFixture {
    Action* count()
    {
        return act::call([this] { ++calls; });
    }

    Node* node = scene->add<Node>();
    int calls = 0;
};

TEST_F(ActionsTest, RepeatsCarryLeftOverTimeAndDoNotDrift)
{
    node->setVisible(false);
    node->runAction(act::repeat(act::sequence({act::delay(0.025f), count()}), 4294967294u));
    step(600);
    EXPECT_EQ(calls, 400);
}

TEST_F(ActionsTest, NothingRunsInlineAndAnEndlessInstantRunsOnceAFrame)
{
    node->runAction(act::forever(count()));
    EXPECT_EQ(calls, 0);
    step(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestMemberAndMovesAddUp)
{
    Action* both = act::spawn({act::moveBy(0.5f, {10, 0}), act::easeIn(act::moveBy(1, {0, 64}), 6), act::fadeOut(1)});
    node->runAction(act::sequence({both, count()}));
    step(30);
    EXPECT_LT(node->getPosition().distance({10, 1}), 0.01f);
    step(29);
    EXPECT_EQ(calls, 0);
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getActionCount(), 0);
}

TEST_F(ActionsTest, ACallbackMayRestartTheActionThatCallsIt)
{
    Ref<Action> loop;
    const auto again = [&] {
        node->stopAllActions();
        node->runAction(loop);
    };
    loop = act::sequence({act::delay(0.5f), count(), act::call(again), act::hide()});
    node->runAction(loop);
    step(95);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getActionCount(), 1);
}

TEST_F(ActionsTest, ClonesRunApartAndTagsAndPausesActPerNode)
{
    Node* other = scene->add<Node>();
    Action* grow = node->runAction(act::sequence({act::ease(Ease::BackOut, act::scaleTo(1, 3)), count()}), 7);
    other->runAction(grow->clone());
    node->pause();
    step(60);
    EXPECT_EQ(other->getScale(), 3);
    EXPECT_EQ(node->getScale(), 1);

    node->resume();
    node->stopActionsByTag(7);
    step(60);
    EXPECT_EQ(calls, 1);
}

TEST(EasingTest, EveryCurveRunsFromZeroToOneWithoutAJump)
{
    for (int curve = 0; curve <= int(Ease::BounceOut); ++curve) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR(applyEase(Ease(curve), float(i) / 1000), applyEase(Ease(curve), float(i + 1) / 1000), 0.02f)
                << curve;
    }
}

} // namespace
