// Three servers on one PostgreSQL, where a crowd spreads what it asks over all of them, so that each server sees no
// more than its share of it while the database sees all of it: the costliest writes of accounts of one network or of
// many, and a burst of new devices' first sign-ins. The players of every server keep their pace, and what the servers
// count together holds for the whole.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Household.h"
#include "service/support/InOneWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using firebase::Variant;
using std::chrono::steady_clock;

namespace {

constexpr size_t kServers = 3;

// An honest player and a memory sampler on each server.
struct EveryServer {
    explicit EveryServer(Deployment& deployment, size_t servers = kServers)
    {
        for (size_t server = 0; server < servers; ++server)
            bystanders.push_back(std::make_unique<Bystanders>(deployment, server));
    }

    std::string summary() const
    {
        std::string text;
        for (size_t server = 0; server < bystanders.size(); ++server)
            text += "; server " + std::to_string(server) + ": " + bystanders[server]->summary();
        return text;
    }

    void expectUnhurt()
    {
        for (size_t server = 0; server < bystanders.size(); ++server) {
            SCOPED_TRACE("server " + std::to_string(server));
            bystanders[server]->expectUnhurt();
        }
    }

    std::vector<std::unique_ptr<Bystanders>> bystanders;
};

// The most values that a write may hold, below one node of the writer's record.
Variant largestValues(int64_t value)
{
    Variant values;
    for (size_t key = 0; key < protocol::kMaxValuesPerWrite; ++key)
        values.mutable_map()["pile/v" + std::to_string(key)] = value;
    return values;
}

// As many rows as a write may touch, in chains as deep as a path may go below the writer's record.
Variant deepestChains(int64_t value)
{
    // Below /users/uid/deep/N.
    constexpr int kLevels = protocol::kMaxDepth - 4;
    constexpr int kChains = static_cast<int>(protocol::kMaxRowsPerWrite) / (kLevels + 1);
    std::string chain;
    for (int level = 0; level < kLevels; ++level)
        chain.append("/k");
    Variant values;
    for (int key = 0; key < kChains; ++key)
        values.mutable_map()["deep/" + std::to_string(key) + chain] = value;
    return values;
}

// What a crowd's writes came to: how many were made, and how many were refused for each reason.
struct Writes {
    std::atomic<size_t> written = 0;
    std::mutex mutex;
    std::map<std::string, size_t> refusals;
};

// Writes of `values` to the writer's own record, several on their way at once on one link, until `until`, each
// encoded before the attack begins so that the crowd's own work takes no processor time from the players beside it.
class CostlyWriter {
public:
    static constexpr int kInFlight = 4;
    // Its first writes, and two more as they are answered.
    static constexpr int kWrites = kInFlight + 2;

    CostlyWriter(const std::string& url, const std::string& address, const std::string& secret)
        : _attacker(url, address), _link(_attacker.open().value()), _home("/users/" + protocol::deviceUserId(secret))
    {
        EXPECT_EQ(_attacker.signIn(_link, secret), 0);
    }

    void encode(const Variant& values)
    {
        for (uint64_t id = 1; id <= kWrites; ++id)
            _encoded.push_back(
                protocol::encode({id, protocol::Update{{"largest", static_cast<int64_t>(id)}, _home, values}}));
    }

    void writeUntil(steady_clock::time_point until, Writes& writes)
    {
        size_t sent = 0;
        for (; sent < kInFlight; ++sent)
            _attacker.sendBytes(_link, _encoded[sent]);
        while (steady_clock::now() < until) {
            const std::optional<protocol::Answer> answer = _attacker.answer(_link, 10s);
            if (!answer)
                break;
            if (answer->error == 0) {
                ++writes.written;
            } else {
                const std::lock_guard lock(writes.mutex);
                ++writes.refusals[answer->message.substr(0, 80)];
            }
            if (sent < _encoded.size())
                _attacker.sendBytes(_link, _encoded[sent++]);
        }
    }

private:
    Attacker _attacker;
    size_t _link;
    std::string _home;
    std::vector<std::string> _encoded;
};

// The household's full saves were each made, the first among them too, within the slowest save's bound.
void expectWithinBounds(const HouseholdSaves& household)
{
    EXPECT_EQ(household.firstFailure(), "");
    ASSERT_FALSE(household.savesMs().empty());
    const double boundMs = static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor);
    EXPECT_LE(household.savesMs().front(), boundMs) << "the first full save";
    EXPECT_LE(household.slowestMs(), boundMs) << "a full save";
}

