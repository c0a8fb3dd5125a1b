/*
 * Wraps PluginUnityAds for a single rewarded placement and owns the listener for its callbacks.
 * setListener creates the listener and gives the plugin a raw pointer to it; removeListener undoes
 * both, after which setListener can install a new one.
 */
#include "game/online/UnityAdsBridge.h"

#include "game/core/DebugLog.h"
#include "game/online/CUnityAdsListener.h"

using device::PluginUnityAds;

namespace {

constexpr const char* kPlacement = "rewardedVideo";

// Returns the answer unchanged, so that a query can be logged within its return statement.
bool logged(const char* question, bool answer)
{
    debugLog(DebugLogType::Notice, SubDebugLogType::UNITY_ADS, "%s %s", question, answer ? "true" : "false");
    return answer;
}

} // namespace

UnityAdsBridge::UnityAdsBridge() = default;

UnityAdsBridge::~UnityAdsBridge()
{
    removeListener();
}

void UnityAdsBridge::init()
{
    PluginUnityAds::init();
}

void UnityAdsBridge::setListener()
{
    if (m_listener)
        return;
    m_listener = std::make_unique<CUnityAdsListener>();
    PluginUnityAds::setListener(m_listener.get());
}

CUnityAdsListener* UnityAdsBridge::getListener() const
{
    // The cast gives null for a listener of another type, so callers must check the result.
    return dynamic_cast<CUnityAdsListener*>(PluginUnityAds::getListener());
}

void UnityAdsBridge::removeListener()
{
    // The plugin is detached before the listener is deleted; in the other order it would be left
    // with a dangling pointer.
    PluginUnityAds::removeListener();
    m_listener.reset();
}

bool UnityAdsBridge::isSupported() const
{
    return logged("isSupported", PluginUnityAds::isSupported());
}

bool UnityAdsBridge::isReady() const
{
    return logged("isReady", PluginUnityAds::isReady(kPlacement));
}

int UnityAdsBridge::getPlacementState() const
{
    return static_cast<int>(PluginUnityAds::getPlacementState(kPlacement));
}

void UnityAdsBridge::show()
{
    PluginUnityAds::show(kPlacement);
}
