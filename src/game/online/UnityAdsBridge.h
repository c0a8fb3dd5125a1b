#pragma once

#include "game/core/CSingletonBase.h"

#include <memory>

class CUnityAdsListener;

// The game's end of the second network of rewarded ads. A shown ad ends in "UNITY_ADS_FINISHED", with whether it was
// watched to the end and the name of the outcome.
class UnityAdsBridge : public CSingletonBase<UnityAdsBridge> {
public:
    static constexpr int kPlacementReady = 0;

    UnityAdsBridge();
    virtual ~UnityAdsBridge();

    void init();
    // Installs the game's listener, once.
    void setListener();
    CUnityAdsListener* getListener() const;
    void removeListener();

    bool isSupported() const;
    bool isReady() const;
    // The number of a device::UnityAdsPlacementState.
    int getPlacementState() const;
    void show();

private:
    std::unique_ptr<CUnityAdsListener> m_listener;
};
