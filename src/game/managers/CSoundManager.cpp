/*
 * Starts and controls music and effects through engine::Audio, and mirrors the player's sound
 * settings in the user record. A music track has an entry in m_tracks from its start until it is
 * stopped or ends; name lookups, volume changes and the finish callback work on these entries
 * under m_tracksMutex. Effects are not tracked, so their callers must keep the audio id. init
 * copies the record's settings into this object and therefore needs the record to be loaded.
 */
#include "game/managers/CSoundManager.h"

#include "framework/util/StringHelpers.h"
#include "game/record/CUserManager.h"
#include "platform/engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

using engine::Audio;

namespace {

constexpr int kFullVolume = 100;
constexpr const char* kMusicFolder = "sound/bgm/";
constexpr const char* kEffectFolder = "sound/fx/";

// playBgm and playEffect pass on the id from Audio::play unchanged, so both constants must agree.
static_assert(CSoundManager::INVALID_AUDIO_ID == Audio::kInvalidId);

std::uint32_t hashOfName(const std::string& name)
{
    constexpr std::uint32_t kFactor = 16777619;
    std::uint32_t hash = 0;
    // Upper case first, so that spellings differing only in case share a hash. The unsigned
    // character keeps bytes above 127 from being sign-extended, and the multiplication wraps at 32
    // bits. Tracks are compared by this hash alone.
    for (const unsigned char character : makeupperA(name))
        hash = (hash * kFactor) ^ character;
    return hash;
}

float gainOf(int volume)
{
    return static_cast<float>(volume) / kFullVolume;
}

int volumeOf(float gain)
{
    // Rounds, so that a gain lying just below its volume after the division still gives that
    // volume back.
    return static_cast<int>(std::lround(gain * kFullVolume));
}

template <class T>
void storeSetting(T SettingDb::*member, const char* field, T value, bool save)
{
    CUserManager& store = userStore();
    // The record in memory changes even without `save`, which decides only about the flush. T is
    // deduced from both `member` and `value`, so their types must match exactly.
    store.getUserDb()->setting.*member = value;
    if (save) {
        store.stackDataToFlush("setting", field);
        store.flushStackedDbEntry();
    }
}

} // namespace

CSoundManager::~CSoundManager()
{
    // The callbacks handed to Audio hold `this`, so the tracks are stopped while the members still
    // exist.
    uncacheAllAudioFiles();
}

bool CSoundManager::init()
{
    const SettingDb& setting = userStore().getUserDb()->setting;
    // Nothing is saved, as the values have just come from the record.
    setBgmOn(setting.bgm_on, false);
    setEffectOn(setting.effect_on, false);
    setBgmVolume(setting.bgm_volume, false);
    setEffectVolume(setting.effect_volume, false);
    return true;
}

void CSoundManager::updateTick()
{
    if (!m_effectsThisFrame.empty())
        m_effectsThisFrame.clear();
}

void CSoundManager::setBgmOn(bool on, bool save)
{
    storeSetting(&SettingDb::bgm_on, "bgm_on", on, save);
    m_bgmOn = on;
    if (!on)
        stopAllBgms();
}

void CSoundManager::setEffectOn(bool on, bool save)
{
    storeSetting(&SettingDb::effect_on, "effect_on", on, save);
    m_effectOn = on;
}

void CSoundManager::setBgmVolume(int volume, bool save)
{
    // Clamped before storing, so the record also gets a value within range.
    volume = std::clamp(volume, 0, kFullVolume);
    storeSetting(&SettingDb::bgm_volume, "bgm_volume", volume, save);
    m_bgmGain = gainOf(volume);

    const std::lock_guard lock(m_tracksMutex);
    // Running tracks keep their own factor: volume 50 with a factor of 0.5 plays at 0.25.
    for (const auto& [audioId, track] : m_tracks)
        Audio::setVolume(audioId, m_bgmGain * track.volumeFactor);
}

void CSoundManager::setEffectVolume(int volume, bool save)
{
    volume = std::clamp(volume, 0, kFullVolume);
    storeSetting(&SettingDb::effect_volume, "effect_volume", volume, save);
    // Applies to effects started from now on; those already running keep their gain.
    m_effectGain = gainOf(volume);
}

int CSoundManager::getBgmVolume() const
{
    return volumeOf(m_bgmGain);
}

int CSoundManager::getEffectVolume() const
{
    return volumeOf(m_effectGain);
}

std::vector<int> CSoundManager::tracksWhere(const std::function<bool(const Track&)>& wanted) const
{
    // `wanted` runs under the lock and must not call anything that takes it again. The caller gets
    // a copy of the ids with the lock released, so it can go on to stop tracks, which changes the
    // map.
    const std::lock_guard lock(m_tracksMutex);
    std::vector<int> audioIds;
    for (const auto& [audioId, track] : m_tracks)
        if (wanted(track))
            audioIds.push_back(audioId);
    return audioIds;
}

std::vector<int> CSoundManager::tracksNamed(const std::string& name) const
{
    return tracksWhere([hash = hashOfName(name)](const Track& track) { return track.nameHash == hash; });
}

