#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"

#include <gmock/gmock.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

struct Shape {
    const char* name;
    int addresses;
    int linksPerAddress;
    // One device account for all the links, or one for each.
    bool isOneAccount;
    // What each key of a write begins with: the fewer its bytes, the more a write holds once decoded beside them.
    size_t keyBytes = 24;
};

class HostileWaitingRequests : public testing::TestWithParam<Shape> {};

// A write of 20,000 values, 700 KB as it goes with keys of 24 bytes and more, into the account's own record.
std::string largeWrite(const Shape& shape, const std::string& uid, size_t link, int write, uint64_t id)
{
    Variant values;
    for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
        values.mutable_map()[std::string(shape.keyBytes, 'k') + std::to_string(value) + '_' + std::to_string(link)] =
            static_cast<int64_t>(value);
    return protocol::encode(protocol::Request{id, protocol::Update{{"c" + std::to_string(link), int64_t{write + 1}},
                                                                   "/users/" + uid + "/p" + std::to_string(write),
                                                                   values}});
}

} // namespace

// Links that each send as many large writes at once as a link may have unanswered, far faster than the store takes
// them in: what waits holds several times its bytes once decoded, so that one account's 28 links held 750 MB of the
// server's memory; and while the requests were weighed by their bytes, 160 links of 40 networks, each network let
// through one more write past the whole, held 600 to 650 MB, or with keys of a few bytes 1.5 GB. The requests of an
// account, an address, a network and of all links that wait are bounded by what they hold, those past them refused
// naming the bound, while an honest player saves and newcomers sign in beside them.
TEST_P(HostileWaitingRequests, HoldNoMoreThanTheirShareOfTheServer)
{
    constexpr int kWritesPerLink = 5;
    constexpr auto kAttackTime = 5s;
    const Shape& shape = GetParam();
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);

    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<std::pair<Attacker*, size_t>> links;
    std::vector<std::string> uids;
    const std::string shared = protocol::randomDigits(protocol::kSecretLength);
    for (int address = 0; address < shape.addresses; ++address) {
        Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
            deployment.url(), "127.0." + std::to_string(9 + address / 4) + "." + std::to_string(1 + address % 4)));
        for (int link = 0; link < shape.linksPerAddress; ++link) {
            const std::string secret = shape.isOneAccount ? shared : protocol::randomDigits(protocol::kSecretLength);
            const size_t number = attacker.open().value();
            ASSERT_EQ(attacker.signIn(number, secret), 0);
            links.emplace_back(&attacker, number);
            uids.push_back(protocol::deviceUserId(secret));
        }
    }
    uint64_t id = 1000;
    size_t writeBytes = 0;
    for (int write = 0; write < kWritesPerLink; ++write) {
        for (size_t link = 0; link < links.size(); ++link) {
            const std::string bytes = largeWrite(shape, uids[link], link, write, ++id);
            writeBytes = bytes.size();
            links[link].first->sendBytes(links[link].second, bytes);
        }
    }
    // The refusals come at once; the rest wait for the store, which the test does not wait for.
    std::this_thread::sleep_for(kAttackTime);
    size_t refused = 0;
    std::string refusal;
    for (const auto& [attacker, link] : links) {
        while (const auto reply = attacker->receive(link, 1ms)) {
            const auto* answer = std::get_if<protocol::Answer>(&reply->body);
            if (answer && answer->message.find("requests unanswered") != std::string::npos) {
                ++refused;
                refusal = answer->message;
            }
        }
    }
    const HonestBounds bounds;
    const std::chrono::milliseconds signIn = signingIn.stop();
    bystanders.expectUnhurt(bounds);
    EXPECT_LE(signIn, bounds.signIn);
    EXPECT_GT(refused, 0u);
    EXPECT_THAT(refusal, testing::HasSubstr("bytes of requests unanswered for"));
    std::printf("%s: %zu of %zu writes of %zu KB refused (%s); %s; slowest sign-in %lld ms\n", shape.name, refused,
                links.size() * kWritesPerLink, writeBytes / 1000, refusal.c_str(), bystanders.summary().c_str(),
                static_cast<long long>(signIn.count()));
}

INSTANTIATE_TEST_SUITE_P(
    , HostileWaitingRequests,
    testing::Values(Shape{"one account on 28 links of one address", 1, 28, true},
                    Shape{"an account on each of 56 links of 8 addresses in 2 networks", 8, 7, false},
                    Shape{"an account on each of 160 links of 160 addresses in 40 networks", 160, 1, false},
                    Shape{"the same with keys of a few bytes, 260 KB a write", 160, 1, false, 0}),
    [](const testing::TestParamInfo<Shape>& info) { return std::to_string(info.index); });
