#pragma once

#include "game/core/CSingletonBase.h"
#include "platform/engine/scene/Geometry.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CConfigManager;
class CFileServerBridge;
class CGameStatus;
class CSoundManager;
class CTilemapInfo;
class CUserManager;
class GameRuleBase;
class PreparedBigInteger;

// What the whole game shares and no manager owns: the display's measures, the game-wide services, the rule of the
// running game, and the generator behind every random draw. Main thread only.
class CEnv : public CSingletonBase<CEnv> {
public:
    static constexpr int kMaxFps = 60;

    CEnv();
    virtual ~CEnv();

    // --- Display
    void setDesignSize(engine::Size size) { m_designSize = size; }
    engine::Size getDesignSize() const { return m_designSize; }
    // How far the design area lies from the window's corner. Out-game layers follow it only vertically.
    void setLayerOriginOffset(engine::Vec2 offset) { m_layerOriginOffset = offset; }
    engine::Vec2 getLayerOriginOffsetForInGame() const { return m_layerOriginOffset; }
    engine::Vec2 getLayerOriginOffsetForOutGame() const { return {0, m_layerOriginOffset.y}; }

    // A rate above kMaxFps is ignored.
    void setFps(int fps);
    int getFps() const { return m_fps; }
    float getInterval() const { return 1.0f / static_cast<float>(m_fps); }
    static void setMaxSchedulerInterval(float seconds) { s_maxSchedulerInterval = seconds; }
    static float getMaxInterval() { return s_maxSchedulerInterval; }

    // --- Random draws. Integer bounds are included. A draw that has nothing to choose from logs an assertion line and
    // answers `min`.
    static int getRandomNumber(int min, int max);
    // Never answers `max` when `excluded` lies outside the range.
    static int getRandomNumber(int min, int max, int excluded);
    // Draws until the value is not in the list.
    static int getRandomNumber(int min, int max, const std::vector<int>& excluded);
    // Draws once; the excluded values must lie within the range.
    static int getRandomNumberFast(int min, int max, const std::set<int>& excluded);
    // In [min, max).
    static double getRandomRealNumber(double min, double max);
    // A point with whole coordinates.
    static engine::Vec2 getRandomPosition(const engine::Rect& area);

    // --- Services. Each is made once, those of the rooms above through AppSeam; one whose own set-up fails stays null
    // and the answer is false.
    bool initUserManager();
    bool initGameStatus();
    bool initTilemapInfo();
    bool initConfigManager();
    bool initSoundManager();
    bool initFileServerBridge();
    void initPreparedBigInteger();
    void initSingleton();
    // Makes the user store and the game status anew, unless the configuration announces a reload.
    void gameVersionIsChanged();
    // An unknown task name stops the application.
    CFileServerBridge* fileServerBridge(const std::string& taskName);
    void addWritablePathToSearchPath();

    // --- The running game
    void setGameRule(std::shared_ptr<GameRuleBase> rule) { m_gameRule = std::move(rule); }
    const std::shared_ptr<GameRuleBase>& getGameRule() const { return m_gameRule; }

    void appWillEnterForeground() { m_enteredForeground = true; }
    // True once for each return from the background.
    bool isAppEnteredForeground() { return std::exchange(m_enteredForeground, false); }

    // The environment is the only owner of each. The rooms that make the user store and the tile-map loader lie
    // above this one, so those are held in a way that lets the environment end them without knowing their classes.
    std::shared_ptr<CTilemapInfo> tilemapInfo;
    std::unique_ptr<CConfigManager> configManager;
    std::unique_ptr<CGameStatus> gameStatus;
    std::shared_ptr<CUserManager> userManager;
    CSoundManager* soundManager = nullptr;
    PreparedBigInteger* preparedBigInteger = nullptr;

private:
    static inline float s_maxSchedulerInterval = 0;

    engine::Size m_designSize;
    engine::Vec2 m_layerOriginOffset;
    int m_fps = kMaxFps;
    std::map<std::string, std::shared_ptr<CFileServerBridge>> m_fileServerBridges;
    std::shared_ptr<GameRuleBase> m_gameRule;
    bool m_enteredForeground = false;
};

// Makes a service that the environment keeps, unless it has one, and keeps it only when its init works. The service is
// in place while its own init runs, since that may reach it through the environment.
template <class Pointer>
bool initOnce(Pointer& service)
{
    if (service)
        return true;
    service.reset(new typename Pointer::element_type());
    if (!service->init())
        service.reset();
    return service != nullptr;
}

// The game-status record that the environment holds.
CGameStatus& gameStatus();