struct CostlyShape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    Variant (*valuesOf)(int64_t);
    bool isBesideFullSaves = false;
};

// Accounts write the costliest writes through all the servers at once, an account of each address on every server,
// so that each server holds only its part of what an address or a network writes, and the database all of it.
void expectCostlyWritesLeaveThePace(PostgresCluster& cluster, const CostlyShape& shape, size_t servers)
{
    SCOPED_TRACE(shape.name);
    Deployment deployment(cluster, {}, servers);
    std::vector<std::unique_ptr<CostlyWriter>> writers;
    for (int network = 0; network < shape.networks; ++network)
        for (int address = 1; address <= shape.addressesPerNetwork; ++address)
            for (size_t server = 0; server < servers; ++server)
                writers.push_back(std::make_unique<CostlyWriter>(
                    deployment.url(server), "127.40." + std::to_string(network) + "." + std::to_string(address),
                    protocol::randomDigits(protocol::kSecretLength)));
    {
        const Variant values = shape.valuesOf(1);
        std::vector<std::thread> encoding;
        for (size_t part = 0; part < 8; ++part)
            encoding.emplace_back([&, part] {
                for (size_t at = part; at < writers.size(); at += 8)
                    writers[at]->encode(values);
            });
        for (std::thread& thread : encoding)
            thread.join();
    }
    EveryServer everyServer(deployment, servers);
    // A second device of the first server's honest player, in its network, which saves a full inventory from the
    // moment the crowd begins: its first save comes among the first costly write of every network of the crowd at
    // once, all new to the store, while its own network has cost it more.
    std::optional<HouseholdSaves> fullSaves;
    if (shape.isBesideFullSaves)
        fullSaves.emplace(deployment.url(0), "127.0.0.9", 30s);
    SigningIn signingIn(deployment);
    Writes writes;
    const auto until = steady_clock::now() + 6s;
    std::vector<std::thread> threads;
    for (const std::unique_ptr<CostlyWriter>& writer : writers)
        threads.emplace_back([&, &writer = *writer] { writer.writeUntil(until, writes); });
    if (fullSaves)
        fullSaves->start(until);
    std::this_thread::sleep_until(until);
    const auto slowestSignIn = signingIn.stop();
    for (std::thread& thread : threads)
        thread.join();
    if (fullSaves)
        fullSaves->join();
    std::string refusals;
    for (const auto& [message, count] : writes.refusals)
        refusals += " " + std::to_string(count) + " refused (" + message + ");";
    std::printf("%s, %zu servers: %zu written;%s sign-in at most %lld ms%s%s\n", shape.name, servers,
                writes.written.load(), refusals.c_str(), static_cast<long long>(slowestSignIn.count()),
                fullSaves ? ("; " + fullSaves->summary()).c_str() : "", everyServer.summary().c_str());
    EXPECT_GT(writes.written, 0u);
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    if (fullSaves)
        expectWithinBounds(*fullSaves);
    everyServer.expectUnhurt();
}

// Each server makes such writes on a connection of its own beside its store's: made in the store's own turns, they kept
// the players' saves waiting up to 3.5 to 4.5 s, and newcomers 4.4 s to sign in, beside 160 addresses. The crowd's
// addresses are as many as that, with a quarter as many in a sanitized build, where each is several times as costly:
// each holds its messages encoded, some hundreds of KB each, until the end. Beside the deepest chains, a second device
// of a player saves a full inventory: while those writes took their turns apart by what their networks had lately
// cost alone, the first of each of the 40 networks new to a server went before its first save, which waited 3.2 to
// 3.8 s.
TEST(HostilePgSpread, TheCostliestWritesOfNetworksSpreadOverThreeServersLeaveEachItsPace)
{
    constexpr int kCrowdAddresses = kIsSanitized ? 1 : 4;
    const CostlyShape shapes[] = {
        {"largest writes of one network's 8 addresses", 1, 8, largestValues},
        {"largest writes of 40 networks' addresses", 40, kCrowdAddresses, largestValues},
        {"deepest chains of 40 networks", 40, 1, deepestChains, true},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const CostlyShape& shape : shapes)
        expectCostlyWritesLeaveThePace(*cluster, shape, kServers);
}

