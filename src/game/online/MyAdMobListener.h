#pragma once

#include "platform/device/PluginAdMob.h"

// Turns the outcome of a rewarded ad into a scene message, and logs every event on the way.
class MyAdMobListener final : public device::AdMobListener {
public:
    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override;
    void reward(const std::string& name, const std::string& currency, double amount) override;
    void adViewDidFailToPresentWithError(const std::string& name, const std::string& message) override;

private:
    // Tells the dismissal that follows a reward from the player's closing the ad early.
    std::string m_lastRewardedAd;
};
