#include "service/accounts/OwnerAddresses.h"
#include "platform/protocol/Limits.h"

#include <gtest/gtest.h>

#include <string>

using service::OwnerAddresses;

namespace {

constexpr const char* kOwner = "owner@example.com";

std::string addressOf(int network, int host)
{
    return "10.0." + std::to_string(network) + '.' + std::to_string(host);
}

std::string networkOf(int network)
{
    return "10.0." + std::to_string(network) + ".0/24";
}

// Only the address that signed in is the owner's, for only its account; a return with a token marks its address too,
// once the account's e-mail address is known.
TEST(OwnerAddresses, AnAddressIsTheOwnersOnlyOnceItSignedInToThatAccount)
{
    OwnerAddresses owners;
    owners.remember(kOwner, "u1", addressOf(1, 1), networkOf(1));
    owners.rememberReturn("u1", addressOf(2, 7), networkOf(2));
    owners.rememberReturn("u-unknown", addressOf(3, 1), networkOf(3));
    EXPECT_TRUE(owners.isOwners(kOwner, addressOf(1, 1)));
    EXPECT_TRUE(owners.isOwners(kOwner, addressOf(2, 7)));
    EXPECT_FALSE(owners.isOwners(kOwner, addressOf(1, 2)));
    EXPECT_FALSE(owners.isOwners("other@example.com", addressOf(1, 1)));
    EXPECT_FALSE(owners.isOwners(kOwner, addressOf(3, 1)));
}

// An account keeps its newest addresses, one that signs in again becoming the newest; past the whole, the network
// holding the most loses its oldest, and others keep theirs.
TEST(OwnerAddresses, TheAccountsOldestAndThenTheNetworkHoldingMostGiveWay)
{
    constexpr int kKept = protocol::kMaxTokensPerAccount;
    {
        SCOPED_TRACE("one account from many addresses");
        OwnerAddresses owners;
        for (int host = 1; host <= kKept; ++host)
            owners.remember(kOwner, "u1", addressOf(1, host), networkOf(1));
        owners.remember(kOwner, "u1", addressOf(1, 1), networkOf(1));
        owners.remember(kOwner, "u1", addressOf(1, kKept + 1), networkOf(1));
        EXPECT_TRUE(owners.isOwners(kOwner, addressOf(1, 1)));
        EXPECT_FALSE(owners.isOwners(kOwner, addressOf(1, 2)));
        EXPECT_TRUE(owners.isOwners(kOwner, addressOf(1, kKept + 1)));
    }
    {
        SCOPED_TRACE("many accounts of one network beside an owner of another");
        OwnerAddresses owners(4);
        owners.remember(kOwner, "u0", addressOf(2, 1), networkOf(2));
        for (int account = 1; account <= 4; ++account)
            owners.remember("a" + std::to_string(account) + "@example.com", "u" + std::to_string(account),
                            addressOf(1, account), networkOf(1));
        EXPECT_TRUE(owners.isOwners(kOwner, addressOf(2, 1)));
        EXPECT_FALSE(owners.isOwners("a1@example.com", addressOf(1, 1)));
        EXPECT_TRUE(owners.isOwners("a4@example.com", addressOf(1, 4)));
        // Its e-mail address is forgotten with its last address.
        owners.rememberReturn("u1", addressOf(1, 1), networkOf(1));
        EXPECT_FALSE(owners.isOwners("a1@example.com", addressOf(1, 1)));
    }
}

} // namespace