// Addresses of many networks send the first sign-ins of new devices, more than an address may make accounts in an
// hour, on many links of all three servers at once. Each address makes no more accounts than its hour allows, however
// its tries are spread, and newcomers elsewhere sign in within their bound. Had a sign-up not claimed its address's
// counts until its batch committed, each server's batch would have let through what it found left: up to 45 of 30.
TEST(HostilePgSpread, ABurstOfNewDevicesThroughThreeServersMakesEachAddressItsAccountsAndNoMore)
{
    constexpr int kNetworks = 40;
    constexpr int kAddressesPerNetwork = 4;
    // Each address's tries on each server, all on their way at once: more than its hour's accounts in all.
    constexpr int kTriesPerServer = protocol::kDefaultSignUpsPerAddressPerHour / 2;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    Deployment deployment(*cluster, {}, kServers);
    EveryServer everyServer(deployment);
    int firstNetwork = 0;
    struct Found {
        std::vector<int> madeByAddress;
        size_t refused = 0;
        size_t unanswered = 0;
        std::chrono::milliseconds slowestSignIn{0};
    };
    const Found found = inOneWindow(Topology::TwoServersOnPostgres, 1h, [&] {
        Found found;
        SigningIn signingIn(deployment);
        struct From {
            std::vector<std::unique_ptr<Attacker>> onServer;
            std::vector<std::vector<size_t>> links;
        };
        std::vector<From> addresses(kNetworks * kAddressesPerNetwork);
        for (size_t at = 0; at < addresses.size(); ++at) {
            const std::string address = "127.41." +
                                        std::to_string(firstNetwork + static_cast<int>(at) / kAddressesPerNetwork) +
                                        "." + std::to_string(1 + at % kAddressesPerNetwork);
            for (size_t server = 0; server < kServers; ++server) {
                addresses[at].onServer.push_back(std::make_unique<Attacker>(deployment.url(server), address));
                addresses[at].links.emplace_back();
                for (int link = 0; link < kTriesPerServer; ++link)
                    if (const std::optional<size_t> opened = addresses[at].onServer.back()->open())
                        addresses[at].links.back().push_back(*opened);
            }
        }
        firstNetwork += kNetworks;
        // All at once: every link sends its sign-in before any answer is taken.
        for (From& from : addresses)
            for (size_t server = 0; server < kServers; ++server)
                for (const size_t link : from.links[server])
                    from.onServer[server]->send(
                        link, {1, protocol::SignInWithDevice{protocol::randomDigits(protocol::kSecretLength)}});
        for (From& from : addresses) {
            int made = 0;
            for (size_t server = 0; server < kServers; ++server)
                for (const size_t link : from.links[server]) {
                    const std::optional<protocol::Answer> answer = from.onServer[server]->answer(link, 20s);
                    if (!answer)
                        ++found.unanswered;
                    else if (answer->error == 0)
                        ++made;
                    else
                        ++found.refused;
                }
            found.madeByAddress.push_back(made);
        }
        found.slowestSignIn = signingIn.stop();
        return found;
    });
    const auto [fewest, most] = std::ranges::minmax(found.madeByAddress);
    std::printf("%zu addresses, %d tries each through %zu servers: each made %d to %d accounts, %zu refused, %zu "
                "unanswered; sign-in at most %lld ms%s\n",
                found.madeByAddress.size(), kTriesPerServer * static_cast<int>(kServers), kServers, fewest, most,
                found.refused, found.unanswered, static_cast<long long>(found.slowestSignIn.count()),
                everyServer.summary().c_str());
    EXPECT_GT(fewest, 0);
    EXPECT_LE(most, protocol::kDefaultSignUpsPerAddressPerHour);
    EXPECT_EQ(found.unanswered, 0u);
    EXPECT_LE(found.slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    everyServer.expectUnhurt();
}

} // namespace
