#pragma once

#include "game/core/CSingletonBase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

// Plays music (sound/bgm/) and effects (sound/fx/) by file name, following the player's switches and volumes, which
// it keeps in step with the player's record. Music tracks are remembered by name, whatever its letter case, so that
// asking for one that is playing does not start it again. An effect starts at most once a frame.
class CSoundManager : public CSingletonBase<CSoundManager> {
public:
    using FinishCallback = std::function<void(int audioId, const std::string& path)>;

    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    ~CSoundManager();

    // Takes the settings from the player's record.
    bool init();
    // Called at the start of every frame.
    void updateTick();

    // Each writes the record; `save` also sends the change to the server. Volumes run from 0 to 100.
    // Switching music off stops it; switching it on starts nothing.
    void setBgmOn(bool on, bool save);
    void setEffectOn(bool on, bool save);
    void setBgmVolume(int volume, bool save);
    void setEffectVolume(int volume, bool save);
    bool isBgmOn() const { return m_bgmOn; }
    bool isEffectOn() const { return m_effectOn; }
    int getBgmVolume() const;
    int getEffectVolume() const;

    // The callback runs only when the track ends by itself.
    int playBgm(const std::string& name, bool loop = true, bool stopOthers = true, float volumeFactor = 1.0f,
                FinishCallback onFinished = {});
    // An empty path says that the track was stopped.
    void bgmPlayFinishedCallback(int audioId, const std::string& path);
    void stopAllBgms(const std::string& exceptName = {});
    void stopBgm(int audioId);
    void stopBgm(const std::string& name);
    void pauseBgm(int audioId);
    void pauseBgm(const std::string& name);
    void pauseAllBgm();
    void resumeBgm(int audioId);
    void resumeBgm(const std::string& name);
    void resumeAllBgm();
    bool isBgmPlaying(int audioId) const;
    bool isBgmPlaying(const std::string& name) const;
    bool isAnyBgmPlaying() const;

    int playEffect(const std::string& name, bool loop = false, float volumeFactor = 1.0f);
    void stopEffect(int audioId);
    void pauseEffect(int audioId);
    void resumeEffect(int audioId);

    // These take whole resource paths.
    void preloadAudioFile(const std::string& path);
    void preloadAudioFiles(const std::vector<std::string>& paths);
    void uncacheAllAudioFiles();

private:
    struct Track {
        std::uint32_t nameHash = 0;
        float volumeFactor = 1.0f;
        FinishCallback onFinished;
    };

    std::vector<int> tracksWhere(const std::function<bool(const Track&)>& wanted) const;
    std::vector<int> tracksNamed(const std::string& name) const;
    std::vector<int> allTracks() const;

    bool m_bgmOn = true;
    bool m_effectOn = true;
    float m_bgmGain = 1.0f;
    float m_effectGain = 1.0f;
    std::set<std::string> m_preloadedFiles;
    std::unordered_set<std::string> m_effectsThisFrame;
    mutable std::mutex m_tracksMutex;
    std::map<int, Track> m_tracks; // by audio id
};
