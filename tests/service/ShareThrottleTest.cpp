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

// A crowd of addresses of one network spends its tries at one account first, each as many as it may, by turns or one
// after another; then a newcomer of the same network tries. The crowd has the network's share and no more than the
// tries past it that the network may have; the newcomer, who tried nothing, is let try as long as it has less than an
// equal part, and an owner whose tries succeed signs in whatever the rest of their /24 has spent.
TEST(ShareThrottle, PastTheNetworksShareTheAddressesThatTriedMostGiveWay)
{
    // What becomes of the newcomer's tries that are let through: they fail, or succeed and are forgiven, as an owner's
    // at their own account are, or succeed and are settled, as an owner's sign-ins in all are.
    enum class Outcome { Fails, Forgiven, Settled };
    struct Shape {
        const char* name;
        int crowd;
        // Of the crowd, and of the newcomer.
        int expected;
        int newcomerExpected;
        Outcome newcomer = Outcome::Fails;
        int perAddress = kPerAddress;
        bool isOneAfterAnother = false;
        bool isIpv4 = false;
        // The tries of each kind that the network may have past its share.
        int room = kMaxPasswordAttemptsPastShare;
    };
    constexpr int kInAll = kMaxPasswordAttemptsPerAddress;
    constexpr int kAllAddressesOfA24 = 256;
    const Shape shapes[] = {
        {"eight addresses", 8, kNetworkShare, kPerAddress},
        // Past the share, each of the rest has its first try, and none more: one is already more than its part.
        {"sixty-four addresses", 64, 64, 1},
        {"sixty-four addresses, the newcomer signing in again and again", 64, 64, 20, Outcome::Forgiven},
        // As many as an IPv6 network may have: past the share, no more than the network's first tries.
        {"a thousand addresses", 1000, kNetworkShare + kMaxPasswordAttemptsPastShare, 0},
        // With the room of device sign-ins and new accounts, a few addresses' shares, whose firsts are no fewer.
        {"a thousand addresses, room for a few addresses' shares", 1000, kNetworkShare + kFirstsPastNetworkShare, 0,
         Outcome::Fails, kPerAddress, false, false, kAddressSharesPastNetworkShare * kPerAddress},
        // All the others of a /24 at all accounts, each as much as it may as it comes: the first spend the tries
        // within their parts, the rest their first tries, and the owner's address, which has guessed nothing, is left
        // its own.
        {"the rest of a /24, one after another", kAllAddressesOfA24 - 1,
         kInAll * kAddressesPerNetwork + kMaxPasswordAttemptsPastShare + kAllAddressesOfA24 - 1 - kAddressesPerNetwork,
         20, Outcome::Settled, kInAll, true, true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ShareThrottle throttle(shape.perAddress, kAddressesPerNetwork, 60, shape.room);
        const std::string network = shape.isIpv4 ? "10.1.2.0/24" : "2001:db8::/64";
        const auto addressOf = [&](int address) {
            return shape.isIpv4 ? "10.1.2." + std::to_string(address - 1) : "2001:db8::" + std::to_string(address);
        };
        const std::string newcomerAddress = shape.isIpv4 ? "10.1.2.255" : "2001:db8::ffff";
        int admitted = 0;
        const int rounds = shape.perAddress + 1;
        for (int i = 0; i < rounds * shape.crowd; ++i) {
            const int address = 1 + (shape.isOneAfterAnother ? i / rounds : i % shape.crowd);
            admitted += throttle.admit(kEmail, addressOf(address), network, kNow) == Verdict::Admitted;
        }
        EXPECT_EQ(admitted, shape.expected);
        int newcomer = 0;
        for (int i = 0; i < 20; ++i) {
            const bool isAdmitted = throttle.admit(kEmail, newcomerAddress, network, kNow) == Verdict::Admitted;
            newcomer += isAdmitted;
            if (isAdmitted && shape.newcomer == Outcome::Forgiven)
                throttle.forgive(kEmail, newcomerAddress, network);
            if (isAdmitted && shape.newcomer == Outcome::Settled)
                throttle.settle(kEmail, newcomerAddress, network);
        }
        EXPECT_EQ(newcomer, shape.newcomerExpected);
        // Another account, and the next minute, are counted anew.
        EXPECT_EQ(throttle.admit("other@example.com", addressOf(1), network, kNow), Verdict::Admitted);
        EXPECT_EQ(throttle.admit(kEmail, addressOf(1), network, kNow + 60), Verdict::Admitted);
    }
}

// Addresses of one /24 make device accounts as the server counts them: eight spend the network's share, the rest of a
// crowd of them two each, then a newcomer of the /24 makes its first. However many the crowd, the newcomer makes it,
// and the network makes no more than its share and the room past it.
TEST(ShareThrottle, EveryAddressOfABigNetworkMakesItsFirst)
{
    constexpr int kPerHour = 30;
    constexpr int kShare = kPerHour * kAddressesPerNetwork;
    constexpr int kRoom = kAddressSharesPastNetworkShare * kPerHour;
    const std::string network = "10.1.2.0/24";
    const auto addressOf = [](int address) { return "10.1.2." + std::to_string(address); };
    // Addresses of the /24 in all, the newcomer's among them.
    for (const int addresses : {8, 130, 256}) {
        SCOPED_TRACE(std::to_string(addresses) + " addresses");
        ShareThrottle throttle(kPerHour, kAddressesPerNetwork, 3600, kRoom, kFirstsPastNetworkShare);
        int made = 0;
        for (int address = 0; address + 1 < addresses; ++address)
            for (int i = 0; i < (address < kAddressesPerNetwork ? kPerHour : 2); ++i)
                made += throttle.admit({}, addressOf(address), network, kNow) == Verdict::Admitted;
        EXPECT_EQ(throttle.admit({}, addressOf(addresses - 1), network, kNow), Verdict::Admitted);
        EXPECT_LE(made + 1, kShare + kRoom + kFirstsPastNetworkShare);
    }
}

// Past a network's share of all its sign-ins, each of a crowd of its addresses guesses wrong once and then signs in
// with its own right password as often as it may. What succeeds takes none of the room past the share, which is for
// tries that fail: an owner of the same network who mistyped once is still let try.
TEST(ShareThrottle, SignInsThatSucceedTakeNoneOfTheRoomPastTheShare)
{
    constexpr int kInAll = kMaxPasswordAttemptsPerAddress;
    constexpr int kCrowd = 100;
    ShareThrottle throttle(kInAll, kAddressesPerNetwork);
    const std::string network = "10.1.2.0/24";
    const auto addressOf = [](int address) { return "10.1.2." + std::to_string(address); };
    for (int address = 0; address < kAddressesPerNetwork; ++address)
        for (int i = 0; i < kInAll; ++i)
            ASSERT_EQ(throttle.admit({}, addressOf(address), network, kNow), Verdict::Admitted);
    int signedIn = 0;
    for (int address = kAddressesPerNetwork; address < kAddressesPerNetwork + kCrowd; ++address) {
        ASSERT_EQ(throttle.admit({}, addressOf(address), network, kNow), Verdict::Admitted);
        for (int i = 1; i < kInAll; ++i)
            if (throttle.admit({}, addressOf(address), network, kNow) == Verdict::Admitted) {
                ++signedIn;
                throttle.settle({}, addressOf(address), network);
            }
    }
    EXPECT_EQ(signedIn, kCrowd * (kInAll - 1));
    const std::string owner = addressOf(254);
    ASSERT_EQ(throttle.admit({}, owner, network, kNow), Verdict::Admitted);
    EXPECT_EQ(throttle.admit({}, owner, network, kNow), Verdict::Admitted);
}

// Eight addresses of the owner's /24 spend the network's share at the owner's account, each of the rest of a crowd of
// it has its first try, and then tries again and again: an address that failed once tries once more on trial, while
// the trials are fewer than half of the room of first tries, and never again. The
// owner, who comes last and mistypes once, has a trial left beside a crowd of a few dozen; without trials, none is on
// trial.
TEST(ShareThrottle, AnAddressThatFailedOnceTriesOnceMoreOnTrial)
{
    struct Shape {
        int crowd;
        bool hasTrials;
        int crowdTrials;
        Verdict ownersSecond;
    };
    const Shape shapes[] = {
        {48, true, 48 - kAddressesPerNetwork, Verdict::OnTrial},
        {48, false, 0, Verdict::PastNetworkShare},
        // 215 that failed once spend the 128 trials, and none is left for the owner.
        {223, true, kMaxPasswordAttemptsPastShare / 2, Verdict::PastNetworkShare},
    };
    const std::string network = "10.1.2.0/24";
    const auto addressOf = [](int address) { return "10.1.2." + std::to_string(address); };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.crowd) + (shape.hasTrials ? " addresses" : " addresses, no trials"));
        ShareThrottle throttle(kPerAddress, kAddressesPerNetwork, 60, kMaxPasswordAttemptsPastShare,
                               kMaxPasswordAttemptsPastShare, shape.hasTrials);
        int admitted = 0;
        for (int address = 0; address < shape.crowd; ++address)
            for (int i = 0; i < (address < kAddressesPerNetwork ? kPerAddress : 1); ++i)
                admitted += throttle.admit(kEmail, addressOf(address), network, kNow) == Verdict::Admitted;
        EXPECT_EQ(admitted, kNetworkShare + shape.crowd - kAddressesPerNetwork);
        int trials = 0;
        for (int round = 0; round < 3; ++round)
            for (int address = 0; address < shape.crowd; ++address) {
                const Verdict verdict = throttle.admit(kEmail, addressOf(address), network, kNow);
                EXPECT_NE(verdict, Verdict::Admitted);
                trials += verdict == Verdict::OnTrial;
            }
        EXPECT_EQ(trials, shape.crowdTrials);
        const std::string owner = addressOf(254);
        EXPECT_EQ(throttle.admit(kEmail, owner, network, kNow), Verdict::Admitted);
        EXPECT_EQ(throttle.admit(kEmail, owner, network, kNow), shape.ownersSecond);
        EXPECT_EQ(throttle.admit(kEmail, owner, network, kNow), Verdict::PastNetworkShare);
    }
}

