/*
 * Feeds touches, keys, text and wheel turns into the engine's input and reads from a log who
 * received them and in what order. Targets are squares at the same place, so that their order
 * decides and not their position. The fixture is also the text client that takes the focus.
 */
#include "platform/engine/input/Input.h"

#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

struct InputTest : SceneFixture, TextInputClient {
    // A 100-point square at the origin that logs its touches.
    Node* addTarget(Node* parent, const std::string& name, bool swallows, int z = 0)
    {
        Node* node = make<Node>();
        node->setSize({100, 100});
        parent->addChild(node, z);
        auto* listener = node->listen<TouchListener>();
        listener->swallows = swallows;
        // The listener holds a plain pointer to its node, which does not keep the node alive.
        listener->accepts = [node](Vec2 location) { return node->containsWorldPoint(location); };
        // The name is copied into the callback, as the parameter is gone by the time a touch
        // comes. The comma expression logs and then returns true to take the touch. In the log "+"
        // is a beginning, "-" an end and "!" a cancellation.
        listener->onBegan = [=, this](const Touch&) { return log += name + "+ ", true; };
        listener->onEnded = [=, this](const Touch&) { log += name + "- "; };
        listener->onCancelled = [=, this](const Touch&) { log += name + "! "; };
        return node;
    }

    void tap(Vec2 location)
    {
        input.touchBegan(location);
        input.touchEnded(location);
    }

    void onTextTyped(std::string_view text) override { log += text; }
    void onTextComposing(std::string_view) override {}
    // Any edit key gives up the focus, which in turn logs "blur ".
    void onEditKey(Key) override { input.setFocus(nullptr); }
    void onFocusLost() override { log += "blur "; }
    Rect getInputArea() const override { return {500, 500, 100, 50}; }

    Input& input = engine.input();
    std::string log;
};

TEST_F(InputTest, TouchesGoInReverseDrawingOrderUntilSwallowed)
{
    scene->listen<MultiTouchListener>()->onBegan = [&](const auto&) { log += "all "; };
    addTarget(scene, "under", false);
    Node* panel = addTarget(scene, "panel", true);
    addTarget(panel, "behind", false, -1);
    Node* front = addTarget(panel, "front", false);

    // Drawn from back to front the order is under, behind, panel, front. The touch goes front
    // first, then panel, which swallows it, so behind, under and the scene's own listener get
    // nothing.
    tap({50, 50});
    EXPECT_EQ(log, "front+ panel+ front- panel- ");
    EXPECT_EQ(input.receiversAt({50, 50}), (std::vector{front, panel}));
    log.clear();
    tap({200, 50});
    EXPECT_EQ(log, "all ");
}

TEST_F(InputTest, ATouchIsCancelledWhenItsNodeLeavesAndForgottenWhenItDies)
{
    // The Ref keeps this node alive after its removal, so it can still be told of the
    // cancellation. The other node has no such holder and must not be called again.
    const Ref<Node> kept = addTarget(scene, "kept", false);
    Node* doomed = addTarget(scene, "doomed", false);
    input.touchBegan({50, 50});
    kept->removeFromParent();
    doomed->removeFromParent();
    step();
    input.touchEnded({60, 50});
    EXPECT_EQ(log, "doomed+ kept+ kept! ");
}

TEST_F(InputTest, FocusSwallowsKeysAndEndsBeforeTheTouchThatTakesIt)
{
    scene->listen<KeyListener>()->onReleased = [&](Key) { log += "key "; };
    addTarget(scene, "button", true);
    input.setFocus(this);
    input.textTyped("한 ");
    // The text client loses the focus before the button hears of the touch, so its text is
    // finished by the time the button acts.
    tap({50, 50});
    EXPECT_EQ(log, "한 blur button+ button- ");

    log.clear();
    input.setFocus(this);
    // The first press goes to the text client, which drops the focus. Its release must not reach
    // the key listener either, so only the second press and release log "key ".
    for (int presses = 0; presses < 2; ++presses) {
        input.keyPressed(Key::Back);
        input.keyReleased(Key::Back);
    }
    EXPECT_EQ(log, "blur key ");
}

TEST_F(InputTest, TheWheelReachesAListThroughItsRowsButNotThroughAPopup)
{
    Node* list = scene->add<Node>();
    list->listen<WheelListener>()->onWheel = [&](Vec2, Vec2) { return log += "scroll ", true; };
    addTarget(list, "row", true);
    input.wheelTurned({50, 50}, {0, 1});
    // The popup covers the same square but is no child of the list, so it stops the second turn.
    // The row swallows touches too, yet lies inside the list and lets the wheel through.
    addTarget(scene, "popup", true);
    input.wheelTurned({50, 50}, {0, 1});
    EXPECT_EQ(log, "scroll ");
}

} // namespace
