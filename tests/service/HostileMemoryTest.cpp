// Swaps at large nodes, and the log, each tried by free accounts of many networks while an honest player saves beside
// them.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

struct Account {
    Attacker* attacker;
    size_t link;
    std::string home;
};

// One account on one link at each of `addresses` addresses of each of `networks` networks of 127.`first`.N.x.
std::vector<Account> accountsOf(Deployment& deployment, std::vector<std::unique_ptr<Attacker>>& attackers, int first,
                                int networks, int addresses, size_t server = 0)
{
    std::vector<Account> accounts;
    for (int network = 0; network < networks; ++network)
        for (int address = 1; address <= addresses; ++address) {
            Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
                deployment.url(server),
                "127." + std::to_string(first) + '.' + std::to_string(network) + '.' + std::to_string(address)));
            const std::string secret = randomDigits(kSecretLength);
            const size_t link = attacker.open().value();
            if (attacker.signIn(link, secret) != 0)
                throw std::runtime_error("an attacker could not sign in");
            accounts.push_back({&attacker, link, "/users/" + deviceUserId(secret)});
        }
    return accounts;
}

// Keeps `inFlight` requests that `make` makes on each account's link until `isOver`, each sent as the one before it is
// answered, and answers how many were answered and the first refusal among them.
struct Answered {
    size_t count = 0;
    size_t refused = 0;
    std::string refusal;
};

Answered keepAsking(std::vector<Account>& accounts, const std::atomic<bool>& isOver, int inFlight,
                    const std::function<Request::Body(const Account&, int64_t)>& make)
{
    std::mutex mutex;
    Answered answered;
    std::vector<std::thread> threads;
    for (Account& account : accounts)
        threads.emplace_back([&, account] {
            uint64_t id = 1'000;
            int64_t serial = 0;
            for (int request = 0; request < inFlight; ++request)
                account.attacker->send(account.link, {++id, make(account, ++serial)});
            size_t count = 0;
            while (!isOver) {
                const std::optional<Answer> answer = account.attacker->answer(account.link);
                if (!answer)
                    break;
                ++count;
                if (answer->error != 0 && answer->error != firebase::database::kErrorConflict) {
                    const std::lock_guard lock(mutex);
                    ++answered.refused;
                    if (answered.refusal.empty())
                        answered.refusal = answer->message;
                }
                account.attacker->send(account.link, {++id, make(account, ++serial)});
            }
            const std::lock_guard lock(mutex);
            answered.count += count;
        });
    for (std::thread& thread : threads)
        thread.join();
    return answered;
}

// Fills `node` of each account's record with `values` texts of `bytes` each, a few accounts at a time, a write of each
// on the way at once.
void fill(std::vector<Account>& accounts, const std::string& node, int values, size_t bytes)
{
    constexpr int kValuesPerWrite = 500;
    const std::string text(bytes, 'x');
    uint64_t id = 100;
    for (size_t first = 0; first < accounts.size(); first += 8) {
        const size_t end = std::min(accounts.size(), first + 8);
        for (int value = 0; value < values; value += kValuesPerWrite) {
            Variant part;
            for (int child = value; child < std::min(values, value + kValuesPerWrite); ++child)
                part.mutable_map()["v" + std::to_string(child)] = text;
            for (size_t index = first; index < end; ++index)
                accounts[index].attacker->send(accounts[index].link,
                                               {++id, Update{{"fill", value + 1}, accounts[index].home + node, part}});
            for (size_t index = first; index < end; ++index) {
                const std::optional<Answer> answer = accounts[index].attacker->answer(accounts[index].link);
                if (!answer || answer->error != 0)
                    throw std::runtime_error("a record could not be filled: " +
                                             (answer ? answer->message : std::string("no answer")));
            }
        }
    }
}

struct SwapShape {
    const char* name;
    Topology topology;
    // A node of each account's own record, or one shared node that every player may read.
    bool isShared;
    int addressesPerNetwork;
    // The node holds so many texts, each of so many bytes.
    int values;
    size_t bytes;
    // What each swap expects: as many texts as the node holds, one of them other than it holds, so that each swap is
    // compared whole, as much as a request may bring; or one small value.
    bool isExpectingLarge;
};

