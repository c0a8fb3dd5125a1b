/*
 * Runs actions on a node in a fixture scene, steps the engine frame by frame and checks the result
 * at exact frames. The expected numbers rest on sixty steps to the second, so an action of one
 * second is unfinished after 59 steps and done after 60. Most tests put count() behind the action
 * under test, and calls then tells when, and how often, that action ended.
 */
#include "platform/engine/actions/Actions.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/scene/Sprite.h"
#include "support/engine/SceneFixture.h"

#include <functional>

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
    // A hidden node still runs its actions.
    node->setVisible(false);
    // A delay of 0.025 s is one and a half frames. 600 frames are 10 s, and 10 / 0.025 gives 400
    // calls; if the left-over half frame were dropped, a pass would take two frames and give 300.
    // The repeat count lies just under the 32-bit limit.
    node->runAction(act::repeat(act::sequence({act::delay(0.025f), count()}), 4294967294u));
    step(600);
    EXPECT_EQ(calls, 400);
}

TEST_F(ActionsTest, NothingRunsInlineAndAnEndlessInstantRunsOnceAFrame)
{
    // The counted action takes no time, so an endless repeat must give way after one pass a frame
    // or step() would never return.
    node->runAction(act::forever(count()));
    EXPECT_EQ(calls, 0);
    step(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestMemberAndMovesAddUp)
{
    // After 30 frames the first move is complete at x 10. The eased one is at 0.5 to the 6th,
    // which is 1/64 of 64, so y is 1.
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
    // The restart happens in the middle of the sequence, so the interrupted pass must not go on to
    // hide(). The passes end at frames 30, 60 and 90, which makes three calls within 95 frames.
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
    // The clone is given no tag and sits on another node, so neither the pause nor the later stop
    // by tag reaches it. Its count() is the single call expected at the end.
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

// An action of our own: it writes down how far along it is told it is.
class Meter final : public IntervalAction {
public:
    Meter(float duration, std::string& log) : IntervalAction(duration), log_(log) {}
    // The copy holds the same reference, so clones write to one log, which must outlive them all.
    Action* clone() const override { return make<Meter>(*this); }
    // The cast cuts off the fraction: 0.995 is written as 99, and 100 appears when the progress
    // has reached 1.
    void update(float progress) override { log_ += std::to_string(int(progress * 100)) + " "; }

private:
    std::string& log_;
};

TEST_F(ActionsTest, EachKindEndsExactlyWhereItSays)
{
    std::string log;
    const SpriteFrame small = SpriteFrame::fromPixels(Image(2, 2));
    const SpriteFrame large = SpriteFrame::fromPixels(Image(8, 8));
    const struct {
        const char* kind;
        std::function<Action*()> make;
        std::function<bool(const Sprite&)> ended;
    } cases[] = {
        {"rotate by", [] { return act::rotateBy(1, 450); }, [](const Sprite& n) { return n.getRotation() == 450; }},
        {"rotate to", [] { return act::rotateTo(1, -90); }, [](const Sprite& n) { return n.getRotation() == -90; }},
        {"scale by", [] { return act::scaleBy(1, 3); }, [](const Sprite& n) { return n.getScale() == 3; }},
        {"fade in",
         [] {
             // Fading out in no time first makes sure that the 255 at the end comes from the fade
             // in.
             return act::sequence({act::fadeOut(0), act::fadeIn(1)});
         },
         [](const Sprite& n) { return n.getOpacity() == 255; }},
        {"tint", [] { return act::tintTo(1, colors::kRed); },
         [](const Sprite& n) { return n.getDisplayedTint() == Rgba(colors::kRed); }},
        {"jump",
         [] {
             return act::jumpBy(1, {30, 0}, 80, 2);
         },
         [](const Sprite& n) { return n.getPosition() == Vec2(30, 0); }},
        {"blink", [] { return act::blink(1, 3); }, [](const Sprite& n) { return n.isVisible(); }},
        {"hide, show",
         [] {
             return act::sequence({act::hide(), act::delay(1), act::show()});
         },
         [](const Sprite& n) { return n.isVisible(); }},
        {"frames",
         [&] {
             // Four frames of 0.25 s fill the second. The sprite starts with the large picture, so
             // a size of 2 by 2 shows that the last frame stayed.
             return act::animate({large, small, large, small}, 0.25f);
         },
         [](const Sprite& n) { return n.getFrame().getSize() == Size(2, 2); }},
        {"our own", [&] { return make<Meter>(1, log); }, [&](const Sprite&) { return log.ends_with(" 100 "); }},
    };
    for (const auto& [kind, action, ended] : cases) {
        auto* sprite = scene->add<Sprite>(large);
        sprite->runAction(act::sequence({action(), count()}));
        step(59);
        EXPECT_EQ(calls, 0) << kind;
        step();
        EXPECT_EQ(calls, 1) << kind;
        EXPECT_TRUE(ended(*sprite)) << kind;
        sprite->removeFromParent();
        calls = 0;
    }
}

TEST(EasingTest, EveryCurveRunsFromZeroToOneWithoutAJump)
{
    // Neighbouring samples lie 1/1000 apart and may differ by 0.02. A curve added after BounceOut
    // in the enum would not be covered.
    for (int curve = 0; curve <= int(Ease::BounceOut); ++curve) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR(applyEase(Ease(curve), float(i) / 1000), applyEase(Ease(curve), float(i + 1) / 1000), 0.02f)
                << curve;
    }
}

} // namespace
