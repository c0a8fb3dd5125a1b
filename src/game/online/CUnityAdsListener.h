#pragma once

#include "platform/device/PluginUnityAds.h"

// Turns the outcome of an ad of the second network into a scene message, and logs every event on the way.
class CUnityAdsListener final : public device::UnityAdsListener {
public:
    void unityAdsDidClick(const std::string& placement) override;
    void unityAdsPlacementStateChanged(const std::string& placement, device::UnityAdsPlacementState oldState,
                                       device::UnityAdsPlacementState newState) override;
    void unityAdsReady(const std::string& placement) override;
    void unityAdsDidError(device::UnityAdsError error, const std::string& message) override;
    void unityAdsDidStart(const std::string& placement) override;
    void unityAdsDidFinish(const std::string& placement, device::UnityAdsFinishState state) override;
};
