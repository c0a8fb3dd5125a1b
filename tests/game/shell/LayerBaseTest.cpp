/*
 * Tests what screens inherit from their common base: clicks and drags, touch blockers, nodes that
 * follow the window's edges, centred pairs, and tab pages. The touch tests put one large button on
 * the base screen and count its clicks, so a click that does not arrive shows that something took
 * the touch. The blockers come from several sources, and each has to lift its own without
 * disturbing the others. The tab test instead reads the log of events that the probe pages leave
 * behind.
 */
#include "ShellFixture.h"

#include "game/core/CEnv.h"
#include "game/screens/lobby/LayerTabControl.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/ui/Button.h"

namespace {

class ScreenBase : public ShellFixture {
protected:
    engine::Node* addButton()
    {
        auto* button = baseScreen().add<engine::ui::Button>();
        // Large enough that a drag of 100 from the middle still ends on the button, so the slip
        // check alone can reject it.
        button->setSize({400, 400});
        button->setPosition({360, 640});
        baseScreen().onClick(button, [this] { ++clicks; });
        return button;
    }

    int clicks = 0;
};

TEST_F(ScreenBase, ADragIsNoClickWhereTheScreenSaysSo)
{
    const engine::Node* button = addButton();
    baseScreen().UseTouchSlipChecker(true, ENUM_SLIP_CHECK_DIRECTION::VERTICAL);
    // 41 along the checked direction is a drag. The next tap moves exactly 40 that way, which
    // still counts as a click, and its 100 sideways are not looked at.
    tap(button, {0, 41});
    EXPECT_EQ(clicks, 0);
    tap(button, {100, 40});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenBase, BlockingDelaysOverlapAndEachLiftsOnlyItsOwnBlocker)
{
    const engine::Node* button = addButton();
    int calls = 0;
    baseScreen().CallFuncAfterDelay([&calls] { ++calls; }, 0.2f, true);
    baseScreen().CallFuncAfterDelay([&calls] { ++calls; }, 0.6f, true);

    // At 0.4 s the first call has run and lifted its blocker, but the one that lasts until 0.6 s
    // still swallows the tap and refuses the back event.
    wait(0.4f);
    tap(button);
    EXPECT_EQ((std::pair{calls, clicks}), (std::pair{1, 0}));
    EXPECT_FALSE(scene->PopupBackEvent());

    wait(0.4f);
    tap(button);
    EXPECT_EQ((std::pair{calls, clicks}), (std::pair{2, 1}));
}

TEST_F(ScreenBase, AnInterruptedBlockingAnimationLeavesNoBlocker)
{
    auto* screen = createScreen<LayerBase>("common/popup/common_popup.csb");
    baseScreen().addChild(screen);
    Events ended;
    screen->playBlocking("close", [&ended] { ended.push_back("close"); });
    // Starting the second animation cuts off the first, whose callback then never runs. Its
    // blocker must still go, or the screen would stay locked after the second one ends.
    screen->playBlocking("show", [&ended] { ended.push_back("show"); });
    EXPECT_TRUE(screen->IsTouchBlocked());
    wait(1);
    EXPECT_FALSE(screen->IsTouchBlocked());
    EXPECT_EQ(ended, Events{"show"});
}

TEST_F(ScreenBase, TheWaitingLayerTakesTouchesAndTheBackKey)
{
    const engine::Node* button = addButton();
    for (const bool waiting : {true, false}) {
        LayerBase::SetNetworkingLayerVisible(waiting);
        tap(button);
        EXPECT_EQ(clicks, waiting ? 0 : 1);
        // The back key counts as clicked just while the waiting layer is hidden.
        EXPECT_EQ(LayerBase::GetBackClicked(engine::Key::Back), !waiting);
    }
}

TEST_F(ScreenBase, MarkedNodesMoveToTheWindowsEdges)
{
    // The mark may stand anywhere in the name. What follows it picks the edge: "t" moves up by the
    // margin and "b" down, while "bottom" moves up like "t". Without a letter nothing moves, and
    // the sideways marks work in the battle scene but not outside it.
    const struct {
        ENUM_SCENE scene;
        engine::Vec2 margin;
        std::string name;
        engine::Vec2 shift;
    } cases[] = {
        {ENUM_SCENE::OutGame, {0, 160}, "auto_pos_t", {0, 160}},
        {ENUM_SCENE::OutGame, {0, 160}, "x_auto_pos_b", {0, -160}},
        {ENUM_SCENE::OutGame, {0, 160}, "auto_pos_bottom", {0, 160}},
        {ENUM_SCENE::OutGame, {0, 160}, "auto_pos_", {}},
        {ENUM_SCENE::OutGame, {120, 0}, "auto_pos_l", {}},
        {ENUM_SCENE::InGame, {120, 0}, "auto_pos_l", {-120, 0}},
        {ENUM_SCENE::InGame, {120, 0}, "auto_pos_r", {120, 0}},
    };
    for (const auto& [type, margin, name, shift] : cases) {
        scene->SetSceneType(type);
        CEnv::getInstance()->setLayerOriginOffset(margin);
        engine::Node tree;
        const auto addUnder = [&tree, name = name](const char* groupName) {
            auto* group = tree.add<engine::Node>();
            group->setName(groupName);
            auto* node = group->add<engine::Node>();
            node->setName(name);
            return node;
        };
        const engine::Node* reached = addUnder("root");
        // Nodes under the group "root" are adjusted; those under a group of another name keep
        // their place.
        const engine::Node* unreached = addUnder("panel");

        LayerBase::adjustAutoPosition(&tree);
        EXPECT_EQ(reached->getPosition(), shift) << name;
        EXPECT_EQ(unreached->getPosition(), engine::Vec2()) << name;
    }
}

TEST_F(ScreenBase, APairKeepsItsGapInTheMiddleOfItsParent)
{
    // The first node ends at x 100 and the second starts at 110, so the pair is registered with a
    // gap of 10.
    engine::Node* parent = engine::SceneFile::loadFromText(R"(<scene size="300,50">
        <node name="first" size="100,20" at="l 100,0" anchor="r"/>
        <node name="second" size="20,20" at="l 110,0" anchor="l"/></scene>)",
                                                           "pair");
    engine::Node* first = parent->findChild("first");
    engine::Node* second = parent->findChild("second");
    baseScreen().RegisterTwoNodesForArrangement("pair", first, second, true);
    second->setSize({50, 20});
    baseScreen().ArrangeTwoNodesToCenter("pair");
    // After the resize the pair is 100 + 10 + 50 = 160 wide. Centred in 300 it leaves (300 - 160)
    // / 2 = 70 on either side, so it runs from 70 to 230.
    EXPECT_FLOAT_EQ(first->getBoundingBox().minX(), 70);
    EXPECT_FLOAT_EQ(second->getBoundingBox().maxX(), 230);
}

