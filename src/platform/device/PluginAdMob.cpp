/*
 * Plays rewarded ads on the house ad card and tells one listener how they fare. cache puts a name
 * into the loaded set, and show accepts only names found there; showing does not take them out, so
 * one cache serves many shows. All state sits in one process-wide Plugin, and init has to precede
 * cache.
 */
#include "platform/device/PluginAdMob.h"

#include "platform/device/DeviceCard.h"
#include "platform/device/HouseAd.h"
#include "platform/engine/base/MainThread.h"

#include <set>

namespace device {

namespace {

struct Plugin {
    bool isInitialized = false;
    AdMobListener* listener = nullptr;
    std::set<std::string> loaded;
};

Plugin& plugin()
{
    static Plugin plugin;
    return plugin;
}

// The listener may be removed at any time, also by one of its own events.
AdMobListener& listener()
{
    // Takes the events while no listener is installed, so callers need no null check.
    static AdMobListener nobody;
    return plugin().listener ? *plugin().listener : nobody;
}

// Looks the listener up anew before each event, since the event before may have removed it.
void reportClosed(const std::string& name, bool wasWatched)
{
    if (wasWatched)
        listener().reward(name, "reward", 1);
    listener().adViewWillDismissScreen(name);
    listener().adViewDidDismissScreen(name);
}

} // namespace

void PluginAdMob::init()
{
    plugin().isInitialized = true;
}

std::string PluginAdMob::getVersion()
{
    return "house 1.0";
}

void PluginAdMob::setListener(AdMobListener* listener)
{
    plugin().listener = listener;
}

AdMobListener* PluginAdMob::getListener()
{
    return plugin().listener;
}

void PluginAdMob::cache(const std::string& name)
{
    // The answers are posted, so they arrive after cache has returned. Caching a name that is
    // already loaded sends nothing.
    if (!plugin().isInitialized)
        engine::MainThread::post([name] { listener().adViewDidFailToReceiveAdWithError(name, "not initialised"); });
    else if (plugin().loaded.insert(name).second)
        engine::MainThread::post([name] { listener().adViewDidReceiveAd(name); });
}

bool PluginAdMob::isAvailable(const std::string& name)
{
    return plugin().loaded.contains(name) && !DeviceCard::isAnyShown();
}

void PluginAdMob::show(const std::string& name)
{
    // The opening is told directly but the card posts its outcome, so the listener hears of the
    // opening first.
    if (isAvailable(name) && showHouseAd([name](bool wasWatched) { reportClosed(name, wasWatched); }))
        listener().adViewWillPresentScreen(name);
    else
        engine::MainThread::post([name] { listener().adViewDidFailToPresentWithError(name, "no ad is ready"); });
}

} // namespace device
