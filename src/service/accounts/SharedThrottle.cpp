#include "service/accounts/SharedThrottle.h"

#include "service/store/Store.h"

namespace service {

SharedThrottle::SharedThrottle(std::string event, int allowedPerAddress, int addressesPerNetwork, int64_t windowSeconds)
    : _event(std::move(event)), _allowedPerAddress(allowedPerAddress),
      _allowedPerNetwork(allowedPerAddress * addressesPerNetwork), _windowSeconds(windowSeconds)
{
}

bool SharedThrottle::admit(Store& store, const std::string& subject, const std::string& address,
                           const std::string& network, int64_t now) const
{
    if (!store.isShared())
        return true;
    const int64_t window = windowOf(now);
    if (int64_t newest = _newestWindow.load(); window > newest && _newestWindow.compare_exchange_strong(newest, window))
        store.forgetEventCounts(_event + ' ', window - _windowSeconds);
    const std::string byAddress = keyOf(subject, address);
    if (store.countEvent(byAddress, window) > _allowedPerAddress) {
        store.uncountEvent(byAddress, window);
        return false;
    }
    // An address that is not one of IP is its own network.
    if (network == address)
        return true;
    const std::string byNetwork = keyOf(subject, network);
    if (store.countEvent(byNetwork, window) > _allowedPerNetwork) {
        store.uncountEvent(byNetwork, window);
        store.uncountEvent(byAddress, window);
        return false;
    }
    return true;
}

void SharedThrottle::forgive(Store& store, const std::string& subject, const std::string& address,
                             const std::string& network, int64_t countedAt) const
{
    if (!store.isShared())
        return;
    const int64_t window = windowOf(countedAt);
    store.uncountEvent(keyOf(subject, address), window);
    if (network != address)
        store.uncountEvent(keyOf(subject, network), window);
}

// An e-mail address holds no space, and neither does a network address.
std::string SharedThrottle::keyOf(const std::string& subject, const std::string& source) const
{
    return _event + ' ' + subject + ' ' + source;
}

} // namespace service
