/*
 * Brings up managers, configuration, language and tables in a fixed order, then drives the game
 * from two clocks. OnFrame updates the running scene and delivers its messages, while the
 * one-second timer that Open schedules refreshes the time-dependent parts of the player's record.
 * Close stops that timer and gives up the developer overlay, which is held in a static atomic
 * pointer.
 */
#include "game/shell/MyApplication.h"

#include "framework/property/Localization.h"
#include "framework/property/PropertyUtil.h"
#include "framework/util/UsefulFunction.h"
#include "game/core/CEnv.h"
#include "game/data/ResourceManager.h"
#include "game/data/UtilManager.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/RankingManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/shell/config/zvDataConfig.h"
#include "game/shell/config/zvUserConfigIndividual.h"
#include "game/shell/config/zvUserConfigShared.h"
#include "game/shell/debug/LayerDebugView.h"
#include "platform/engine/actions/Scheduler.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/System.h"

namespace {

constexpr const char* kSecondTimerKey = "per_sec";

bool isKorean(AppLanguageType language)
{
    // Current is replaced by the language in use. The callers treat whatever is not Korean as
    // English.
    return (language == AppLanguageType::Current ? MyApplication::GetAppLangType() : language) ==
           AppLanguageType::Korean;
}

std::optional<std::string> lookUpUiText(const std::string& key)
{
    // An unknown key gives nullopt and not an empty text, so that the caller can tell the two
    // apart.
    if (!ResourceManager::HasUiString(key))
        return std::nullopt;
    return ResourceManager::GetUiString(key);
}

} // namespace

MyApplication::MyApplication()
    : m_dataConfig(zvDataConfig::Create()), m_userConfigShared(zvUserConfigShared::Create()),
      m_userConfigIndividual(zvUserConfigIndividual::Create())
{
    ms_pSingleton = this;
}

MyApplication::~MyApplication()
{
    // The call is bound to this class: the derived part of the object is already destroyed here,
    // so no override could run. An application that was closed before is not closed again.
    if (m_open)
        MyApplication::Close();
    // A newer application may have registered itself since, and its entry must stay.
    if (ms_pSingleton == this)
        ms_pSingleton = nullptr;
}

bool MyApplication::Open()
{
    m_open = true;
    createManagers();
    SetupGameFeatures();
    // The language is settled before LoadScriptData, so the tag source is in place when the tables
    // are read. initManagers follows the tables because the ranking manager builds on them.
    chooseLanguage();
    ResourceManager::getInstance()->LoadScriptData(false);
    engine::SceneFile::setTextLookup(lookUpUiText);
    initManagers();
    engine::Engine::get().scheduler().schedule(this, kSecondTimerKey, 1.0f, updatePerSeconds);
    return true;
}

void MyApplication::Close()
{
    m_open = false;
    engine::Engine::get().scheduler().unschedule(this, kSecondTimerKey);
    AutoreleaseCommonLayers();
}

void MyApplication::createManagers()
{
    ResourceManager::getInstance();
    UtilManager::getInstance();
    UserInfoManager::getInstance();
    TutorialManager::getInstance();
    LayerManager::getInstance();
}

void MyApplication::SetupGameFeatures()
{
    const std::string root = GetResourceRootPath();
    // With the root "res" these are res/base/, res/, res/kanvo/ and ./sprite. They are registered
    // before LoadDataConfig, which names its file by a relative path.
    for (const std::string& folder : {root + "/base/", root + "/", root + "/kanvo/", std::string("./sprite")})
        engine::Files::addSearchPath(folder);
    LoadDataConfig();
    m_userConfigShared->LoadUserConfig();
}

void MyApplication::LoadDataConfig()
{
    const auto document = engine::Files::read("base/data_config.xml");
    // If the file is missing or cannot be read into the object, Setup is skipped and the
    // application carries on.
    if (document && Propoerty::PropertyUtil::ReadObjectFromXMLText(m_dataConfig.get(), *document))
        m_dataConfig->Setup();
}

