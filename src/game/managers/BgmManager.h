#pragma once

#include <string>
#include <vector>

// Picks the background music. It keeps one playlist for the lobby and one for the game, and plays each track at a
// gain that brings loud tracks down to one common loudness.
class BgmManager {
public:
    struct BgmFileInfo {
        std::string fileName; // under sound/bgm/
        float loudnessDb = 0;
    };

    // The loudness that is played at full gain.
    static constexpr float TARGET_VOLUME_DB = 91.0f;

    void initBgmList();
    // Plays the list's next track, looping; nothing when the list is empty.
    void playBgm(bool inGame);
    void selectNextBgm(bool inGame);
    void stopBgm();

    // A quiet track is never amplified.
    static float calculatePlaybackVolumeRatio(float loudnessDb);

    // Tracks loop, so there is nothing to do at their end.
    void bgmPlayEndCallback(int /*audioId*/, const std::string& /*file*/) {}

private:
    std::vector<BgmFileInfo> m_InGameBgmList;
    std::vector<BgmFileInfo> m_LobbyBgmList;
    int m_InGameBgmIndex = 0;
    int m_LobbyBgmIndex = 0;
};