// Tries in all, told the account that each is at, past a share of 8 with no room within the equal parts, room for 8
// first tries and so for 4 trials: an address whose one failure was at the account that it tries again is on trial in
// that account's room first, as large as the network's, so that those which failed at other accounts and spent the
// network's trials leave the owner theirs; past both rooms it is refused, and a trial that succeeds gives its room
// back.
TEST(ShareThrottle, AnAddressWhoseOneFailureWasAtAnAccountIsOnTrialInThatAccountsRoomFirst)
{
    ShareThrottle throttle(2, 4, 60, 0, 8, true);
    const std::string network = "10.1.3.0/24";
    const auto addressOf = [](const std::string& who, int i) { return "10.1.3." + who + std::to_string(i); };
    const auto admit = [&](const std::string& address, const std::string& account, bool hasFailedThere) {
        return throttle.admit({}, address, network, kNow, account, hasFailedThere);
    };
    // Five at the owner's account and two others spend the share.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(admit(addressOf("b", i), kEmail, false), Verdict::Admitted);
    EXPECT_EQ(admit(addressOf("c", 0), "c0@example.com", false), Verdict::Admitted);
    EXPECT_EQ(admit(addressOf("c", 0), "c0@example.com", true), Verdict::Admitted);
    EXPECT_EQ(admit(addressOf("c", 1), "c1@example.com", false), Verdict::Admitted);
    // Five more fail once each at an account of their own, and four of them spend the network's trials elsewhere.
    for (int i = 1; i <= 5; ++i) {
        const std::string own = "a" + std::to_string(i) + "@example.com";
        SCOPED_TRACE(own);
        EXPECT_EQ(admit(addressOf("a", i), own, false), Verdict::Admitted);
        EXPECT_EQ(admit(addressOf("a", i), "new" + own, false), i <= 4 ? Verdict::OnTrial : Verdict::PastNetworkShare);
    }
    // Those that failed at the owner's account have its room.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(admit(addressOf("b", i), kEmail, true), i <= 4 ? Verdict::OnTrial : Verdict::PastNetworkShare) << i;
    throttle.settle({}, addressOf("b", 1), network);
    EXPECT_EQ(admit(addressOf("b", 5), kEmail, true), Verdict::OnTrial);
    EXPECT_EQ(admit(addressOf("a", 5), "a5@example.com", true), Verdict::OnTrial);
}

