#include "service/accounts/ShareThrottle.h"
#include "platform/protocol/Limits.h"

#include <gtest/gtest.h>

#include <string>

using namespace protocol;
using service::ShareThrottle;
using Verdict = ShareThrottle::Verdict;

namespace {

constexpr int kPerAddress = kMaxPasswordAttemptsPerAccount;
constexpr int kAddressesPerNetwork = 8;
constexpr int kNetworkShare = kPerAddress * kAddressesPerNetwork;
constexpr const char* kEmail = "owner@example.com";
constexpr int64_t kNow = 1000;

// A crowd of addresses of one network spends its tries at one account first, each as many as it may, by turns; then
// a newcomer of the same network tries. The crowd has the network's share and no more than the first tries past it
// that the network may have; the newcomer, who tried nothing, is let try as long as it has less than an equal part.
TEST(ShareThrottle, PastTheNetworksShareTheAddressesThatTriedMostGiveWay)
{
    struct Shape {
        const char* name;
        int crowd;
        // Of the crowd, and of the newcomer.
        int expected;
        int newcomerExpected;
        // Whether the newcomer's tries succeed and are forgiven, as an owner's do.
        bool isForgiven = false;
    };
    const Shape shapes[] = {
        {"eight addresses", 8, kNetworkShare, kPerAddress},
        // Past the share, each of the rest has its first try, and none more: one is already more than its part.
        {"sixty-four addresses", 64, 64, 1},
        {"sixty-four addresses, the newcomer signing in again and again", 64, 64, 20, true},
        // As many as an IPv6 network may have: past the share, no more than the network's first tries.
        {"a thousand addresses", 1000, kNetworkShare + kMaxPasswordAttemptsPastShare, 0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ShareThrottle throttle(kPerAddress, kAddressesPerNetwork);
        const std::string network = "2001:db8::/64";
        int admitted = 0;
        for (int round = 0; round < kPerAddress + 1; ++round)
            for (int address = 1; address <= shape.crowd; ++address)
                admitted +=
                    throttle.admit(kEmail, "2001:db8::" + std::to_string(address), network, kNow) == Verdict::Admitted;
        EXPECT_EQ(admitted, shape.expected);
        int newcomer = 0;
        for (int i = 0; i < 20; ++i) {
            const bool isAdmitted = throttle.admit(kEmail, "2001:db8::ffff", network, kNow) == Verdict::Admitted;
            newcomer += isAdmitted;
            if (isAdmitted && shape.isForgiven)
                throttle.forgive(kEmail, "2001:db8::ffff", network);
        }
        EXPECT_EQ(newcomer, shape.newcomerExpected);
        // Another account, and the next minute, are counted anew.
        EXPECT_EQ(throttle.admit("other@example.com", "2001:db8::1", network, kNow), Verdict::Admitted);
        EXPECT_EQ(throttle.admit(kEmail, "2001:db8::1", network, kNow + 60), Verdict::Admitted);
    }
}

} // namespace
