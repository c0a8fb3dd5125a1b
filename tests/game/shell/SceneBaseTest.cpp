/*
 * Tests the scene's popup stack, its message queue, the registry of screens and the timer that
 * ticks each second. Probe screens write what happens to them into a shared event log, and most
 * tests compare that log with an exact sequence. takeEvents() empties the log, so a test can drop
 * the events of its preparation first. Posted messages are delivered with the next frame, which is
 * why a short wait follows each round of posting.
 */
#include "ShellFixture.h"

#include "platform/engine/base/Clock.h"
#include "platform/engine/services/System.h"

namespace {

using enum LayerZOrderPriority;
using PopupStack = ShellFixture;
using SceneMessages = ShellFixture;
using ScreenRegistry = ShellFixture;
using SecondTimer = ShellFixture;

TEST_F(PopupStack, PopupsLieByPriorityThenByAge)
{
    const ProbeScreen& high = show("high", CommonPopup);
    const ProbeScreen& older = show("older");
    const ProbeScreen& newer = show("newer");
    EXPECT_EQ(scene->GetTopPopup(), &high);
    // The first one shown lies on top because of its priority. Z orders are dealt out anew without
    // gaps, and equal priorities keep the order in which they were shown.
    EXPECT_EQ((std::array{older.getZOrder(), newer.getZOrder(), high.getZOrder()}), (std::array{0, 1, 2}));

    // Showing an open popup again does not stack it twice: one hide is enough to uncover the next.
    scene->ShowPopup("high", CommonPopup);
    scene->HideTopPopup();
    EXPECT_EQ(scene->GetTopPopup(), &newer);
}

// What lies below is told to resume according to the way of hiding. The back event and a hide with
// resume follow the popup's resumesBelow flag, and the back event also invalidates a popup below.
// A hide without resume ignores the flag: a popup below still resumes, the base screen does not.
TEST_F(PopupStack, EachWayOfHidingResumesInItsOwnWay)
{
    enum Way { BackEvent, WithResume, WithoutResume };
    const struct {
        Way way;
        bool overAPopup;
        bool resumesBelow;
        Events events;
    } cases[] = {
        {BackEvent, true, true, {"top:hide", "below:resume", "below:invalidate"}},
        {BackEvent, true, false, {"top:hide", "below:invalidate"}},
        {BackEvent, false, true, {"top:hide", "base:resume"}},
        {BackEvent, false, false, {"top:hide"}},
        {WithResume, true, true, {"top:hide", "below:resume"}},
        {WithResume, true, false, {"top:hide"}},
        {WithResume, false, true, {"top:hide", "base:resume"}},
        {WithoutResume, true, false, {"top:hide", "below:resume"}},
        {WithoutResume, false, true, {"top:hide"}},
    };
    for (const auto& [way, overAPopup, resumesBelow, events] : cases) {
        // Clears what the previous case left open, so that "top" lies over "below" or directly
        // over the base screen.
        scene->HideAllPopup();
        const ProbeScreen* below = overAPopup ? &show("below") : nullptr;
        ProbeScreen& top = file("top");
        top.resumesBelow = resumesBelow;
        top.hidesBelow = true;
        scene->ShowPopup("top", Normal);
        EXPECT_FALSE(below && below->isVisible());
        // Drops the events of showing, so that the comparison starts with the hide.
        takeEvents();

        if (way == BackEvent)
            scene->HideTopPopup();
        else
            scene->HidePopup(&top, way == WithResume);
        EXPECT_EQ(takeEvents(), events) << way << overAPopup << resumesBelow;
        EXPECT_FALSE(top.isVisible());
        // The popup below was hidden by the one on top and has to be visible again in every case.
        EXPECT_TRUE(!below || below->isVisible());
    }
}

// The result tells whether there was a popup to deal with, not whether one was hidden: it is true
// for the stubborn popup, which stays open. The message goes out both times.
TEST_F(PopupStack, TheBackEventIsAnnouncedEvenWhenNothingHides)
{
    EXPECT_FALSE(scene->HideTopPopup());
    show("stubborn").setBackKeyEnabled(false);
    EXPECT_TRUE(scene->HideTopPopup());
    EXPECT_TRUE(scene->HasVisiblePopup());
    EXPECT_EQ(takeMessages(), (Events{"HIDE_POPUP_EXIT", "HIDE_POPUP_EXIT"}));
}

TEST_F(PopupStack, TheBackButtonHidesOnePopupUnlessItIsBlocked)
{
    show("lower");
    ProbeScreen& upper = show("upper");
    // Blockers are kept by name, so the one set here is lifted below under the same name.
    upper.SetTouchBlockerVisible(true, "busy");
    postMessage("BACK_BUTTON_CLICK");
    wait(kFrame);
    EXPECT_EQ(scene->GetTopPopup(), &upper);

    upper.SetTouchBlockerVisible(false, "busy");
    postMessage("BACK_BUTTON_CLICK");
    wait(kFrame);
    EXPECT_EQ(scene->GetTopPopup(), scene->GetPopup("lower"));
}

TEST_F(SceneMessages, WhatAReceiverPostsGoesOutLastInTheSamePass)
{
    // B is posted while A is being handed out. It joins the end of the queue behind C, yet still
    // goes out in the same frame.
    baseScreen().onMessage = [](const MessagePtr& message) {
        if (isMessage(message, "A"))
            postMessage("B");
        return false;
    };
    postMessage("A");
    postMessage("C");
    wait(kFrame);
    EXPECT_EQ(takeEvents(), (Events{"base:A", "base:C", "base:B"}));
}

// Among equal priorities the newest popup hears a message first, so "first" can hide "victim"
// before its turn. The consumer then returns true, which keeps the message from "last" and from
// the base screen.
TEST_F(SceneMessages, ReachLowPrioritiesFirstAndSkipPopupsHiddenOnTheWay)
{
    show("last", CommonPopup);
    show("consumer", Pause).onMessage = [](const MessagePtr&) { return true; };
    ProbeScreen& victim = show("victim");
    show("first").onMessage = [&](const MessagePtr&) {
        scene->HidePopup(&victim, true);
        return false;
    };
    postMessage("news");
    wait(kFrame);
    EXPECT_EQ(takeEvents(), (Events{"first:news", "victim:hide", "consumer:news"}));
}

TEST_F(ScreenRegistry, ASceneHasOneScreenOfAClassAndHandsItTheDataEachTime)
{
    const LayerManager::Creator creator = []() -> LayerBase* { return createScreen<ProbeScreen>(); };
    EXPECT_TRUE(LayerManager::Register("Probe", creator));
    // A name can be registered once. The second attempt is refused with a message box, and the
    // first creator stays in force, as the screens shown below prove.
    EXPECT_FALSE(LayerManager::Register("Probe", []() -> LayerBase* { return nullptr; }));
    EXPECT_EQ(engine::System::shownMessageBoxes().back().text, "ALREADY REGISTERED LAYER!!! [Probe]");
    EXPECT_FALSE(LayerManager::Show("LayerGameInfoPopup"));

    EXPECT_TRUE(LayerManager::Show("Probe", {{"text", "hello"}}));
    const LayerBase* first = scene->GetTopPopup();
    EXPECT_TRUE(LayerManager::Show("Probe"));
    EXPECT_EQ(scene->GetTopPopup(), first);
    EXPECT_EQ(first->getName(), "ProbeScreen");
    // The second show reuses the screen but still passes its data on, here none, so nothing from
    // the first call is left over.
    EXPECT_EQ(takeEvents(), (Events{"Probe:data hello", "Probe:enter", "Probe:data none", "Probe:enter"}));
}

TEST_F(SecondTimer, MidnightRefillsTheAdAllowancesOnce)
{
    constexpr auto kUnknownAd = static_cast<TodayLimitedAdType>(5);
    auto& allowances = store().common.ads_limit;
    // Just over a second, so that the timer has ticked and noted the current day.
    wait(1.1f);
    const int today = store().common.today;
    allowances[TodayLimitedAdType::Ticket] = 2;
    allowances[kUnknownAd] = 9;

    // Days are counted from the epoch, so this is the last second of today. The clock then stands
    // still while the timer goes on ticking, which shows that a tick alone refills nothing.
    engine::Clock::freezeAt((today + 1LL) * kSecondsPerDay - 1);
    wait(1);
    EXPECT_EQ(allowances[TodayLimitedAdType::Ticket], 2);

    engine::Clock::advance(1);
    wait(1);
    EXPECT_EQ(allowances[TodayLimitedAdType::Ticket], 5);
    // An allowance of a type that the refill does not know keeps its value.
    EXPECT_EQ(allowances[kUnknownAd], 9);
    // The new day is saved along with the refill, so that it does not happen a second time on the
    // same day.
    EXPECT_EQ(saved("common/today").int64_value(), today + 1);
}

} // namespace
