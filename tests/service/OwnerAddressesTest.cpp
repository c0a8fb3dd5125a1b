#include "service/accounts/OwnerAddresses.h"
#include "platform/protocol/Limits.h"

#include <gtest/gtest.h>

#include <string>

using service::OwnerAddresses;
using service::OwnerAnswers;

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

// The store's answer, the owner's or not, stands for a minute; past the whole the oldest goes, and past a network's
// share that network's oldest, so that a crowd of one network keeps the answers of another.
TEST(OwnerAddresses, TheStoresAnswersStandForAMinuteAndOneNetworkCannotFillThem)
{
    OwnerAnswers answers(4, 2, 60);
    answers.keep(kOwner, addressOf(1, 1), networkOf(1), "u1", 100);
    answers.keep(kOwner, addressOf(1, 2), networkOf(1), std::nullopt, 100);
    EXPECT_EQ(answers.find(kOwner, addressOf(1, 1), 159), std::optional<std::optional<std::string>>("u1"));
    EXPECT_EQ(answers.find(kOwner, addressOf(1, 2), 159),
              std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
    EXPECT_EQ(answers.find("other@example.com", addressOf(1, 1), 100), std::nullopt);
    EXPECT_EQ(answers.find(kOwner, addressOf(1, 1), 160), std::nullopt);
    EXPECT_EQ(answers.size(), 1U);

    answers.keep(kOwner, addressOf(2, 1), networkOf(2), "u1", 110);
    for (int host = 3; host <= 20; ++host)
        answers.keep(kOwner, addressOf(1, host), networkOf(1), std::nullopt, 110);
    EXPECT_EQ(answers.size(), 3U);
    EXPECT_TRUE(answers.find(kOwner, addressOf(2, 1), 110));
    EXPECT_TRUE(answers.find(kOwner, addressOf(1, 20), 110));
    EXPECT_FALSE(answers.find(kOwner, addressOf(1, 18), 110));
    for (int network = 3; network <= 6; ++network)
        answers.keep(kOwner, addressOf(network, 1), networkOf(network), std::nullopt, 120);
    EXPECT_EQ(answers.size(), 4U);
    EXPECT_FALSE(answers.find(kOwner, addressOf(2, 1), 120));
    EXPECT_TRUE(answers.find(kOwner, addressOf(6, 1), 120));
}

} // namespace