class ProbeTabs : public LayerTabControl {
public:
    ProbeTabs() : LayerTabControl("out_game/home.csb") {}

    LayerBase* AddTabPage(int index, engine::Node* container) override
    {
        auto* page = createScreen<ProbeScreen>();
        // The index becomes the prefix of the page's events, which tells the pages apart in the
        // log.
        page->SetLayerName(std::to_string(index));
        container->addChild(page);
        return page;
    }
};

TEST_F(ScreenBase, TabPagesAreMadeOnceAndOnlyTheFrontOneListens)
{
    auto* tabs = createScreen<ProbeTabs>();
    baseScreen().addChild(tabs);
    tabs->SetLastSelectedTabIndex(2);
    // Entering opens the tab that was selected last, here 2, and creates its page.
    tabs->OnEnter();
    const LayerBase* second = tabs->GetTabPage(2);

    const ScreenData data{{"text", "hello"}};
    tabs->OpenTabPage(4, &data);
    EXPECT_FALSE(second->isVisibleInTree());
    tabs->HandleMessage(ActionGame::NotifyCommonMessage::Create("news"));
    // The tab to open is read from the end of the button's name.
    tabs->OnBtnClick(nullptr, "__tap__2", {});

    // The data arrives before the page enters, and the message reaches page 4 alone, since page 2
    // is no longer in front.
    EXPECT_EQ(takeEvents(), (Events{"2:enter", "4:data hello", "4:enter", "4:news", "4:hide", "2:enter"}));
    EXPECT_EQ(tabs->GetTabPage(2), second);
    EXPECT_TRUE(second->isVisibleInTree());
    // A tab that was never opened has no page yet.
    EXPECT_EQ(tabs->GetTabPage(0), nullptr);
}

} // namespace
