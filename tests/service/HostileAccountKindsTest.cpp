// Everything that an account does besides its reads and writes, all at once from many networks, each as fast as its
// address may: the right password of its own account and a sign-out of the token that it gave, device sign-ins whose
// tokens nobody takes up, guesses at an owner's password, returns with tokens that nobody holds, new accounts,
// sign-ins with long e-mail addresses that no account has, and sign-outs of tokens that nobody holds from links that
// never signed in, many waiting on each link. Beside them an owner signs in with a password, newcomers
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

enum class Kind { OwnAccount, Device, Guess, UnknownToken, SignUp, NoSuchAccount, StrangerSignOut };
constexpr Kind kKinds[] = {Kind::OwnAccount, Kind::Device,        Kind::Guess,          Kind::UnknownToken,
                           Kind::SignUp,     Kind::NoSuchAccount, Kind::StrangerSignOut};
// Sign-outs of a link not signed in that wait for their answers at once; fewer where the server checks its memory or
// threads and so runs many times slower.
constexpr int kSignOutsWaiting = kIsSanitized ? 4 : 32;

struct Tally {
    std::atomic<int> signedIn = 0;
    std::atomic<int> signedOut = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> unanswered = 0;
    // Sign-outs of the link's own token that were refused; returns and sign-outs of tokens that nobody holds that the
    // store looked at, the most of one address, and those refused before it.
    std::atomic<int> ownSignOutsRefused = 0;
    std::atomic<int> tokensLooked = 0;
    std::atomic<int> mostTokensLookedOfAddress = 0;
    std::atomic<int> tokenLooksRefused = 0;
    // Of each kind.
    std::atomic<int> answered[std::size(kKinds)] = {};
};

// One address's links, one of each kind, and what the next request of each is. The sign-outs of links never signed in
// come from one address of each network, of their own, so that they do not stand in the store's turns of the address
// that signs in.
struct Address {
    std::unique_ptr<Attacker> attacker;
    std::unique_ptr<Attacker> stranger = {};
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
    case Kind::StrangerSignOut: return {id, SignOut{randomDigits(kSecretLength)}};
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
        networks[network].front().stranger =
            std::make_unique<Attacker>(deployment.url(network % servers), "127.60." + std::to_string(network) + ".100");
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
                const bool isLook = kKinds[kind] == Kind::UnknownToken || kKinds[kind] == Kind::StrangerSignOut;
                const int sends = kKinds[kind] == Kind::StrangerSignOut ? kSignOutsWaiting : 1;
                const auto from = [&](Address& address) -> Attacker& {
                    return kKinds[kind] == Kind::StrangerSignOut ? *address.stranger : *address.attacker;
                };
                std::vector<int> looked(networks[network].size());
                for (uint64_t id = 1; steady_clock::now() < start + kAttack; id += sends) {
                    for (Address& address : networks[network]) {
                        if (kKinds[kind] == Kind::StrangerSignOut && !address.stranger)
                            continue;
                        std::optional<size_t>& link = address.links[kind];
                        if (!link || !from(address).isOpen(*link)) {
                            link = from(address).open();
                            if (kKinds[kind] == Kind::OwnAccount)
                                address.token.clear();
                        }
                        for (int sent = 0; link && sent < sends; ++sent)
                            from(address).send(*link,
                                               nextRequest(address, kKinds[kind], accounts[network], owner, id + sent));
                    }
                    for (size_t at = 0; at < networks[network].size(); ++at) {
                        Address& address = networks[network][at];
                        const std::optional<size_t>& link = address.links[kind];
                        for (int sent = 0; link && sent < sends; ++sent) {
                            const std::optional<Answer> answer = from(address).answer(*link);
                            if (!answer) {
                                ++tally.unanswered;
                                break;
                            }
                            ++tally.answered[kind];
                            const bool isSignOut = kKinds[kind] == Kind::OwnAccount && !address.token.empty();
                            if (answer->error != 0)
                                ++tally.refused;
                            else if (kKinds[kind] != Kind::StrangerSignOut)
                                ++(isSignOut ? tally.signedOut : tally.signedIn);
                            if (isSignOut && answer->error != 0)
                                ++tally.ownSignOutsRefused;
                            if (kKinds[kind] == Kind::OwnAccount)
                                address.token =
                                    isSignOut || answer->error != 0 ? "" : answer->value.child("token").text();
                            // A sign-out that the store looked at is answered as made, and a return as no longer
                            // valid.
                            if (isLook && answer->error == kAuthErrorTooManyRequests)
                                ++tally.tokenLooksRefused;
                            else if (isLook && (answer->error == 0 || answer->error == kAuthErrorInvalidUserToken))
                                ++looked[at];
                        }
                    }
                }
                for (const int each : looked) {
                    tally.tokensLooked += each;
                    for (int most = tally.mostTokensLookedOfAddress;
                         each > most && !tally.mostTokensLookedOfAddress.compare_exchange_weak(most, each);) {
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
    EXPECT_EQ(tally.ownSignOutsRefused.load(), 0);
    // Each address's returns and sign-outs of tokens that nobody holds reach the store as many times a minute as it may
    // hold links, in the minute of the attack and the next at most.
    std::printf("  the store looked at %d tokens that nobody holds, at most %d of one address, and %d were refused\n",
                tally.tokensLooked.load(), tally.mostTokensLookedOfAddress.load(), tally.tokenLooksRefused.load());
    EXPECT_LE(tally.mostTokensLookedOfAddress.load(), 2 * kDefaultLinksPerAddress);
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