class HostileSwaps : public testing::TestWithParam<SwapShape> {};

// Accounts of 40 networks each swap a node of their own record, or one that every player may read, that holds as many
// values as a swap may compare, expecting what it does not hold, again and again, from the moment that they come: each
// swap reads the node and is answered with it. Where it held more than a request may bring, 3 to 5 MB, each swap read
// it whole, in the turn of a write, and the accounts of 40 networks new to the store each took a turn before an honest
// save: it waited 0.7 to 0.8 s on SQLite, and on two servers sharing PostgreSQL it and a sign-in 1.9 s, 2.5 to 2.7 s
// with 5 MB. A swap now compares what a request may bring and is refused past it, naming the bound. The shared node is
// filled by an operator from the honest player's network: charged to that network, the fill put the honest player
// behind a turn of every attacking network for each millisecond or two that it took, 0.45 s on SQLite, 2.4 s with 5 MB
// of 1 KB values; an operator's writes are now charged to the operator alone, and the honest save waits 60 to 90 ms.
TEST_P(HostileSwaps, AtLargeNodesKeepOthersTheirPace)
{
    constexpr int kNetworks = 40;
    constexpr auto kAttack = 6s;
    constexpr size_t kSavesForP99 = 200;
    const SwapShape& shape = GetParam();
    const int kValues = shape.values;
    // The records are filled as fast as the store takes them before the swaps begin, which is what this shape is
    // about, not the bytes that writes bring a second.
    Deployment deployment(shape.topology, withoutWrittenBytesBound());
    std::vector<std::unique_ptr<Attacker>> attackers;
    // Under ThreadSanitizer, 320 accounts each answered with a node of 1 MB took the server past 2 GB, and the honest
    // player waited seconds on its memory, not on its turns: there each network swaps from one address.
    const int addressesPerNetwork = kIsSanitized && !kIsAddressSanitized ? 1 : shape.addressesPerNetwork;
    std::vector<Account> accounts = accountsOf(deployment, attackers, 21, kNetworks, addressesPerNetwork);
    const std::string node = "/big";
    if (shape.isShared) {
        Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(deployment.url(), "127.0.0.1"));
        const size_t link = attacker.open().value();
        ASSERT_EQ(attacker.signIn(link, Deployment::kOperatorSecret), 0);
        std::vector<Account> operators{{&attacker, link, "/server/mailbox"}};
        fill(operators, node, kValues, shape.bytes);
        for (Account& account : accounts)
            account.home = "/server/mailbox";
    } else {
        fill(accounts, node, kValues, shape.bytes);
    }
    const bool isPastTheBound =
        size_t(kValues) > kMaxValuesPerSwap || size_t(kValues) * (shape.bytes + 5) > kMaxSwapBytes;

    Variant expected = int64_t{1};
    if (shape.isExpectingLarge) {
        const std::string text(kMaxRequestBytes / kValues - 48, 'x');
        for (int child = 0; child < kValues; ++child)
            expected.mutable_map()["v" + std::to_string(child)] = child == kValues - 1 ? std::string("y") : text;
    }
    Bystanders bystanders(deployment);
    std::optional<Bystanders> across;
    if (shape.topology == Topology::TwoServersOnPostgres)
        across.emplace(deployment, 1);
    SigningIn signingIn(deployment);
    // Where each save waits several times as long, as under ThreadSanitizer, so few come in the attack's time that
    // their p99 would be the slowest of them: the attack then goes on until the honest player has made enough for a
    // p99, or for twice its time.
    std::atomic<bool> isOver = false;
    std::thread ending([&, until = steady_clock::now() + kAttack] {
        while (steady_clock::now() < until ||
               (bystanders.figures().saves < kSavesForP99 && steady_clock::now() < until + kAttack))
            std::this_thread::sleep_for(50ms);
        isOver = true;
    });
    const Answered answered = keepAsking(accounts, isOver, 2, [&](const Account& account, int64_t serial) {
        return Swap{{"swap", serial}, account.home + node, expected, int64_t{serial}};
    });
    ending.join();
    const milliseconds signIn = signingIn.stop();
    std::printf("%s: %zu swaps answered, %zu refused (%s); sign-in at most %lld ms; %s\n", shape.name, answered.count,
                answered.refused, answered.refusal.c_str(), static_cast<long long>(signIn.count()),
                bystanders.summary().c_str());
    // An honest save waits for a turn of each of the 40 networks, and under AddressSanitizer each turn takes two to
    // three times the plain build's: there its bound is the one that ThreadSanitizer's factor gives.
    const HonestBounds bounds{.saveP99 = 250ms * (kIsAddressSanitized ? 2 : 1)};
    EXPECT_LE(signIn, bounds.signIn);
    bystanders.expectUnhurt(bounds);
    if (across)
        across->expectUnhurt(bounds);
    if (isPastTheBound) {
        EXPECT_EQ(answered.refused, answered.count);
        EXPECT_THAT(answered.refusal,
                    testing::HasSubstr("a swap compares at most " + std::to_string(kMaxValuesPerSwap) +
                                       " values, and " + std::to_string(kMaxSwapBytes) + " bytes"));
    } else {
        EXPECT_GT(answered.count, 0u);
        EXPECT_EQ(answered.refused, 0u) << answered.refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(, HostileSwaps,
                         testing::Values(SwapShape{"own records of 5,000 values, 3 MB, 40 accounts, SQLite",
                                                   Topology::SocketOnSqlite, false, 1, 5'000, 600, false},
                                         SwapShape{"the same, 1 MB of 5,000 values expected", Topology::SocketOnSqlite,
                                                   false, 1, 5'000, 600, true},
                                         SwapShape{"a shared node of 5,000 values, 1 MB, 320 accounts, PostgreSQL",
                                                   Topology::TwoServersOnPostgres, true, 8, 5'000, 180, false},
                                         SwapShape{"a shared node of 500 values, 1 MB, 320 accounts, PostgreSQL",
                                                   Topology::TwoServersOnPostgres, true, 8, 500, 2'000, false},
                                         SwapShape{"the same on SQLite", Topology::SocketOnSqlite, true, 8, 500, 2'000,
                                                   false},
                                         SwapShape{"a shared node of 5,000 values of 1 KB, 5 MB, 320 accounts, "
                                                   "PostgreSQL",
                                                   Topology::TwoServersOnPostgres, true, 8, 5'000, 1'000, false}),
                         [](const testing::TestParamInfo<SwapShape>& info) { return std::to_string(info.index); });

// Links of 320 addresses in 40 networks each fail to sign in as fast as they are answered, so that each makes the log
// say so: each network's lines stay within its share, and all of them within the whole, however many speak at once.
TEST(HostileLog, FailedSignInsOfFortyNetworks)
{
    constexpr int kNetworks = 40;
    constexpr int kAddresses = kDefaultAddressesPerNetwork;
    constexpr auto kFlood = 5s;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<size_t> links;
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 1; address <= kAddresses; ++address) {
            attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.22." + std::to_string(network) + '.' +
                                                                                 std::to_string(address)));
            links.push_back(attackers.back()->open().value());
        }
    const size_t before = deployment.server().log().size();
    const auto start = steady_clock::now();
    const size_t tries = failSignIns(attackers, links, kFlood);
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(200ms);
    const std::string log = deployment.server().log().substr(before);
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("failed to sign in", at)) != std::string::npos; ++at)
        ++lines;
    const milliseconds signIn = signingIn.stop();
    std::printf("%zu failed sign-ins from %d networks in %.1f s: %zu lines, %zu bytes of log; sign-in at most %lld ms; "
                "%s\n",
                tries, kNetworks, seconds, lines, log.size(), static_cast<long long>(signIn.count()),
                bystanders.summary().c_str());
    const HonestBounds bounds;
    EXPECT_LE(signIn, bounds.signIn);
    bystanders.expectUnhurt(bounds);
    EXPECT_GT(tries, size_t{10} * attackers.size());
    EXPECT_LE(static_cast<double>(lines),
              kNetworks * kDefaultAddressesPerNetwork * (kMaxLogLineBurst + kMaxLogLinesPerSecond * (seconds + 1)));
    EXPECT_LE(static_cast<double>(lines), kMaxLogLineBurstOfAll + kMaxLogLinesPerSecondOfAll * (seconds + 1));
}

} // namespace
