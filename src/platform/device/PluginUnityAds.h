#pragma once

#include <string>

namespace device {

enum class UnityAdsError : int {
    NotInitialized = 0,
    InitializedFailed = 1,
    InvalidArgument = 2,
    VideoPlayerError = 3,
    InitSanityCheckFail = 4,
    AdBlockerDetected = 5,
    FileIoError = 6,
    DeviceIdError = 7,
    ShowError = 8,
    InternalError = 9,
};

enum class UnityAdsFinishState : int { Error = 0, Skipped = 1, Completed = 2 };

enum class UnityAdsPlacementState : int { Ready = 0, NotAvailable = 1, Disabled = 2, Waiting = 3, NoFill = 4 };

// Hears what becomes of an ad of the second network. Called on the main thread.
class UnityAdsListener {
public:
    virtual ~UnityAdsListener() = default;

    virtual void unityAdsDidClick(const std::string& /*placement*/) {}
    virtual void unityAdsPlacementStateChanged(const std::string& /*placement*/, UnityAdsPlacementState /*oldState*/,
                                               UnityAdsPlacementState /*newState*/)
    {
    }
    virtual void unityAdsReady(const std::string& /*placement*/) {}
    virtual void unityAdsDidError(UnityAdsError /*error*/, const std::string& /*message*/) {}
    virtual void unityAdsDidStart(const std::string& /*placement*/) {}
    virtual void unityAdsDidFinish(const std::string& /*placement*/, UnityAdsFinishState /*state*/) {}
};

// Rewarded ads of the second network, played here by the house ad card. Every placement is ready while no ad is on
// screen. A show ends in exactly one way: an error, or a finish that is skipped or completed.
class PluginUnityAds {
public:
    static void init();

    // The listener is not owned.
    static void setListener(UnityAdsListener* listener);
    static UnityAdsListener* getListener();
    static void removeListener() { setListener(nullptr); }

    static bool isSupported();
    static bool isReady(const std::string& placement);
    static UnityAdsPlacementState getPlacementState(const std::string& placement);
    static void show(const std::string& placement);
};

} // namespace device