std::vector<int> CSoundManager::allTracks() const
{
    return tracksWhere([](const Track&) { return true; });
}

int CSoundManager::playBgm(const std::string& name, bool loop, bool stopOthers, float volumeFactor,
                           FinishCallback onFinished)
{
    if (!m_bgmOn)
        return INVALID_AUDIO_ID;
    // Comes before the check for an empty name, so playBgm("") with stopOthers stops all music and
    // starts none. A track of the same name is spared and plays on.
    if (stopOthers)
        stopAllBgms(name);
    if (name.empty())
        return INVALID_AUDIO_ID;
    // The track already there keeps its loop setting, factor and callback; the new arguments are
    // ignored. A paused track counts too and is not resumed.
    if (const std::vector<int> playing = tracksNamed(name); !playing.empty())
        return playing.front();

    const int audioId = Audio::play(kMusicFolder + name, loop, m_bgmGain * volumeFactor);
    if (audioId == INVALID_AUDIO_ID)
        return audioId;
    Audio::setFinishCallback(audioId, [this](int id, const std::string& path) { bgmPlayFinishedCallback(id, path); });

    // Locked only now, because stopAllBgms and tracksNamed take the same mutex, which is not
    // recursive.
    const std::lock_guard lock(m_tracksMutex);
    m_tracks.emplace(audioId, Track{hashOfName(name), volumeFactor, std::move(onFinished)});
    return audioId;
}

void CSoundManager::bgmPlayFinishedCallback(int audioId, const std::string& path)
{
    std::unique_lock lock(m_tracksMutex);
    // extract moves the entry out of the map, so its callback stays alive after unlocking. A
    // second report for the same id finds nothing and has no effect.
    const auto finished = m_tracks.extract(audioId);
    // Unlocked first, so that the callback may start the next track.
    lock.unlock();
    if (finished && finished.mapped().onFinished && !path.empty())
        finished.mapped().onFinished(audioId, path);
}

void CSoundManager::stopAllBgms(const std::string& exceptName)
{
    const std::uint32_t spared = hashOfName(exceptName);
    for (const int audioId :
         tracksWhere([&](const Track& track) { return exceptName.empty() || track.nameHash != spared; }))
        stopBgm(audioId);
}

void CSoundManager::stopBgm(int audioId)
{
    Audio::stop(audioId);
    // The empty path removes the entry without running the track's own callback.
    bgmPlayFinishedCallback(audioId, {});
}

void CSoundManager::stopBgm(const std::string& name)
{
    for (const int audioId : tracksNamed(name))
        stopBgm(audioId);
}

void CSoundManager::pauseBgm(int audioId)
{
    // The entry stays in m_tracks, so a paused track can still be found by name and resumed.
    Audio::pause(audioId);
}

void CSoundManager::pauseBgm(const std::string& name)
{
    std::ranges::for_each(tracksNamed(name), Audio::pause);
}

void CSoundManager::pauseAllBgm()
{
    std::ranges::for_each(allTracks(), Audio::pause);
}

void CSoundManager::resumeBgm(int audioId)
{
    Audio::resume(audioId);
}

void CSoundManager::resumeBgm(const std::string& name)
{
    std::ranges::for_each(tracksNamed(name), Audio::resume);
}

void CSoundManager::resumeAllBgm()
{
    std::ranges::for_each(allTracks(), Audio::resume);
}

bool CSoundManager::isBgmPlaying(int audioId) const
{
    // Asks the engine rather than m_tracks, so a paused track does not count as playing.
    return Audio::state(audioId) == Audio::State::Playing;
}

bool CSoundManager::isBgmPlaying(const std::string& name) const
{
    return std::ranges::any_of(tracksNamed(name), [this](int audioId) { return isBgmPlaying(audioId); });
}

bool CSoundManager::isAnyBgmPlaying() const
{
    return std::ranges::any_of(allTracks(), [this](int audioId) { return isBgmPlaying(audioId); });
}

int CSoundManager::playEffect(const std::string& name, bool loop, float volumeFactor)
{
    // insert comes last, so a name is noted only when effects are on. A false `second` means that
    // the name was already used since the last updateTick. Unlike music, effect names are compared
    // with their letter case.
    if (!m_effectOn || name.empty() || !m_effectsThisFrame.insert(name).second)
        return INVALID_AUDIO_ID;
    return Audio::play(kEffectFolder + name, loop, m_effectGain * volumeFactor);
}

void CSoundManager::stopEffect(int audioId)
{
    Audio::stop(audioId);
}

void CSoundManager::pauseEffect(int audioId)
{
    Audio::pause(audioId);
}

void CSoundManager::resumeEffect(int audioId)
{
    Audio::resume(audioId);
}

void CSoundManager::preloadAudioFile(const std::string& path)
{
    if (m_preloadedFiles.insert(path).second)
        Audio::preload(path);
}

void CSoundManager::preloadAudioFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        preloadAudioFile(path);
}

void CSoundManager::uncacheAllAudioFiles()
{
    stopAllBgms();
    Audio::uncacheAll();
    // Without this, preloadAudioFile would take the dropped files for loaded and skip them.
    m_preloadedFiles.clear();
}
