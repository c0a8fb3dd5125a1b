/*
 * Plays a shipped sound through the static Audio interface and checks ids, volumes, states and
 * finish callbacks. Callbacks are seen only while frames are stepped, so the tests that wait for
 * an end step the engine and let real time pass together. The same checks run without a device and
 * with a dummy one.
 */
#include "platform/engine/audio/Audio.h"

#include "support/engine/SceneFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;

namespace {

// A shipped click, a fraction of a second long.
constexpr const char* kClick = "sound/fx/global_btn_effect.mp3";

struct AudioTest : SceneFixture {
    // The device belongs to the static Audio and not to the fixture, so it is closed here before
    // another test starts.
    ~AudioTest() override { Audio::closeDevice(); }

    // Runs frames in real time, as the game does, until the sound is over; five seconds at most.
    bool stepUntilStopped(int id)
    {
        for (int frame = 0; frame < 300 && Audio::state(id) != Audio::State::Stopped; ++frame) {
            // A mixer plays in real time while the engine moves on by steps, so both must advance;
            // steps alone would use up the 300 frames before the sound could end.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            step();
        }
        // Asked again, because the loop also ends when the frames run out.
        return Audio::state(id) == Audio::State::Stopped;
    }
};

TEST_F(AudioTest, EachSoundHasItsOwnIdVolumeAndState)
{
    // The first sound loops, so it cannot end by itself during the checks. The second asks for
    // volume 3 and gets the limit, 1.
    const int music = Audio::play(kClick, true, 0.5f);
    const int click = Audio::play(kClick, false, 3);
    ASSERT_NE(music, Audio::kInvalidId);
    EXPECT_NE(click, music);
    EXPECT_FLOAT_EQ(Audio::volume(music), 0.5f);
    EXPECT_FLOAT_EQ(Audio::volume(click), 1);

    Audio::pause(music);
    EXPECT_EQ(Audio::state(music), Audio::State::Paused);
    EXPECT_EQ(Audio::state(click), Audio::State::Playing);
    Audio::resume(music);
    EXPECT_EQ(Audio::state(music), Audio::State::Playing);
    Audio::stop(music);
    EXPECT_EQ(Audio::state(music), Audio::State::Stopped);

    EXPECT_EQ(Audio::play("sound/fx/absent.mp3"), Audio::kInvalidId);
    // The second request fails as the first did but adds no second report.
    EXPECT_EQ(Audio::play("sound/fx/absent.mp3"), Audio::kInvalidId);
    EXPECT_EQ(problems, std::vector<std::string>{"missing sound: sound/fx/absent.mp3"});
}

// With a device the mixer decodes and plays the file; without one the game goes on, silent, on the same clock.
TEST_F(AudioTest, OnlyANaturalEndCallsBackAndOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // Without a device first, because an opened one stays open until the fixture goes.
    for (const bool withDevice : {false, true}) {
        SCOPED_TRACE(withDevice);
        if (withDevice) {
            // SDL reads this variable when audio is opened, so it must be set before that. The
            // dummy driver needs no sound hardware.
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            ASSERT_TRUE(Audio::openDevice());
        }
        std::vector<std::string> heard;
        const auto hear = [&](int id, const std::string& file) {
            // The check sits inside the callback, as only there can the calling thread be seen.
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            heard.push_back(std::to_string(id) + " " + file);
        };
        const int stopped = Audio::play(kClick);
        const int paused = Audio::play(kClick);
        const int played = Audio::play(kClick);
        for (const int id : {stopped, paused, played})
            Audio::setFinishCallback(id, hear);
        Audio::stop(stopped);
        Audio::pause(paused);

        ASSERT_TRUE(stepUntilStopped(played));
        EXPECT_EQ(heard, std::vector<std::string>{std::to_string(played) + " " + kClick});
        EXPECT_EQ(Audio::state(paused), Audio::State::Paused);
        // Ends the paused sound before heard goes out of scope, since the callbacks hold it by
        // reference.
        Audio::stopAll();
    }
    EXPECT_TRUE(problems.empty());
}

} // namespace
