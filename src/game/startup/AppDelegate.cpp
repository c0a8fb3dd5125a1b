/*
 * Brings the game up in a fixed order, drives its frames and sees it into the background and back.
 * The constructor wires the seam and the hooks, launch prepares environment and display, makes
 * m_application and starts its scene, and from then on the scheduler calls update. The two
 * background handlers work as a pair: one leaves m_wentToBackground and a time in the game status,
 * the other turns them into the length of the absence for a PvP game.
 */
#include "game/startup/AppDelegate.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/CConfigManager.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/core/RandomNumberManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/online/AdmobBridge.h"
#include "game/online/FirebaseDbManager.h"
#include "game/online/RatingReviewBridge.h"
#include "game/online/UnityAdsBridge.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/CodeStopWatch.h"
#include "game/shell/MyApplication.h"
#include "game/startup/GameWiring.h"
#include "platform/cloud/App.h"
#include "platform/device/Analytics.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/KeyValueStore.h"

namespace {

// The shape of the design area itself: 1280 / 720 is 1.7777778.
constexpr float kTallWindowRatio = 1.7777778f;
// Both session limits are in milliseconds: 10000 is ten seconds, 1800000 is thirty minutes.
constexpr int kMinimumSessionMs = 10000;
constexpr int kSessionTimeoutMs = 1800000;

template <class Bridge>
void startBridge()
{
    // The listener is set before init, so that whatever init reports already has a receiver.
    Bridge* bridge = Bridge::getInstance();
    bridge->setListener();
    bridge->init();
}

void setSearchPaths()
{
    const std::string root = MyApplication::GetResourceRootPath();
    engine::Files::setSearchPaths({engine::Files::writablePath(), root, root + "/kanvo", root + "/sprite"});
}

void setUpDisplay()
{
    engine::Engine& engine = engine::Engine::get();
    CEnv* env = CEnv::getInstance();
    engine.setShowsFrameRate(false);
    engine.setFrameInterval(env->getInterval());
    // The limit is two frame intervals, taken from the same CEnv value as the frame rate, so the
    // two change together.
    CEnv::setMaxSchedulerInterval(2 * env->getInterval());

    engine.setDesignSize(AppDelegate::kDesignSize, AppDelegate::chooseFitPolicy(engine.getFrameSize()));
    env->setDesignSize(AppDelegate::kDesignSize);
    // The scene size is read after setDesignSize, since the fit policy decides it. The offset
    // comes from what the scene has beyond the 720 x 1280 design area.
    env->setLayerOriginOffset((engine.getSceneSize() - AppDelegate::kDesignSize).center());
}

// A game against others goes on without the player, and a tutorial has no pause.
bool isInterruptibleGameRunning()
{
    const auto game = UserInfoManager::getInGameInfo();
    return gameStatus().runState == RunState::Running && !gameStatus().paused &&
           !TutorialManager::getInstance()->IsTutorialInProcessing(TutorialManager::kAnyTutorial) && game &&
           game->gameMode != GameMode::Pvp;
}

} // namespace

// Before the game is put together, the rooms get what they ask of those above them.
AppDelegate::AppDelegate()
{
    wireGame();
}

AppDelegate::~AppDelegate()
{
    // The scheduled callback holds a bare this, so it must be gone before the object is. Launch
    // schedules it after making m_application, and without an application there is nothing to take
    // back.
    if (m_application)
        engine::Engine::get().scheduler().unscheduleUpdate(this);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    __UsefulFunction::precalculateRadians();
    RandomNumberManager* randomTable = RandomNumberManager::getInstance();
    randomTable->reset(randomTable->getRandomTableKey());
    CodeStopWatch::getInstance()->registerItem("test", 1000);

    startBridge<RatingReviewBridge>();
    startBridge<UnityAdsBridge>();
    startBridge<AdmobBridge>();

    setSearchPaths();
    // The frame rate is set before setUpDisplay, which reads the interval from CEnv.
    CEnv::getInstance()->setFps(CEnv::kMaxFps);
    CEnv::getInstance()->initConfigManager();
    setUpDisplay();

    // An earlier application is released before the next one is constructed. With the assignment
    // alone, both would exist for a moment.
    m_application.reset();
    m_application = std::make_shared<MyApplication>();
    m_application->Open();
    initEnv();
    UserInfoManager::getLeagueRankManager()->init();
    UserInfoManager::getLeagueInfiniteManager()->init();
    MyApplication::createCommonLayers();
    createFirebase();

    m_application->startScene();
    engine::Engine::get().setKeepScreenOn(true);
    // Scheduled last, so that the first OnFrame meets an opened application whose scene has
    // started.
    engine::Engine::get().scheduler().scheduleUpdate(this, 0, [this](float dt) { update(dt); });
    return true;
}

