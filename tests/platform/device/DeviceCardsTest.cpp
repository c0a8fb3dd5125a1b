/*
 * Checks the ad and review cards that the device plugins put over the game. The fixture is itself
 * the listener of all three plugins and writes each outcome as a word into _heard; the game's own
 * key and touch listeners write there too. An exact match on heardWithin therefore also shows that
 * no input slipped through to the game. heardWithin empties the list, so each check covers what
 * came since the last one.
 */
#include "platform/device/PluginAdMob.h"
#include "platform/device/PluginReview.h"
#include "platform/device/PluginUnityAds.h"
#include "platform/engine/input/Listeners.h"
#include "support/engine/SceneFileFixture.h"

#include <gmock/gmock.h>

using namespace device;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Five seconds at 60 steps each, enough for an ad to run to its end.
constexpr int kWholeAdFrames = 5 * 60;

class DeviceCards : public SceneFileFixture,
                    protected AdMobListener,
                    protected UnityAdsListener,
                    protected ReviewListener {
protected:
    void SetUp() override
    {
        SceneFileFixture::SetUp();
        show("");
        root->listen<engine::KeyListener>()->onReleased = [this](engine::Key) { note("the game got a key"); };
        root->listen<engine::TouchListener>()->onEnded = [this](const engine::Touch&) { note("the game got a touch"); };
        PluginAdMob::setListener(this);
        PluginUnityAds::setListener(this);
        PluginReview::setListener(this);
        PluginAdMob::init();
        PluginUnityAds::init();
        PluginReview::init();
        PluginAdMob::cache("ad");
    }

    static engine::Node* onScreen(std::string_view name)
    {
        // The cards are looked up in the running scene, not under `root`.
        return engine::Engine::get().getRunningScene()->findChild(name);
    }

    static void press(std::string_view button)
    {
        // These 30 steps count towards the ad's time in the tests below.
        step(30);
        tap(onScreen(button));
    }

    static void pressBack()
    {
        input().keyPressed(engine::Key::Back);
        input().keyReleased(engine::Key::Back);
    }

    std::vector<std::string> heardWithin(int frames)
    {
        step(frames);
        return std::exchange(_heard, {});
    }

private:
    void note(std::string event) { _heard.push_back(std::move(event)); }

    void reward(const std::string&, const std::string&, double) override { note("reward"); }
    void adViewDidDismissScreen(const std::string&) override { note("dismissed"); }
    void adViewDidFailToPresentWithError(const std::string&, const std::string&) override { note("failed"); }
    void unityAdsDidError(UnityAdsError, const std::string&) override { note("failed"); }
    void unityAdsDidFinish(const std::string&, UnityAdsFinishState state) override
    {
        // Any state but Completed is noted as skipped.
        note(state == UnityAdsFinishState::Completed ? "completed" : "skipped");
    }
    void onRate() override { note("rate"); }
    void onDeclineToRate() override { note("decline"); }
    void onRemindLater() override { note("later"); }

    std::vector<std::string> _heard;
};

TEST_F(DeviceCards, AWatchedAdRewardsOnceAndKeepsInputFromTheGame)
{
    PluginAdMob::show("ad");
    press("poster");
    // A second ad asked for while one is up fails, and the running one goes on to its reward.
    PluginUnityAds::show("second");
    EXPECT_THAT(heardWithin(3 * 60), ElementsAre("failed"));
    EXPECT_THAT(heardWithin(kWholeAdFrames), ElementsAre("reward", "dismissed"));
    EXPECT_FALSE(onScreen("HouseAd"));

    // Closing it once the countdown is over costs nothing.
    PluginUnityAds::show("second");
    // 220 steps here and 30 in press make 250, a little over four seconds.
    step(4 * 60 - 20);
    press("btn_close");
    EXPECT_THAT(heardWithin(kWholeAdFrames), ElementsAre("completed"));
}

TEST_F(DeviceCards, AnAdThatEndsEarlyGivesOneOutcomeAndNoReward)
{
    PluginAdMob::show("never loaded");
    EXPECT_THAT(heardWithin(1), ElementsAre("failed"));

    PluginAdMob::show("ad");
    press("btn_close");
    EXPECT_THAT(heardWithin(kWholeAdFrames), ElementsAre("dismissed"));

    PluginUnityAds::show("second");
    pressBack();
    EXPECT_THAT(heardWithin(kWholeAdFrames), ElementsAre("skipped"));

    PluginAdMob::show("ad");
    // The screen is set up anew with the ad still up: the listener must hear of the end once, and
    // the ad is available again without another cache call.
    show("");
    EXPECT_THAT(heardWithin(kWholeAdFrames), ElementsAre("dismissed"));
    EXPECT_TRUE(PluginAdMob::isAvailable("ad"));
}

TEST_F(DeviceCards, TheReviewPromptAsksOnceUnlessForced)
{
    PluginReview::show(false);
    pressBack();
    EXPECT_THAT(heardWithin(1), ElementsAre("later"));
    PluginReview::show(false);
    // The first unforced prompt used up the one question, though it was just put off; forcing
    // shows it again.
    EXPECT_FALSE(onScreen("ReviewPrompt"));

    PluginReview::show(true);
    press("btn_decline");
    EXPECT_THAT(heardWithin(1), ElementsAre("decline"));

    PluginReview::show(true);
    press("btn_rate");
    EXPECT_THAT(heardWithin(1), ElementsAre("rate"));
    press("btn_ok");
    EXPECT_THAT(heardWithin(1), IsEmpty());
    EXPECT_FALSE(onScreen("ReviewThanks"));
}

} // namespace
