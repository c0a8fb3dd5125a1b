/*
 * Steps through the lobby or in-game playlist and hands the chosen track to CSoundManager, with a
 * gain worked out from its loudness.
 */
#include "game/managers/BgmManager.h"

#include "game/core/CEnv.h"
#include "game/managers/CSoundManager.h"

#include <cmath>

namespace {

constexpr float kGainPerDb = 1.26f;

} // namespace

void BgmManager::initBgmList()
{
    // With no in-game tracks, playBgm(true) returns early and leaves any running music alone.
    m_InGameBgmList.clear();
    m_LobbyBgmList = {{"bgm_0.mp3", 100.0f}};
}

void BgmManager::playBgm(bool inGame)
{
    const auto& list = inGame ? m_InGameBgmList : m_LobbyBgmList;
    if (list.empty())
        return;

    constexpr bool kLoop = true;
    constexpr bool kStopOthers = true;
    const BgmFileInfo& track = list[inGame ? m_InGameBgmIndex : m_LobbyBgmIndex];
    CEnv::getInstance()->soundManager->playBgm(track.fileName, kLoop, kStopOthers,
                                               calculatePlaybackVolumeRatio(track.loudnessDb));
    // The index names the track for the next call, and it moves on even if the sound manager
    // started nothing.
    selectNextBgm(inGame);
}

void BgmManager::selectNextBgm(bool inGame)
{
    int& index = inGame ? m_InGameBgmIndex : m_LobbyBgmIndex;
    if (++index >= std::ssize(inGame ? m_InGameBgmList : m_LobbyBgmList))
        index = 0;
}

void BgmManager::stopBgm()
{
    CEnv::getInstance()->soundManager->stopAllBgms("");
}

float BgmManager::calculatePlaybackVolumeRatio(float loudnessDb)
{
    // The lobby track at 100 dB is 9 dB over the target: 1 / 1.26^9 is about 0.125.
    return loudnessDb > TARGET_VOLUME_DB ? 1 / std::pow(kGainPerDb, loudnessDb - TARGET_VOLUME_DB) : 1;
}