void MyApplication::chooseLanguage()
{
    // Serves as the default for a key that was never stored, so a first launch takes the system's
    // language: "ko" gives Korean, and any other code English.
    constexpr int kFollowSystem = -1;
    const int stored = engine::KeyValueStore::instance().getInt("AppLanguageType", kFollowSystem);
    if (stored != kFollowSystem)
        ms_AppLangType = static_cast<AppLanguageType>(stored);
    else
        ms_AppLangType = engine::System::languageCode() == "ko" ? AppLanguageType::Korean : AppLanguageType::English;
    Property::setLanguageTagSource([] { return GetAppLangTag(); });
}

void MyApplication::initManagers()
{
    UserInfoManager::getRankingManager()->initAfterLoadingScript();
}

std::string MyApplication::GetAppLangTag(AppLanguageType language)
{
    return isKorean(language) ? "kr" : "en";
}

std::string MyApplication::GetAppLangCode(AppLanguageType language)
{
    return isKorean(language) ? "ko" : "en";
}

void MyApplication::createCommonLayers()
{
    // Can be called repeatedly: an existing overlay is kept, and an account that is not a master
    // account gets none.
    if (ms_debugView || !userStore().isMasterAccount())
        return;
    if (auto* overlay = createScreen<LayerDebugView>()) {
        // This reference belongs to ms_debugView and keeps the overlay alive between scenes, when
        // it has no parent. AutoreleaseCommonLayers gives it back.
        overlay->retain();
        ms_debugView = overlay;
    }
}

void MyApplication::AutoreleaseCommonLayers()
{
    // Taking the pointer and clearing it is one atomic step, so the reference is given up once
    // even if this is called again.
    if (const LayerDebugView* overlay = ms_debugView.exchange(nullptr))
        overlay->releaseLater();
}

void MyApplication::OnFrame(float dt)
{
    ++m_tickIndex;
    // Sound and the tick count go on while the application is closed; the scene does not.
    if (CSoundManager* sound = CEnv::getInstance()->soundManager)
        sound->updateTick();
    if (!m_open)
        return;

    // The update comes first, so that messages posted during it are delivered in the same frame.
    UpdateScene(dt);
    deliverSceneMessages();
    if (LayerDebugView* overlay = ms_debugView)
        overlay->printRemainedLogDatas();
}

void MyApplication::updatePerSeconds(float)
{
    const ENUM_SCENE scene = GetSceneType();
    if (scene != ENUM_SCENE::OutGame && scene != ENUM_SCENE::InGame)
        return;
    // Until the record is loaded and has a uid there is nothing to keep up to date.
    if (const UserDb& record = userStore(); !record.is_loaded || record.common.uid.empty())
        return;

    const int now = static_cast<int>(__UsefulFunction::getCurrentTime());
    UserInfoManager* user = UserInfoManager::getInstance();
    user->updateTicketTime(now);
    if (scene == ENUM_SCENE::OutGame) {
        user->updateFreeGreatEquipboxTime(now);
        user->updateFreeEpicEquipboxTime(now);
        user->updateBattlePassSeasonTime(now);
        user->updateDailyQuestTime(now);
    }
    checkUpdateToday(now);
}

void MyApplication::checkUpdateToday(int now)
{
    CUserManager& store = userStore();
    // Whole days by integer division: with 86400 seconds to a day, 172799 gives 1 and 172800 gives
    // 2. The work below is done once for each change of that number.
    const int today = now / kSecondsPerDay;
    if (store.common.today == today)
        return;

    store.common.today = today;
    store.stackDataToFlush("common", "today");
    store.common.refillAdAllowances();
    store.stackDataToFlush("common", "ads_limit");
    // Both entries stacked above go out with this one flush.
    store.flushStackedDbEntry();
}