// A network wider than a /24 past its share, whose addresses have each failed once at an account of their own and try
// it again: each has its trial at that account while the trials at the network's accounts together are fewer than
// 256, past which it is on trial in the network's room, and past that refused as past the network's share. A /24 of
// them loses none; a crowd that spent the network's room at other accounts leaves none past the 256th.
TEST(ShareThrottle, TheTrialsAtTheAccountsOfANetworkTogetherHaveABound)
{
    struct Shape {
        const char* name;
        int spendingTheNetworksRoom;
        int atOwnAccounts;
        int trials;
    };
    constexpr int kCap = kMaxPasswordTrialsAtAccountsOfNetwork;
    constexpr int kNetworksRoom = kMaxPasswordAttemptsPastShare / 2;
    const Shape shapes[] = {
        {"as many as a /24 has addresses", 0, 256, 256},
        {"more than the bound", 0, 500, kCap + kNetworksRoom},
        {"the network's room spent first", kNetworksRoom, kCap + 1, kCap},
    };
    const std::string network = "10.1.0.0/16";
    const auto addressOf = [](const std::string& who, int i) {
        return "10." + who + "." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    };
    const auto accountOf = [](const std::string& who, int i) { return who + std::to_string(i) + "@example.com"; };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The first tries of all fit within the network's share; a filler spends the rest of it.
        constexpr int kShare = 2'000;
        ShareThrottle throttle(2, kShare / 2, 60, 0, kMaxPasswordAttemptsPastShare, true);
        const auto admit = [&](const std::string& address, const std::string& account, bool hasFailedThere) {
            return throttle.admit({}, address, network, kNow, account, hasFailedThere);
        };
        int attempts = 0;
        for (int i = 0; i < shape.spendingTheNetworksRoom; ++i, ++attempts)
            ASSERT_EQ(admit(addressOf("1", i), accountOf("a", i), false), Verdict::Admitted);
        for (int i = 0; i < shape.atOwnAccounts; ++i, ++attempts)
            ASSERT_EQ(admit(addressOf("2", i), accountOf("b", i), false), Verdict::Admitted);
        for (int i = 0; attempts < kShare; ++i, ++attempts)
            ASSERT_EQ(admit(addressOf("3", i / 2), "filler@example.com", false), Verdict::Admitted);
        for (int i = 0; i < shape.spendingTheNetworksRoom; ++i)
            ASSERT_EQ(admit(addressOf("1", i), "new" + accountOf("a", i), false), Verdict::OnTrial);
        int trials = 0;
        for (int i = 0; i < shape.atOwnAccounts; ++i) {
            const Verdict verdict = admit(addressOf("2", i), accountOf("b", i), true);
            ASSERT_EQ(verdict, i < shape.trials ? Verdict::OnTrial : Verdict::PastNetworkShare) << i;
            trials += verdict == Verdict::OnTrial;
        }
        EXPECT_EQ(trials, shape.trials);
        // A trial that succeeds gives back its room at the accounts.
        if (shape.atOwnAccounts > shape.trials) {
            throttle.settle({}, addressOf("2", 0), network);
            EXPECT_EQ(admit(addressOf("2", shape.trials), accountOf("b", shape.trials), true), Verdict::OnTrial);
        }
    }
}

