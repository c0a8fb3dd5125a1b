/*
 * Plays ads on the house ad card and tells one listener how they went. Placement names are not
 * checked, only handed back in the events, so all placements share one state that depends on init
 * and on whether a card is up. show reports a start directly and a finish when the card has
 * closed, while errors are posted.
 */
#include "platform/device/PluginUnityAds.h"

#include "platform/device/DeviceCard.h"
#include "platform/device/HouseAd.h"
#include "platform/engine/base/MainThread.h"

namespace device {

namespace {

bool isInitialized = false;
UnityAdsListener* installedListener = nullptr;

// Errors and finishes call this on delivery, so they reach whichever listener is installed by
// then, or one that ignores them.
UnityAdsListener& listener()
{
    static UnityAdsListener nobody;
    return installedListener ? *installedListener : nobody;
}

// Only the pointer to the message is kept until delivery, so it must outlive this call, as a
// string literal does.
void reportError(UnityAdsError error, const char* message)
{
    engine::MainThread::post([error, message] { listener().unityAdsDidError(error, message); });
}

} // namespace

void PluginUnityAds::init()
{
    isInitialized = true;
}

void PluginUnityAds::setListener(UnityAdsListener* listener)
{
    installedListener = listener;
}

UnityAdsListener* PluginUnityAds::getListener()
{
    return installedListener;
}

bool PluginUnityAds::isSupported()
{
    return true;
}

bool PluginUnityAds::isReady(const std::string& placement)
{
    return getPlacementState(placement) == UnityAdsPlacementState::Ready;
}

UnityAdsPlacementState PluginUnityAds::getPlacementState(const std::string&)
{
    if (!isInitialized)
        return UnityAdsPlacementState::NotAvailable;
    // Any card counts, the review prompt included.
    return DeviceCard::isAnyShown() ? UnityAdsPlacementState::Waiting : UnityAdsPlacementState::Ready;
}

void PluginUnityAds::show(const std::string& placement)
{
    // Not called when showHouseAd answers false, so a failed show yields the error alone.
    const auto onClosed = [placement](bool wasWatched) {
        listener().unityAdsDidFinish(placement,
                                     wasWatched ? UnityAdsFinishState::Completed : UnityAdsFinishState::Skipped);
    };
    if (!isInitialized)
        reportError(UnityAdsError::NotInitialized, "not initialised");
    else if (showHouseAd(onClosed))
        listener().unityAdsDidStart(placement);
    else
        reportError(UnityAdsError::ShowError, "the ad cannot be shown now");
}

} // namespace device
