#pragma once

#include <functional>

namespace device {

// The rewarded ad of both networks on the desktop: a card of our own with a short countdown. It closes by itself at
// the end; closing it earlier forfeits the reward. False, and no callback, when it cannot be shown.
bool showHouseAd(std::function<void(bool wasWatched)> onClosed);

} // namespace device
