#include "service/Session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

using service::AnswerEncoder;
using service::HeldAnswers;
using service::Session;

namespace {

struct Poster {
    std::string owner;
    AnswerEncoder::Source from;
};

// Where the honest task ran among all those posted at once behind a task that holds the thread, counted from 1.
size_t turnOfHonest(const std::vector<Poster>& attackers, const Poster& honest)
{
    AnswerEncoder encoder;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    encoder.post([released] { released.wait(); }, "someone", {"10.200.0.1", "10.200.0.0/24"});

    std::vector<std::string> ran;
    for (const Poster& attacker : attackers)
        encoder.post([&ran] { ran.push_back("attacker"); }, attacker.owner, attacker.from);
    encoder.post([&ran] { ran.push_back("honest"); }, honest.owner, honest.from);
    release.set_value();
    encoder.stop();

    EXPECT_EQ(ran.size(), attackers.size() + 1);
    return static_cast<size_t>(std::ranges::find(ran, "honest") - ran.begin()) + 1;
}

} // namespace

// Free accounts on one address, or addresses of one network, each with a large answer waiting to be encoded: an
// account of another address or network has its turn after a task of each, not after one of each account.
TEST(AnswerEncoder, ManyAccountsOfOneAddressOrNetworkTakeTheTurnsOfOne)
{
    constexpr int kAttackers = 20;
    struct Case {
        const char* name;
        bool isSpreadOverAddresses;
        Poster honest;
    };
    const Case cases[] = {
        {"one address, honest elsewhere", false, {"honest", {"10.9.0.1", "10.9.0.0/24"}}},
        {"one network, honest elsewhere", true, {"honest", {"10.9.0.1", "10.9.0.0/24"}}},
        {"one address, honest beside it", false, {"honest", {"10.0.0.200", "10.0.0.0/24"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Poster> attackers;
        for (int account = 0; account < kAttackers; ++account) {
            const std::string address =
                test.isSpreadOverAddresses ? "10.0.0." + std::to_string(account + 1) : "10.0.0.1";
            attackers.push_back({"bot" + std::to_string(account), {address, "10.0.0.0/24"}});
        }
        EXPECT_LE(turnOfHonest(attackers, test.honest), 2u);
    }
}

// Links that sign in as one account after another, two at a time so that their account is counted: what is kept of
// their counts is no more than for the accounts that have links now, however many they have left.
TEST(HeldAnswers, ForgetsTheAccountsThatLinksHaveLeft)
{
    constexpr int kAccounts = 50;
    const auto held = std::make_shared<HeldAnswers>(1024, 4096);
    const std::string address = "10.0.0.1";
    const std::string network = "10.0.0.0/24";
    const auto first = std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held, network);
    const auto second = std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held, network);
    for (int account = 0; account < kAccounts; ++account) {
        const std::string uid = "account" + std::to_string(account);
        first->setUser(uid, "first");
        second->setUser(uid, "second");
        EXPECT_FALSE(first->isFull());
    }
    // One account and one network.
    EXPECT_LE(held->countsKept(), 2u);
    first->setUser({}, {});
    second->setUser({}, {});
    EXPECT_LE(held->countsKept(), 1u);
}

namespace {

class RecordingPeer final : public service::Peer {
public:
    void send(std::string bytes) override { sent += bytes.size(); }
    void hangUp(const std::string& reason) override { hungUpBecause = reason; }

    size_t sent = 0;
    std::string hungUpBecause;
};

} // namespace

// A link whose answer waits for the encoder meanwhile is sent events, which wait behind it: what waits so is held to
// what the link may have queued, and the link is hung up on past it, as it is when its socket's queue is full.
TEST(Session, WhatWaitsBehindAnAnswerBeingEncodedIsBounded)
{
    constexpr size_t kEventBytes = 1024 * 1024;
    constexpr size_t kEvents = 2 * protocol::kMaxLinkQueuedBytes / kEventBytes;
    const auto peer = std::make_shared<RecordingPeer>();
    const auto session = std::make_shared<Session>(peer, "10.0.0.1");
    const Session::SlotPtr beingEncoded = session->reserve(0);
    for (size_t event = 0; event < kEvents && !session->isClosed(); ++event)
        session->sendEncoded(std::string(kEventBytes, 'e'));

    EXPECT_TRUE(session->isClosed());
    EXPECT_THAT(peer->hungUpBecause, testing::HasSubstr("does not take in what it is sent"));
    EXPECT_LE(session->bytesInFlight(), protocol::kMaxLinkQueuedBytes);
    EXPECT_EQ(peer->sent, 0u);
}
