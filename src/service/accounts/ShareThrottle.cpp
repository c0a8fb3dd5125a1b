#include "service/accounts/ShareThrottle.h"

#include "platform/protocol/Limits.h"

namespace service {

bool isWithinEqualPart(int64_t tried, int64_t addresses, int64_t networkShare)
{
    return tried == 0 || tried * addresses < networkShare;
}

ShareThrottle::Verdict ShareThrottle::admit(const std::string& subject, const std::string& address,
                                            const std::string& network, int64_t now)
{
    const std::lock_guard lock(_mutex);
    if (now < _windowStart || now >= _windowStart + _windowSeconds) {
        _windowStart = now;
        _networks.clear();
    }
    // A subject holds no blank, and neither does a network.
    Network& counts = _networks[subject + ' ' + network];
    Tries& own = counts.byAddress[address];
    if (own.count >= _allowedPerAddress)
        return Verdict::PastAddressShare;
    // An address that is not one of IP is its own network, whose share is its own.
    const bool isPastShare = counts.attempts >= _allowedPerNetwork && network != address;
    if (isPastShare &&
        (counts.pastShare >= protocol::kMaxPasswordAttemptsPastShare ||
         !isWithinEqualPart(own.count, static_cast<int64_t>(counts.byAddress.size()), _allowedPerNetwork)))
        return Verdict::PastNetworkShare;
    if (isPastShare) {
        ++own.pastShare;
        ++counts.pastShare;
    }
    ++own.count;
    ++counts.attempts;
    return Verdict::Admitted;
}

void ShareThrottle::forgive(const std::string& subject, const std::string& address, const std::string& network)
{
    const std::lock_guard lock(_mutex);
    const auto entry = _networks.find(subject + ' ' + network);
    if (entry == _networks.end())
        return;
    Network& counts = entry->second;
    const auto tried = counts.byAddress.find(address);
    if (tried == counts.byAddress.end() || tried->second.count == 0)
        return;
    --tried->second.count;
    --counts.attempts;
    if (tried->second.pastShare > 0) {
        --tried->second.pastShare;
        --counts.pastShare;
    }
}

} // namespace service
