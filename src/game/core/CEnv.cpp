/*
 * Makes the game-wide services on request and keeps them in the environment. Services whose
 * classes this room knows go through initOnce; the others are asked of AppSeam, so the seam must
 * be filled before those calls.
 */
#include "game/core/CEnv.h"

#include "game/core/AppSeam.h"
#include "game/core/CConfigManager.h"
#include "game/core/CGameStatus.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

namespace {

constexpr const char* kFileServerTaskName = "duneTrail";

} // namespace

// Defined here, where CConfigManager and CGameStatus are complete types, as the unique_ptr members
// need.
CEnv::CEnv() = default;
CEnv::~CEnv() = default;

void CEnv::setFps(int fps)
{
    // Zero must stay out because getInterval divides by the rate; 60 is taken, 61 leaves the old
    // rate.
    if (fps > 0 && fps <= kMaxFps)
        m_fps = fps;
}

bool CEnv::initUserManager()
{
    return userManager || appSeam().makeUserManager(*this);
}

bool CEnv::initGameStatus()
{
    return initOnce(gameStatus);
}

bool CEnv::initTilemapInfo()
{
    return tilemapInfo || appSeam().makeTilemapInfo(*this);
}

bool CEnv::initConfigManager()
{
    return initOnce(configManager);
}

bool CEnv::initSoundManager()
{
    // Asked anew on each call; a null answer leaves the earlier pointer in place.
    CSoundManager* manager = appSeam().startSoundManager();
    if (!manager)
        return false;
    soundManager = manager;
    return true;
}

bool CEnv::initFileServerBridge()
{
    if (!m_fileServerBridges.empty())
        return true;

    auto bridge = appSeam().makeFileServerBridge(kFileServerTaskName);
    if (!bridge)
        return false;
    m_fileServerBridges[kFileServerTaskName] = std::move(bridge);
    return true;
}

void CEnv::initPreparedBigInteger()
{
    preparedBigInteger = appSeam().preparedBigInteger();
}

void CEnv::initSingleton()
{
    appSeam().makeSingletons();
}

void CEnv::gameVersionIsChanged()
{
    userManager.reset();
    gameStatus.reset();

    // Read again before the second step, so a reload announced while the user store is being made
    // also holds back the game status.
    const auto reloadIsAnnounced = [this] { return configManager && configManager->getAllDataManagerWillBeReloaded(); };
    if (!reloadIsAnnounced())
        initUserManager();
    if (!reloadIsAnnounced())
        initGameStatus();
}

CFileServerBridge* CEnv::fileServerBridge(const std::string& taskName)
{
    const auto found = m_fileServerBridges.find(taskName);
    if (found == m_fileServerBridges.end()) {
        engine::stopApplication("no download task is named " + taskName);
        return nullptr;
    }
    return found->second.get();
}

void CEnv::addWritablePathToSearchPath()
{
    engine::Files::addSearchPath(engine::Files::writablePath());
}

CGameStatus& gameStatus()
{
    // Made on demand, and its init cannot fail, so the dereference is sound. The reference dangles
    // once gameVersionIsChanged has run.
    CEnv* env = CEnv::getInstance();
    env->initGameStatus();
    return *env->gameStatus;
}
