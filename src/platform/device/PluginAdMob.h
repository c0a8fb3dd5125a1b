#pragma once

#include <string>

namespace device {

// Hears what becomes of an ad of the first network. Called on the main thread.
class AdMobListener {
public:
    virtual ~AdMobListener() = default;

    virtual void adViewDidReceiveAd(const std::string& /*name*/) {}
    virtual void adViewDidFailToReceiveAdWithError(const std::string& /*name*/, const std::string& /*message*/) {}
    virtual void adViewWillPresentScreen(const std::string& /*name*/) {}
    virtual void adViewDidDismissScreen(const std::string& /*name*/) {}
    virtual void adViewWillDismissScreen(const std::string& /*name*/) {}
    virtual void adViewWillLeaveApplication(const std::string& /*name*/) {}
    virtual void reward(const std::string& /*name*/, const std::string& /*currency*/, double /*amount*/) {}
    virtual void adViewDidFailToPresentWithError(const std::string& /*name*/, const std::string& /*message*/) {}
};

// Rewarded ads of the first network, played here by the house ad card. An ad must be loaded (cache) before it can
// be shown, and the next one loads by itself afterwards. A show ends in exactly one way: a failure to present, a
// dismissal, or the reward and then the dismissal.
class PluginAdMob {
public:
    static void init();
    static std::string getVersion();

    // The listener is not owned.
    static void setListener(AdMobListener* listener);
    static AdMobListener* getListener();
    static void removeListener() { setListener(nullptr); }

    static void cache(const std::string& name);
    static bool isAvailable(const std::string& name);
    static void show(const std::string& name);
};

} // namespace device
