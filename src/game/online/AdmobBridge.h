#pragma once

#include "game/core/CSingletonBase.h"

#include <memory>
#include <string>

class MyAdMobListener;

// The game's end of the rewarded ads. A shown ad ends in "ADMOB_FINISHED", with whether the reward was earned, or in
// "ADMOB_USER_CANCELED". Whoever asked for the ad grants the reward.
class AdmobBridge : public CSingletonBase<AdmobBridge> {
public:
    AdmobBridge();
    virtual ~AdmobBridge();

    void init();
    // Installs the game's listener, once.
    void setListener();
    MyAdMobListener* getListener() const;
    void removeListener();
    std::string getVersion() const;

    // Starts loading an ad, so that one is ready later.
    void cache();
    bool isAvailable() const;
    void show();
    void setTestMode() { m_adName = "test_rewarded"; }

private:
    std::unique_ptr<MyAdMobListener> m_listener;
    std::string m_adName = "rewarded_video";
};
