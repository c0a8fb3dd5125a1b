// Everything that an account does besides its reads and writes, all at once from many networks, each as fast as its
// address may: the right password of its own account and a sign-out of the token that it gave, device sign-ins whose
// tokens nobody takes up, guesses at an owner's password, returns with tokens that nobody holds, new accounts, and
// sign-ins with long e-mail addresses that no account has. Beside them an owner signs in with a password, newcomers
// with their devices, and an honest player saves, on each server of the deployment.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/net/Server.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using namespace firebase::auth;

namespace {

constexpr const char* kPassword = "correct9horse";
constexpr int kNetworks = 40;
constexpr int kAddressesPerNetwork = 4;

std::string newEmail(size_t bytes = 0)
{
    std::string local = "a" + randomDigits(12);
    if (bytes > local.size() + 12)
        local.resize(bytes - 12, 'x');
    return local + "@example.com";
}

enum class Kind { OwnAccount, Device, Guess, UnknownToken, SignUp, NoSuchAccount };
constexpr Kind kKinds[] = {Kind::OwnAccount,   Kind::Device, Kind::Guess,
                           Kind::UnknownToken, Kind::SignUp, Kind::NoSuchAccount};

struct Tally {
    std::atomic<int> signedIn = 0;
    std::atomic<int> signedOut = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> unanswered = 0;
    // Of each kind.
    std::atomic<int> answered[std::size(kKinds)] = {};
};

// One address's links, one of each kind, and what the next request of each is.
struct Address {
    std::unique_ptr<Attacker> attacker;
    std::string secret = randomDigits(kSecretLength);
    std::vector<std::optional<size_t>> links = std::vector<std::optional<size_t>>(std::size(kKinds));
    // The token that the link of its own account holds, which it signs out of next.
    std::string token = {};
};

Request nextRequest(Address& address, Kind kind, const std::string& account, const std::string& owner, uint64_t id)
{
    switch (kind) {
    case Kind::OwnAccount:
        if (!address.token.empty())
            return {id, SignOut{address.token}};
        return {id, SignInWithPassword{account, kPassword}};
    case Kind::Device: return {id, SignInWithDevice{address.secret}};
    case Kind::Guess: return {id, SignInWithPassword{owner, "guess" + randomDigits(8)}};
    case Kind::UnknownToken: return {id, Resume{randomDigits(kSecretLength)}};
    case Kind::SignUp: return {id, SignUp{newEmail(kMaxEmailBytes), kPassword}};
    case Kind::NoSuchAccount: return {id, SignInWithPassword{newEmail(kMaxEmailBytes), kPassword}};
    }
    return {};
}

class HostileAccountKinds : public testing::TestWithParam<Topology> {};

TEST_P(HostileAccountKinds, AllAtOnceFromManyNetworksLeaveOwnersAndPlayersTheirPace)
{
    constexpr auto kAttack = 5s;
    service::Server::raiseFileLimit();
    Deployment deployment(GetParam());
    const size_t servers = GetParam() == Topology::TwoServersOnPostgres ? 2 : 1;
    const std::string owner = newEmail();
    {
        TestClient client(deployment.transport());
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPassword(owner, kPassword)), 0);
    }
    // Each network makes its account from its first address, through the servers in turn.
    std::vector<std::vector<Address>> networks(kNetworks);
    std::vector<std::string> accounts;
    for (int network = 0; network < kNetworks; ++network) {
        for (int address = 1; address <= kAddressesPerNetwork; ++address)
            networks[network].push_back(
                {std::make_unique<Attacker>(deployment.url(network % servers),
                                            "127.60." + std::to_string(network) + '.' + std::to_string(address))});
        Attacker& first = *networks[network].front().attacker;
        const size_t link = first.open().value();
        accounts.push_back(newEmail());
        first.send(link, {1, SignUp{accounts.back(), kPassword}});
        ASSERT_EQ(first.answer(link).value().error, 0);
    }

    std::vector<std::unique_ptr<Bystanders>> bystanders;
    for (size_t server = 0; server < servers; ++server)
        bystanders.push_back(std::make_unique<Bystanders>(deployment, server));
    Tally tally;
    const auto start = steady_clock::now();
    // A thread for each kind of each network, so that the quick kinds do not wait for the hasher's.
    std::vector<std::thread> attacking;
    for (int network = 0; network < kNetworks; ++network) {
        for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
            attacking.emplace_back([&, network, kind] {
                for (uint64_t id = 1; steady_clock::now() < start + kAttack; ++id) {
                    for (Address& address : networks[network]) {
                        std::optional<size_t>& link = address.links[kind];
                        if (!link || !address.attacker->isOpen(*link)) {
                            link = address.attacker->open();
                            if (kKinds[kind] == Kind::OwnAccount)
                                address.token.clear();
                        }
                        if (link)
                            address.attacker->send(*link,
                                                   nextRequest(address, kKinds[kind], accounts[network], owner, id));
                    }
                    for (Address& address : networks[network]) {
                        const std::optional<size_t>& link = address.links[kind];
                        if (!link)
                            continue;
                        const std::optional<Answer> answer = address.attacker->answer(*link);
                        if (!answer) {
                            ++tally.unanswered;
                            continue;
                        }
                        ++tally.answered[kind];
                        const bool isSignOut = kKinds[kind] == Kind::OwnAccount && !address.token.empty();
                        if (answer->error != 0)
                            ++tally.refused;
                        else
                            ++(isSignOut ? tally.signedOut : tally.signedIn);
                        if (kKinds[kind] == Kind::OwnAccount)
                            address.token = isSignOut || answer->error != 0 ? "" : answer->value.child("token").text();
                    }
                }
            });
        }
    }

    SigningIn newcomers(deployment);
    std::vector<double> ownerMs;
    int ownerRefused = 0;
    std::string ownerRefusal;
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; steady_clock::now() < start + kAttack - 1s; ++i) {
        TestClient client(deployment.transportTo(i % servers));
        const auto asked = steady_clock::now();
        const auto future = client.app.auth().SignInWithEmailAndPassword(owner, kPassword);
        if (const int error = client.await(future); error != 0) {
            ++ownerRefused;
            ownerRefusal = future.error_message();
        }
        ownerMs.push_back(duration<double, std::milli>(steady_clock::now() - asked).count());
        std::this_thread::sleep_for(300ms);
    }
    for (std::thread& thread : attacking)
        thread.join();
    const milliseconds newcomer = newcomers.stop();
    const double slowestOwner = ownerMs.empty() ? 0 : *std::ranges::max_element(ownerMs);
    std::printf("%s: the attack signed in %d times, signed out %d, was refused %d and left unanswered %d; the owner "
                "signed in %zu times, refused %d (%s), the slowest in %.0f ms; newcomers within %lld ms\n",
                nameOf(GetParam()).c_str(), tally.signedIn.load(), tally.signedOut.load(), tally.refused.load(),
                tally.unanswered.load(), ownerMs.size(), ownerRefused, ownerRefusal.c_str(), slowestOwner,
                static_cast<long long>(newcomer.count()));
    EXPECT_EQ(ownerRefused, 0) << ownerRefusal;
    EXPECT_LE(slowestOwner, 2000.0 * kSanitizedTimeFactor);
    EXPECT_LE(newcomer, 2s * kSanitizedTimeFactor);
    EXPECT_GT(tally.signedOut.load(), 0);
    std::printf("  answers of each kind:");
    for (const std::atomic<int>& answered : tally.answered)
        std::printf(" %d", answered.load());
    std::printf("\n");
    for (const auto& server : bystanders) {
        std::printf("  %s\n", server->summary().c_str());
        server->expectUnhurt(250ms, 2s, 512);
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileAccountKinds,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const testing::TestParamInfo<Topology>& info) { return nameOf(info.param); });

} // namespace