// Where a try would stand is told, as often as asked, without counting it: within both shares, then past the network's,
// and past the address's own for the address that spent it, whatever the network has spent.
TEST(ShareThrottle, WhereATryWouldStandIsToldWithoutCountingIt)
{
    using Standing = ShareThrottle::Standing;
    ShareThrottle throttle(kPerAddress, kAddressesPerNetwork);
    const auto address = [](int host) { return "10.0.0." + std::to_string(host); };
    const std::string network = "10.0.0.0/24";
    EXPECT_EQ(throttle.standing(kEmail, address(1), network, kNow), Standing::WithinShares);
    for (int host = 1; host <= kAddressesPerNetwork; ++host)
        for (int i = 0; i < kPerAddress; ++i) {
            EXPECT_EQ(throttle.standing(kEmail, address(host), network, kNow), Standing::WithinShares);
            ASSERT_EQ(throttle.admit(kEmail, address(host), network, kNow), Verdict::Admitted);
        }
    EXPECT_EQ(throttle.standing(kEmail, address(1), network, kNow), Standing::PastAddressShare);
    EXPECT_EQ(throttle.standing(kEmail, address(kAddressesPerNetwork + 1), network, kNow),
              Standing::PastOrAtNetworkShare);
    EXPECT_EQ(throttle.standing("other@example.com", address(1), network, kNow), Standing::WithinShares);
    EXPECT_EQ(throttle.standing(kEmail, address(1), network, kNow + 60), Standing::WithinShares);
}

} // namespace
