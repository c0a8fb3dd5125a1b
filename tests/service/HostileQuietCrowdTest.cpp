// Many quiet networks online beside a crowd within every bound: an honest player's costly but honest requests are
// served as they would be with the crowd alone.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Household.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;
using std::chrono::steady_clock;

namespace {

std::vector<std::unique_ptr<SignedInLink>> quietNetworks(Deployment& deployment, int count)
{
    std::vector<std::unique_ptr<SignedInLink>> quiet;
    for (int network = 0; network < count; ++network)
        quiet.push_back(std::make_unique<SignedInLink>(
            deployment.url(), "127." + std::to_string(60 + network / 250) + "." + std::to_string(network % 250) + ".1",
            protocol::randomDigits(protocol::kSecretLength)));
    return quiet;
}

struct Writer {
    std::unique_ptr<SignedInLink> on;
    std::string home;
};

void householdBesideHeavyWrites(const char* name, int quiet)
{
    SCOPED_TRACE(name);
    constexpr int kNetworks = 40;
    constexpr int kAddressesPerNetwork = 4;
    constexpr int kInFlight = 3;
    // A key of its own below which each write puts its values, so that each weighs several times its bytes.
    constexpr size_t kKeyBytes = 60;
    Deployment deployment(Topology::SocketOnSqlite);
    const auto quietLinks = quietNetworks(deployment, quiet);
    std::vector<Writer> writers;
    for (int network = 0; network < kNetworks; ++network)
        for (int host = 1; host <= kAddressesPerNetwork; ++host) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            writers.push_back(
                {std::make_unique<SignedInLink>(
                     deployment.url(), "127.40." + std::to_string(network) + "." + std::to_string(host), secret),
                 "/users/" + protocol::deviceUserId(secret)});
        }
    HouseholdSaves household(deployment.url(), "127.0.0.2", 20s);
    // The honest player saves twice as often as beside other attacks, so that its p99 is weighed on some hundreds of
    // saves while the crowd writes, not on its slowest two or three.
    Bystanders bystanders(deployment, 0, 10ms);
    SigningIn signingIn(deployment);
    household.start();
    std::this_thread::sleep_for(500ms);
    std::atomic<int> made = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> unanswered = 0;
    std::mutex reasonsMutex;
    std::map<std::string, int> reasons;
    std::vector<std::thread> crowd;
    const auto crowdUntil = steady_clock::now() + (kIsSanitized ? 2s : 5s);
    for (Writer& writer : writers)
        crowd.emplace_back([&, &writer = writer] {
            Variant values;
            Variant below;
            for (size_t value = 0; value < protocol::kMaxValuesPerWrite - 10; ++value)
                below.mutable_map()["v" + std::to_string(value)] = static_cast<int64_t>(value);
            values.mutable_map()["w" + std::string(kKeyBytes, 'k')] = below;
            uint64_t sent = 0;
            int open = 0;
            while (steady_clock::now() < crowdUntil) {
                while (open < kInFlight) {
                    ++sent;
                    writer.on->attacker->send(writer.on->link,
                                              {sent, protocol::Update{{"w", int64_t(sent)}, writer.home, values}});
                    ++open;
                }
                const auto answer = writer.on->attacker->answer(writer.on->link, 15s);
                if (!answer) {
                    ++unanswered;
                    return;
                }
                --open;
                ++(answer->error == 0 ? made : refused);
                if (answer->error != 0) {
                    const std::lock_guard lock(reasonsMutex);
                    ++reasons[answer->message.substr(0, 90)];
                }
            }
            while (open-- > 0)
                if (!writer.on->attacker->answer(writer.on->link, 15s))
                    ++unanswered;
        });
    for (std::thread& thread : crowd)
        thread.join();
    std::this_thread::sleep_for(500ms);
    household.stop();
    const auto slowest = signingIn.stop();
    bystanders.stop();
    std::printf("%s: %d writes made, %d refused, %d unanswered; the household's %s; sign-in at most %lld ms; %s\n",
                name, made.load(), refused.load(), unanswered.load(), household.summary().c_str(),
                static_cast<long long>(slowest.count()), bystanders.summary().c_str());
    for (const auto& [reason, count] : reasons)
        std::printf("  %d refused: %s\n", count, reason.c_str());
    EXPECT_EQ(household.firstFailure(), "");
    EXPECT_LE(slowest, HonestBounds{}.signIn * kSanitizedTimeFactor);
    bystanders.expectUnhurt();
}

// Forty networks of four addresses each keep writes of many small values waiting, each within every bound of a
// request, an account, an address and a network, while a household saves its full inventory every half second from
// the honest player's own network. Alone they leave every save made; beside 400 quiet networks, each signed in on a
// link of its own and doing nothing, a network's even share of the requests that wait falls below what one full
// inventory holds once decoded, and neither the household's saves nor the small saves of its network may be refused.
TEST(HostileQuietCrowd, AHouseholdSavesBesideHeavyWritesOfFortyNetworks)
{
    householdBesideHeavyWrites("beside 400 quiet networks", 400);
}

} // namespace
