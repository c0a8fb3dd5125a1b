/*
 * Plays real files through the sound manager and reads volumes back from the audio layer or from
 * the saved settings. SetUp logs in and initialises the manager before it makes the music files.
 * The last argument of the volume and on/off setters decides whether the value is saved as well.
 */
#include "game/managers/CSoundManager.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/services/Files.h"
#include "support/game/RecordFixture.h"

using engine::Audio;
using engine::Files;

namespace {

constexpr const char* kClick = "global_btn_effect.mp3";
constexpr int kNothing = CSoundManager::INVALID_AUDIO_ID;

class Sounds : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        logIn();
        sound.init();

        // Two very short pieces of music.
        const std::string folder = Files::writablePath() + "sound/bgm/";
        Files::createDirectory(folder);
        for (const char* name : {"a.mp3", "b.mp3"})
            Files::write(folder + name, Files::read(std::string("sound/fx/") + kClick).value());
        Files::addSearchPath(Files::writablePath());
    }

    CSoundManager sound;
};

} // namespace

TEST_F(Sounds, AnEffectStartsOnceAFrameAtThePlayersVolume)
{
    sound.setEffectVolume(50, false);
    // The player's 50 percent times the call's 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(Audio::volume(sound.playEffect(kClick, false, 0.5f)), 0.25f);
    // The same effect is refused until updateTick begins a new frame. The second tick below makes
    // sure that the last refusal comes from the switch and not from this rule.
    EXPECT_EQ(sound.playEffect(kClick), kNothing);
    sound.updateTick();
    EXPECT_NE(sound.playEffect(kClick), kNothing);
    sound.updateTick();
    sound.setEffectOn(false, false);
    EXPECT_EQ(sound.playEffect(kClick), kNothing);
}

TEST_F(Sounds, MusicThatIsPlayingGoesOnAndMayStopTheRest)
{
    // With false as the third argument a track joins those already playing; the default used
    // further down stops the others.
    const int first = sound.playBgm("a.mp3", true, false, 0.5f);
    sound.playBgm("b.mp3", true, false);
    sound.pauseBgm("b.mp3");
    EXPECT_FALSE(sound.isBgmPlaying("b.mp3"));
    sound.resumeAllBgm();
    EXPECT_TRUE(sound.isBgmPlaying("b.mp3"));

    // Names ignore case, so this finds the running track and returns its id instead of starting it
    // again.
    EXPECT_EQ(sound.playBgm("A.MP3"), first);
    EXPECT_FALSE(sound.isBgmPlaying("b.mp3"));
    sound.setBgmVolume(40, false);
    // The track keeps its own 0.5 from the start: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(Audio::volume(first), 0.2f);

    sound.setBgmOn(false, false);
    EXPECT_EQ(sound.playBgm("a.mp3"), kNothing);
    // Switching music back on does not bring back what was playing before.
    sound.setBgmOn(true, false);
    EXPECT_FALSE(sound.isAnyBgmPlaying());
}

TEST_F(Sounds, OnlyATrackThatEndsByItselfCallsBack)
{
    int finished = 0;
    // Starts a track from inside the callback, which must survive the end of the old one.
    const auto playNext = [&](int, const std::string&) {
        ++finished;
        sound.playBgm("b.mp3");
    };
    // Stopped by hand, so this must not count; the single call comes from the next track, which
    // runs out during the update.
    sound.stopBgm(sound.playBgm("a.mp3", false, true, 1, playNext));
    sound.playBgm("a.mp3", false, true, 1, playNext);
    Audio::update(5);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(sound.isBgmPlaying("b.mp3"));
}

TEST_F(Sounds, VolumesReadBackExactlyAndAreSavedOnRequest)
{
    const int updates = cloud->updates;
    // Covers every step, so a rounding loss at any volume would show; values outside 0 to 100 are
    // clamped.
    for (int volume = -5; volume <= 105; ++volume) {
        sound.setBgmVolume(volume, false);
        EXPECT_EQ(sound.getBgmVolume(), std::clamp(volume, 0, 100));
    }
    EXPECT_EQ(cloud->updates, updates);
    sound.setEffectVolume(53, true);
    sound.setBgmOn(false, true);
    EXPECT_EQ(saved("setting/effect_volume"), firebase::Variant(53));
    EXPECT_EQ(saved("setting/bgm_on"), firebase::Variant(false));
}
