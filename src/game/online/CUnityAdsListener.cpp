#include "game/online/CUnityAdsListener.h"

#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"

#include <array>

namespace {

constexpr std::array kErrorNames{
    "kUnityAdsErrorNotInitialized",   "kUnityAdsErrorInitializedFailed",   "kUnityAdsErrorInvalidArgument",
    "kUnityAdsErrorVideoPlayerError", "kUnityAdsErrorInitSanityCheckFail", "kUnityAdsErrorAdBlockerDetected",
    "kUnityAdsErrorFileIoError",      "kUnityAdsErrorDeviceIdError",       "kUnityAdsErrorShowError",
    "kUnityAdsErrorInternalError",
};
constexpr std::array kFinishStateNames{
    "kUnityAdsFinishStateError",
    "kUnityAdsFinishStateSkipped",
    "kUnityAdsFinishStateCompleted",
};
constexpr std::array kPlacementStateNames{
    "kUnityAdsPlacementStateReady",   "kUnityAdsPlacementStateNotAvailable", "kUnityAdsPlacementStateDisabled",
    "kUnityAdsPlacementStateWaiting", "kUnityAdsPlacementStateNoFill",
};

template <class Code, size_t count>
std::string nameOf(Code code, const std::array<const char*, count>& names)
{
    const auto index = static_cast<size_t>(code);
    return index < count ? names[index] : std::to_string(static_cast<int>(code));
}

void logEvent(const std::string& line)
{
    debugLog(DebugLogType::Notice, SubDebugLogType::UNITY_ADS, "%s", line.c_str());
}

} // namespace

void CUnityAdsListener::unityAdsDidClick(const std::string&)
{
    logEvent("unityAdsDidClick");
}

void CUnityAdsListener::unityAdsPlacementStateChanged(const std::string&, device::UnityAdsPlacementState oldState,
                                                      device::UnityAdsPlacementState newState)
{
    logEvent("stage changed : " + nameOf(oldState, kPlacementStateNames) + " >> " +
             nameOf(newState, kPlacementStateNames));
}

void CUnityAdsListener::unityAdsReady(const std::string&)
{
    logEvent("unityAdsReady");
}

void CUnityAdsListener::unityAdsDidError(device::UnityAdsError error, const std::string& message)
{
    const std::string name = nameOf(error, kErrorNames);
    postMessage("UNITY_ADS_FINISHED", false, name);
    logEvent("unityAdsDidError : " + name);
    logEvent("unityAdsDidError : " + message);
}

void CUnityAdsListener::unityAdsDidStart(const std::string&)
{
    logEvent("unityAdsDidStart");
}

void CUnityAdsListener::unityAdsDidFinish(const std::string&, device::UnityAdsFinishState state)
{
    const std::string name = nameOf(state, kFinishStateNames);
    postMessage("UNITY_ADS_FINISHED", state == device::UnityAdsFinishState::Completed, name);
    logEvent("unityAdsDidFinish : " + name);
}