// A stored value from 0 to 4 is used as the policy directly. The default 5, and any other number,
// leaves the choice to the window: 1080 x 2400 has a ratio of 2.22 and gives FixedWidth, 1536 x
// 2048 has 1.33 and gives FixedHeight.
engine::FitPolicy AppDelegate::chooseFitPolicy(engine::Size frame)
{
    using engine::FitPolicy;
    constexpr int kByWindowShape = 5;

    const int stored = engine::KeyValueStore::instance().getInt("resolution_policy", kByWindowShape);
    if (stored >= 0 && stored < kByWindowShape)
        return static_cast<FitPolicy>(stored);
    return frame.height / frame.width >= kTallWindowRatio ? FitPolicy::FixedWidth : FitPolicy::FixedHeight;
}

void AppDelegate::initEnv()
{
    CEnv* env = CEnv::getInstance();
    env->initFileServerBridge();
    env->gameVersionIsChanged();
    if (CConfigManager* config = env->configManager.get()) {
        // Stops the application when the configuration selects no version.
        config->getVersionType();
        if (config->getAllDataManagerWillBeReloaded()) {
            // Cleared before the second call, so that one request for a reload is served once.
            config->setAllDataManagerWillBeReloaded(false);
            env->gameVersionIsChanged();
        }
    }
    env->initSoundManager();
    env->initPreparedBigInteger();
    env->initTilemapInfo();
    env->initSingleton();
}

void AppDelegate::createFirebase()
{
    const firebase::App* app = firebase::App::Create();
    // Without a Firebase app the launch goes on, and the analytics settings below are left out.
    if (!app)
        return;
    firebase::analytics::Initialize(*app);
    firebase::analytics::SetAnalyticsCollectionEnabled(true);
    firebase::analytics::SetMinimumSessionDuration(kMinimumSessionMs);
    firebase::analytics::SetSessionTimeoutDuration(kSessionTimeoutMs);
}

void AppDelegate::update(float dt)
{
    m_application->OnFrame(dt);
}

void AppDelegate::Close()
{
    if (m_application)
        m_application->Close();
}

void AppDelegate::applicationDidEnterBackground()
{
    m_wentToBackground = true;
    engine::Engine::get().setKeepScreenOn(false);
    engine::Engine::get().setAnimating(false);
    engine::Audio::pauseAll();

    if (isInterruptibleGameRunning())
        gameStatus().interruptedByBackground = true;

    // The system may end an application in the background without further notice, so the stacked
    // record entries are written out now.
    userStore().flushStackedDbEntry();
    debugLog(DebugLogType::Info, SubDebugLogType::DB, "[db flush] for app backgrounding");
    gameStatus().backgroundTime = __UsefulFunction::getCurrentTime();
}

void AppDelegate::applicationWillEnterForeground()
{
    firebase::analytics::LogEvent("app_open");
    engine::Engine::get().setKeepScreenOn(true);
    engine::Engine::get().setAnimating(true);
    engine::Audio::resumeAll();
    CEnv::getInstance()->appWillEnterForeground();

    // The exchange reads and clears the flag in one step. Coming to the foreground without having
    // left ends here, because backgroundTime would then not belong to this absence.
    if (!std::exchange(m_wentToBackground, false))
        return;
    // Leaving at time 100 and returning at 130 hands the PvP manager 30.
    if (const auto pvp = UserInfoManager::getPhotonManager())
        pvp->applicationWillEnterForeground(
            static_cast<int>(__UsefulFunction::getCurrentTime() - gameStatus().backgroundTime));
}

// Runs one database step and then reports whether the queue is empty. False means that writes are
// still waiting, so the caller can call again.
bool AppDelegate::flushPendingWrites()
{
    const auto database = UserInfoManager::getFirebaseDbManager();
    database->update(0);
    return !database->hasPendingWrites();
}
