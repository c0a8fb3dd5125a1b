/*
 * Checks the node tree on small scenes: lookup, order, transforms, moves between parents, lifetime
 * and cloning. Order is compared as text, either the joined names of the children or the events
 * that Witness nodes append to a shared string. Actions, delayed deaths and scene changes advance
 * only with step(), so where a test steps decides what it may expect.
 */
#include "platform/engine/scene/Node.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/text/Label.h"
#include "support/engine/SceneFixture.h"

using namespace engine;

namespace {

using NodeTest = SceneFixture;

Node* addNamed(Node* parent, std::string_view name, int z = 0)
{
    Node* child = make<Node>();
    parent->addChild(child, z, name);
    return child;
}

std::string childNames(const Node* parent)
{
    std::string names;
    for (const Node* child : parent->getChildren())
        names += child->getName();
    return names;
}

// Writes what happens to it into a log.
template <class Base>
class Witness : public Base {
public:
    // The log is held by reference and written even from the destructor, so it must outlive the
    // node.
    Witness(std::string name, std::string& log) : log_(log) { this->setName(name); }
    ~Witness() override { note("dies"); }

    void onEnter() override
    {
        note("enters");
        if (whenEntering)
            whenEntering();
        Base::onEnter();
    }

    void onExit() override
    {
        note("exits");
        Base::onExit();
    }

    std::function<void()> whenEntering;

private:
    void note(const std::string& event) { log_ += this->getName() + " " + event + "; "; }

    std::string& log_;
};

TEST_F(NodeTest, LookupTriesDirectChildrenBeforeEachSubtreeInOrder)
{
    Node* first = addNamed(scene, "first");
    // This x lies three levels down and the one under "second" only two, yet it wins: the first
    // subtree is searched to its bottom before the next.
    Node* deep = addNamed(addNamed(first, "inner"), "x");
    addNamed(addNamed(scene, "second"), "x");
    EXPECT_EQ(scene->findChild("x"), deep);

    Node* direct = addNamed(scene, "x");
    EXPECT_EQ(scene->findChild("x"), direct);
    EXPECT_EQ(scene->findChild<Label>("x"), nullptr);
    EXPECT_EQ(scene->findChild("absent"), nullptr);
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival)
{
    Node* a = addNamed(scene, "a", 1);
    addNamed(scene, "b");
    addNamed(scene, "c");
    addNamed(scene, "d", -1);
    EXPECT_EQ(childNames(scene), "dbca");
    // Ties follow the original arrival, not the time of the change: a came before b and c, so it
    // moves ahead of both.
    a->setZOrder(0);
    EXPECT_EQ(childNames(scene), "dabc");
}

TEST_F(NodeTest, RotationIsClockwiseAboutTheAnchor)
{
    Node* parent = scene->add<Node>();
    parent->setSize({100, 40});
    parent->setAnchor(kAnchorCenter);
    parent->setPosition({200, 300});
    parent->setScale(2);
    // 450 degrees turn like 90 but are kept as given. The point (100, 20) lies 50 right of the
    // anchor, 100 once scaled, and the quarter turn puts it 100 below, at (200, 200). The half
    // height of 20 becomes 40 sideways, hence the left edge at 160.
    parent->setRotation(450);

    EXPECT_EQ(parent->getRotation(), 450);
    EXPECT_LT(parent->toWorld({100, 20}).distance({200, 200}), 0.01f);
    EXPECT_NEAR(parent->getBoundingBox().minX(), 160, 0.01f);
    EXPECT_TRUE(parent->containsWorldPoint({200, 390}));
    EXPECT_FALSE(parent->containsWorldPoint({290, 300}));
    parent->setScale(0);
    EXPECT_FALSE(parent->containsWorldPoint({200, 300}));
}

TEST_F(NodeTest, ANodeThatRemovesItselfLivesUntilTheFrameEnds)
{
    std::string log;
    Node* node = scene->add<Witness<Node>>("n", log);
    node->runAction(act::sequence({act::delay(0.1f), act::removeSelf(), act::call([&] { log += "too late; "; })}));
    scene->runAction(act::sequence({act::delay(0.1f), act::call([&] { log += "same frame; "; })}));
    // Ten steps outlast the 0.1 s delay. Removal stops the node's own sequence before its last
    // call, while the scene's action still runs between the exit and the death.
    step(10);
    EXPECT_EQ(log, "n enters; n exits; same frame; n dies; ");
}

TEST_F(NodeTest, MovingToAnotherParentKeepsActionsAndACycleIsRefused)
{
    Node* from = addNamed(scene, "from");
    Node* to = addNamed(scene, "to");
    Node* node = addNamed(from, "n");
    node->runAction(act::moveBy(1, {60, 0}));
    step(30);
    to->addChild(node);
    step(30);
    EXPECT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(from->getChildCount(), 0);

    // Since "to" already holds the node, this would close a loop; the tree stays as it was and one
    // problem is reported.
    node->addChild(to);
    EXPECT_EQ(to->getParent(), scene);
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(NodeTest, TheOldSceneIsGoneBeforeTheNewOneEnters)
{
    std::string log;
    engine.replaceScene(make<Witness<Scene>>("old", log));
    step();
    auto* next = make<Witness<Scene>>("new", log);
    next->add<Witness<Node>>("early", log)->whenEntering = [&] {
        EXPECT_EQ(engine.getRunningScene(), next);
        next->add<Witness<Node>>("late", log);
    };
    engine.replaceScene(next);
    EXPECT_EQ(log, "old enters; ");
    step();
    EXPECT_EQ(log, "old enters; old exits; old dies; new enters; early enters; late enters; ");
    // The running scene writes to the log when it dies, so it has to go before the local string
    // does.
    engine.reset();
}

TEST_F(NodeTest, ACloneIsDeepAndOutlivesItsSource)
{
    Node* row = addNamed(scene, "row");
    addNamed(row, "cell")->addChild(make<Label>("Gold"), 0, "text");
    row->setOpacity(100);
    row->runAction(act::delay(5));

    const Ref<Node> copy = row->clone();
    row->removeFromParent();
    step();
    const Label* text = copy->findChild<Label>("text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getText(), "Gold");
    EXPECT_EQ(text->getDisplayedTint().a, 100);
    EXPECT_EQ(copy->getActionCount(), 0);
}

} // namespace
