#include "service/Environment.h"

#include "service/AccountLinks.h"
#include "service/accounts/Throttle.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <chrono>

namespace service {

int64_t Environment::systemMilliseconds()
{
    return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

std::shared_ptr<AccountLinks> Environment::makeAccountLinks()
{
    return std::make_shared<AccountLinks>();
}

bool Environment::admitFrom(Throttle& byAddress, Throttle& byNetwork, const std::string& address) const
{
    const int64_t time = seconds();
    return byAddress.admit(address, time) && byNetwork.admit(networkOf(address), time);
}

std::string Environment::networkOf(const std::string& address) const
{
    boost::system::error_code error;
    const auto ip = boost::asio::ip::make_address(address, error);
    if (error)
        return address;
    // A listener on all IPv6 addresses takes IPv4 links too, which come from addresses that wrap the IPv4 ones: those
    // are counted by their IPv4 networks, not all in the one IPv6 network that holds every such address.
    if (ip.is_v4() || ip.to_v6().is_v4_mapped()) {
        const auto v4 =
            ip.is_v4() ? ip.to_v4() : boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, ip.to_v6());
        const int bits = std::clamp(networkBits4, 0, 32);
        const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
        return boost::asio::ip::address_v4(v4.to_uint() & mask).to_string() + '/' + std::to_string(bits);
    }
    auto bytes = ip.to_v6().to_bytes();
    const int bits = std::clamp(networkBits6, 0, 128);
    for (int bit = bits; bit < 128; ++bit)
        bytes[bit / 8] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
    return boost::asio::ip::address_v6(bytes).to_string() + '/' + std::to_string(bits);
}

} // namespace service
