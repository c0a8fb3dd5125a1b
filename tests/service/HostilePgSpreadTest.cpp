// Three servers on one PostgreSQL, where a crowd spreads what it asks over all of them, so that each server sees no
// more than its share of it while the database sees all of it: the largest writes of accounts of one network or of
// many, and a burst of new devices' first sign-ins. The players of every server keep their pace, and what the servers
// count together holds for the whole.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/InOneWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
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

struct CostlyShape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    Variant (*valuesOf)(int64_t);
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
    SigningIn signingIn(deployment);
    Writes writes;
    const auto until = steady_clock::now() + 6s;
    std::vector<std::thread> threads;
    for (const std::unique_ptr<CostlyWriter>& writer : writers)
        threads.emplace_back([&, &writer = *writer] { writer.writeUntil(until, writes); });
    std::this_thread::sleep_until(until);
    const auto slowestSignIn = signingIn.stop();
    for (std::thread& thread : threads)
        thread.join();
    std::string refusals;
    for (const auto& [message, count] : writes.refusals)
        refusals += " " + std::to_string(count) + " refused (" + message + ");";
    std::printf("%s, %zu servers: %zu written;%s sign-in at most %lld ms%s\n", shape.name, servers,
                writes.written.load(), refusals.c_str(), static_cast<long long>(slowestSignIn.count()),
                everyServer.summary().c_str());
    EXPECT_GT(writes.written, 0u);
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    everyServer.expectUnhurt();
}

// The crowd's addresses are as many as a few hundred, with a quarter as many in a sanitized build, where each is
// several times as costly: each holds its messages encoded, some hundreds of KB each, until the end.
TEST(HostilePgSpread, TheCostliestWritesOfNetworksSpreadOverThreeServersLeaveEachItsPace)
{
    constexpr int kCrowdAddresses = kIsSanitized ? 1 : 4;
    const CostlyShape shapes[] = {
        {"largest writes of one network's 8 addresses", 1, 8, largestValues},
        {"largest writes of 40 networks' addresses", 40, kCrowdAddresses, largestValues},
        {"deepest chains of 40 networks", 40, 1, deepestChains},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const CostlyShape& shape : shapes)
        expectCostlyWritesLeaveThePace(*cluster, shape, kServers);
}

// Addresses of many networks send the first sign-ins of new devices, more than an address may make accounts in an
// hour, on many links of all three servers at once. Each address makes no more accounts than its hour allows, however
// its tries are spread, and newcomers elsewhere sign in within their bound.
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

// Accounts of many networks each hold a large node of their own record, written once, and listen to it on the two
// servers that they do not write through, while a tiny write below it goes through the third every 100 ms: each server
// reads every such node again whole as it looks for what the others wrote, so that the database reads all of them for
// every server. Each listener still hears of the writes.
TEST(HostilePgSpread, LargeNodesListenedToOnTwoServersAndWrittenOnTheThirdLeaveEachItsPace)
{
    constexpr int kNetworks = 40;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    Deployment deployment(*cluster, {}, kServers);
    struct Account {
        size_t writingServer = 0;
        std::string home;
        std::unique_ptr<Attacker> writer;
        size_t writerLink = 0;
        std::vector<std::unique_ptr<Attacker>> listeners;
        std::vector<size_t> listenerLinks;
        std::atomic<size_t> heard = 0;
    };
    std::vector<Account> accounts(kNetworks);
    for (int number = 0; number < kNetworks; ++number) {
        Account& account = accounts[number];
        account.writingServer = number % kServers;
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const std::string network = "127.42." + std::to_string(number) + ".";
        account.home = "/users/" + protocol::deviceUserId(secret);
        account.writer = std::make_unique<Attacker>(deployment.url(account.writingServer), network + "1");
        account.writerLink = account.writer->open().value();
        ASSERT_EQ(account.writer->signIn(account.writerLink, secret), 0);
        account.writer->send(account.writerLink, {1, protocol::Update{{"pile", 1}, account.home, largestValues(1)}});
        const std::optional<protocol::Answer> filled = account.writer->answer(account.writerLink, 30s);
        ASSERT_TRUE(filled && filled->error == 0) << (filled ? filled->message : "no answer");
        for (size_t server = 0; server < kServers; ++server) {
            if (server == account.writingServer)
                continue;
            account.listeners.push_back(std::make_unique<Attacker>(deployment.url(server), network + "2"));
            account.listenerLinks.push_back(account.listeners.back()->open().value());
            ASSERT_EQ(account.listeners.back()->signIn(account.listenerLinks.back(), secret), 0);
            account.listeners.back()->send(account.listenerLinks.back(),
                                           {2, protocol::Listen{{.path = account.home + "/pile", .orderedBy = {}}}});
        }
    }
    EveryServer everyServer(deployment);
    SigningIn signingIn(deployment);
    std::atomic<size_t> written = 0;
    const auto until = steady_clock::now() + 6s;
    std::vector<std::thread> threads;
    for (Account& account : accounts) {
        threads.emplace_back([&, &account = account] {
            for (int64_t write = 2; steady_clock::now() < until; ++write) {
                Variant value;
                value.mutable_map()["v0"] = write;
                account.writer->send(
                    account.writerLink,
                    {static_cast<uint64_t>(write), protocol::Update{{"pile", write}, account.home + "/pile", value}});
                const std::optional<protocol::Answer> answer = account.writer->answer(account.writerLink, 10s);
                if (!answer)
                    return;
                written += answer->error == 0;
                std::this_thread::sleep_for(100ms);
            }
        });
        for (size_t at = 0; at < account.listeners.size(); ++at)
            threads.emplace_back([&, &account = account, at] {
                while (steady_clock::now() < until + 1s)
                    if (account.listeners[at]->receive(account.listenerLinks[at], 200ms))
                        ++account.heard;
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    const auto slowestSignIn = signingIn.stop();
    std::vector<size_t> heard;
    for (const Account& account : accounts)
        heard.push_back(account.heard);
    const auto [fewest, most] = std::ranges::minmax(heard);
    std::printf("%d accounts' nodes of %zu values, each listened to on two servers: %zu tiny writes on the third, each "
                "account's listeners heard %zu to %zu messages; sign-in at most %lld ms%s\n",
                kNetworks, protocol::kMaxValuesPerWrite, written.load(), fewest, most,
                static_cast<long long>(slowestSignIn.count()), everyServer.summary().c_str());
    EXPECT_GT(written, 0u);
    EXPECT_GT(fewest, 2u);
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    everyServer.expectUnhurt();
}

} // namespace
