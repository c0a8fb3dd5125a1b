// What two servers hold of the PostgreSQL that they share: its connections, and the rows of the tokens that both
// servers' sign-ins change. Honest players save and sign in on both servers meanwhile.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

constexpr auto kAttackTime = 3s;

// The port of the database that a server was started on, from its command line.
int databasePortOf(pid_t server)
{
    std::ifstream in("/proc/" + std::to_string(server) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    const auto database = std::ranges::find(arguments, "--database");
    if (database == arguments.end() || database + 1 == arguments.end())
        return 0;
    const std::string& url = *(database + 1);
    const size_t host = url.find("@127.0.0.1:");
    return host == std::string::npos ? 0 : std::stoi(url.substr(host + 11));
}

// The TCP connections of a process to a port of the loopback address.
size_t connectionsTo(pid_t pid, int port)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    std::set<std::string> sockets;
    if (DIR* fds = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(fds)) {
            char target[64] = {};
            if (readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1) > 0 &&
                std::string_view(target).starts_with("socket:["))
                sockets.insert(std::string(target + 8, std::strlen(target) - 9));
        }
        closedir(fds);
    }
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
    char remote[16];
    std::snprintf(remote, sizeof remote, ":%04X", port);
    size_t count = 0;
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        count += peer.ends_with(remote) && state == "01" && sockets.contains(inode);
    }
    return count;
}

// Watches how many connections each server holds to the database, and keeps the most seen.
class DatabaseConnections {
public:
    explicit DatabaseConnections(Deployment& deployment)
    {
        for (size_t server = 0; server < 2; ++server)
            _servers.push_back({deployment.server(server).pid(), databasePortOf(deployment.server(server).pid())});
        _thread = std::thread([this] {
            while (!_isStopping) {
                for (size_t server = 0; server < _servers.size(); ++server)
                    _most[server] =
                        std::max(_most[server].load(), connectionsTo(_servers[server].first, _servers[server].second));
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    ~DatabaseConnections() { stop(); }

    void stop()
    {
        _isStopping = true;
        if (_thread.joinable())
            _thread.join();
    }
    size_t most(size_t server) const { return _most[server]; }

private:
    std::vector<std::pair<pid_t, int>> _servers;
    std::atomic<size_t> _most[2] = {0, 0};
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

Variant manyValues(int count, int64_t value)
{
    Variant values;
    for (int key = 0; key < count; ++key)
        values.mutable_map()["v" + std::to_string(key)] = value;
    return values;
}

struct Heard : firebase::database::ValueListener {
    void OnValueChanged(const firebase::database::DataSnapshot&) override { ++count; }
    void OnCancelled(const firebase::database::Error&, const char* message) override { refusal = message; }
    int count = 0;
    std::string refusal;
};

// The batches that failed on either server, and the first such failure that they logged.
struct StoreFailures {
    explicit StoreFailures(Deployment& deployment)
    {
        const std::string logs = deployment.server(0).log() + deployment.server(1).log();
        const size_t at = logs.find("the store failed");
        for (size_t next = at; next != std::string::npos; next = logs.find("the store failed", next + 1))
            ++count;
        if (at != std::string::npos)
            first = logs.substr(at, 400);
    }

    size_t count = 0;
    std::string first;
};

// Accounts of many networks on both servers read their records in parts, more of them at once than a server has
// places for, while others listen to large records of their own, which each server reads again as it looks for what
// the other wrote, and write so many rows at a time that their writes run apart. Each server holds its store's
// connection, its costly writes' and one for each read in parts under way, which it keeps for the next: never more,
// however many read, listen or write. With the places of the reads in parts unbounded, the servers held 13 and 12.
TEST(HostilePostgres, ServersHoldFewConnectionsOfTheDatabaseWhateverTheirPlayersAsk)
{
    constexpr int kReaders = 16;
    constexpr int kOthers = 8;
    // Past one part of a read; a write of them touches more rows than a turn may hold, and runs apart.
    constexpr int kValues = static_cast<int>(protocol::kMaxValuesPerPart) + 1'000;
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Player {
        explicit Player(std::shared_ptr<protocol::Transport> transport) : client(std::move(transport)) {}

        TestClient client;
        std::optional<firebase::Future<firebase::database::DataSnapshot>> read;
        std::optional<firebase::Future<void>> write;
        Heard heard;
    };
    std::list<Player> readers;
    std::list<Player> others;
    for (int number = 0; number < kReaders + kOthers; ++number) {
        const std::string address = "127.16." + std::to_string(1 + number) + ".1";
        Player& player = (number < kReaders ? readers : others)
                             .emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(number % 2), address));
        player.client.signIn();
        ASSERT_EQ(
            player.client.await(player.client.at(player.client.home() + "/pile").SetValue(manyValues(kValues, 0))), 0);
    }
    for (Player& player : others)
        player.client.at(player.client.home()).AddValueListener(&player.heard);

    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    DatabaseConnections connections(deployment);
    int reads = 0;
    int writes = 0;
    int failed = 0;
    int64_t round = 0;
    for (const auto until = std::chrono::steady_clock::now() + kAttackTime; std::chrono::steady_clock::now() < until;) {
        ++round;
        for (Player& player : readers) {
            player.client.runUntil([] { return true; });
            if (player.read && player.read->status() == firebase::kFutureStatusComplete) {
                ++reads;
                failed += player.read->error() != 0 ||
                          player.read->result()->Child("pile").children_count() != static_cast<size_t>(kValues);
                player.read.reset();
            }
            if (!player.read)
                player.read = player.client.at(player.client.home()).GetValue();
        }
        for (Player& player : others) {
            player.client.runUntil([] { return true; });
            if (player.write && player.write->status() == firebase::kFutureStatusComplete) {
                ++writes;
                failed += player.write->error() != 0;
                player.write.reset();
            }
            if (!player.write)
                player.write = player.client.at(player.client.home() + "/pile").SetValue(manyValues(kValues, round));
        }
        std::this_thread::sleep_for(1ms);
    }
    connections.stop();

    std::cout << reads << " reads in parts and " << writes << " large writes answered, " << failed
              << " failed; connections of the database held at most " << connections.most(0) << " and "
              << connections.most(1) << "; first server: " << first.summary() << "; second: " << second.summary()
              << std::endl;
    // Every reader is answered, whole; a busy machine may leave time for no more than the first read of each.
    EXPECT_GE(reads, kReaders);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(failed, 0);
    for (const Player& player : others)
        EXPECT_EQ(player.heard.refusal, "");
    for (size_t server = 0; server < 2; ++server) {
        EXPECT_GT(connections.most(server), 2u) << "server " << server;
        EXPECT_LE(connections.most(server), 2 + protocol::kMaxReadsInParts) << "server " << server;
    }
    first.expectUnhurt();
    second.expectUnhurt();
}

// A few accounts, each holding as many sign-ins as an account keeps, are signed in on many links of both servers at
// once, the second server's links taking the accounts in the reverse order of the first's: each sign-in revokes the
// account's oldest token and the link's earlier one. The servers' jobs of one account take turns by their claims, and
// no store fails. With token jobs claiming nothing, both servers logged deadlocks in every run, and honest saves
// waited through the batches that failed and were tried again job by job: p99 1.0 to 3.6 s.
TEST(HostilePostgres, SignInsOfTheSameAccountsOnBothServersNeverDeadlock)
{
    constexpr int kAccounts = 8;
    constexpr int kNetworks = 16;
    constexpr int kAddressesPerNetwork = 6;
    constexpr int kLinksPerAddress = 2;
    Deployment deployment(Topology::TwoServersOnPostgres);
    std::vector<std::string> secrets;
    for (int account = 0; account < kAccounts; ++account) {
        secrets.push_back(protocol::randomDigits(protocol::kSecretLength));
        Attacker maker(deployment.url(account % 2), "127.30." + std::to_string(1 + account) + ".1");
        const size_t link = maker.open().value();
        for (int time = 0; time < protocol::kMaxTokensPerAccount; ++time)
            ASSERT_EQ(maker.signIn(link, secrets.back()), 0);
    }

    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    SigningIn signingIn(deployment);
    std::atomic<int> signedIn = 0;
    std::vector<std::thread> threads;
    const auto until = std::chrono::steady_clock::now() + kAttackTime;
    for (int network = 0; network < kNetworks; ++network) {
        for (int host = 1; host <= kAddressesPerNetwork; ++host) {
            threads.emplace_back([&, network, host] {
                const size_t server = (network + host) % 2;
                Attacker attacker(deployment.url(server),
                                  "127." + std::to_string(40 + network) + "." + std::to_string(host) + ".1");
                std::vector<size_t> links;
                for (int link = 0; link < kLinksPerAddress; ++link) {
                    if (const auto opened = attacker.open())
                        links.push_back(*opened);
                }
                int turn = network * kAddressesPerNetwork + host;
                // Each link keeps one sign-in on its way, until the address has spent its sign-ins of the minute.
                for (bool isRefused = false; !isRefused && std::chrono::steady_clock::now() < until;) {
                    for (const size_t link : links) {
                        const int account = server == 0 ? turn % kAccounts : kAccounts - 1 - turn % kAccounts;
                        attacker.send(link,
                                      {static_cast<uint64_t>(++turn), protocol::SignInWithDevice{secrets[account]}});
                    }
                    for (size_t& link : links) {
                        const std::optional<protocol::Answer> answer = attacker.answer(link);
                        isRefused = isRefused || (answer && answer->error != 0);
                        signedIn += answer && answer->error == 0;
                        // Its sign-in was ended by another's, and the link closed: a new one takes its place.
                        if (!answer || !attacker.isOpen(link)) {
                            attacker.close(link);
                            if (const auto opened = attacker.open())
                                link = *opened;
                        }
                    }
                }
            });
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::chrono::milliseconds slowestSignIn = signingIn.stop();
    const StoreFailures failures(deployment);

    std::cout << signedIn << " sign-ins of " << kAccounts << " accounts; " << failures.count
              << " store failures; honest sign-in at most " << slowestSignIn.count()
              << " ms; first server: " << first.summary() << "; second: " << second.summary() << std::endl;
    EXPECT_GT(signedIn, 0);
    EXPECT_EQ(failures.count, 0u) << failures.first;
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn);
    first.expectUnhurt();
    second.expectUnhurt();
}

// A crowd of many networks makes the same new accounts on both servers at once, in lanes that go in step on both: at
// each step a lane sends a pair of new accounts from addresses of two networks of its server, in one order on the
// first server and in the other on the second, while writers of other networks keep the batches full. Every attempt
// is told that it made the account, that the e-mail address is taken, or that its address has made its share; each
// account is made once, and no store fails. A batch that makes an account that the other server's batch is making
// waits for that batch to end, and two batches that each made both of a pair in crossing orders would deadlock; but
// the hasher hands the store a server's new accounts some milliseconds apart (no batch held both of a pair in a run
// of 59 pairs), and in 580 pairs over 100 seconds no two batches deadlocked.
TEST(HostilePostgres, SignUpsOfTheSameAccountsOnBothServersNeverDeadlock)
{
    constexpr int kNetworks = 16;
    constexpr int kAddressesPerNetwork = 6;
    // As many new accounts at once on each server as it hashes passwords at once.
    constexpr int kLanes = protocol::kPasswordHasherThreads / 2;
    constexpr int kWriters = 16;
    // Fewer rows than a turn holds, so that each write is made in its batch.
    constexpr int kValues = static_cast<int>(protocol::kMaxRowsInTurn) / 2;
    struct Shape {
        const char* name;
        bool isByEmail;
    };
    const Shape shapes[] = {{"sign-ups by e-mail", true}, {"first sign-ins of devices", false}};
    auto cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        std::vector<std::unique_ptr<Attacker>> crowd[2];
        for (int network = 0; network < kNetworks; ++network) {
            for (int host = 1; host <= kAddressesPerNetwork; ++host)
                crowd[(network + host) % 2].push_back(std::make_unique<Attacker>(
                    deployment.url((network + host) % 2),
                    "127." + std::to_string(40 + network) + "." + std::to_string(host) + ".1"));
        }
        constexpr int kMostSteps = 2'000;
        std::vector<std::string> secrets;
        for (int account = 0; !shape.isByEmail && account < 2 * kLanes * kMostSteps; ++account)
            secrets.push_back(protocol::randomDigits(protocol::kSecretLength));
        const auto requestFor = [&](uint64_t id, int account) -> protocol::Request {
            if (shape.isByEmail)
                return {id, protocol::SignUp{"crowd" + std::to_string(account) + "@example.com", "a password of ours"}};
            return {id, protocol::SignInWithDevice{secrets[static_cast<size_t>(account)]}};
        };

        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        SigningIn signingIn(deployment);
        std::vector<std::atomic<int>> made(2 * kLanes * kMostSteps);
        std::atomic<int> taken = 0;
        std::atomic<int> refused = 0;
        std::atomic<int> others = 0;
        std::atomic<int> writes = 0;
        std::mutex firstOtherMutex;
        std::string firstOther;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        std::vector<std::thread> threads;
        for (int writer = 0; writer < kWriters; ++writer) {
            threads.emplace_back([&, writer] {
                TestClient client(std::make_shared<LocalSocketTransport>(
                    deployment.url(writer % 2), "127.17." + std::to_string(1 + writer) + ".1"));
                client.signIn();
                for (int64_t round = 0; std::chrono::steady_clock::now() < until; ++round)
                    writes +=
                        client.await(client.at(client.home() + "/pile").SetValue(manyValues(kValues, round))) == 0;
            });
        }
        // Both servers' threads of a lane begin each step together; a lane ends once either is refused.
        struct Lane {
            std::barrier<> step{2};
            std::atomic<bool> isOver = false;
        };
        std::vector<Lane> lanes(kLanes);
        for (int lane = 0; lane < kLanes; ++lane) {
            for (size_t server = 0; server < 2; ++server) {
                threads.emplace_back([&, lane, server] {
                    uint64_t id = 0;
                    for (int step = 0; step < kMostSteps; ++step) {
                        lanes[lane].step.arrive_and_wait();
                        if (lanes[lane].isOver || std::chrono::steady_clock::now() >= until)
                            break;
                        const int pair = step * kLanes + lane;
                        int accounts[2] = {2 * pair, 2 * pair + 1};
                        if (server == 1)
                            std::swap(accounts[0], accounts[1]);
                        const size_t half = crowd[server].size() / 2;
                        const size_t turn = static_cast<size_t>(pair) % half;
                        Attacker* const senders[2] = {crowd[server][turn].get(), crowd[server][half + turn].get()};
                        size_t links[2] = {};
                        for (size_t place = 0; place < 2 && !lanes[lane].isOver; ++place) {
                            const std::optional<size_t> opened = senders[place]->open();
                            lanes[lane].isOver = !opened;
                            links[place] = opened.value_or(0);
                        }
                        if (lanes[lane].isOver)
                            continue;
                        for (size_t place = 0; place < 2; ++place)
                            senders[place]->send(links[place], requestFor(++id, accounts[place]));
                        for (size_t place = 0; place < 2; ++place) {
                            const std::optional<protocol::Answer> answer = senders[place]->answer(links[place]);
                            senders[place]->close(links[place]);
                            if (answer && answer->error == 0)
                                ++made[static_cast<size_t>(accounts[place])];
                            else if (answer && answer->error == firebase::auth::kAuthErrorEmailAlreadyInUse)
                                ++taken;
                            else if (answer && answer->error == firebase::auth::kAuthErrorTooManyRequests) {
                                ++refused;
                                lanes[lane].isOver = true;
                            } else {
                                ++others;
                                const std::lock_guard lock(firstOtherMutex);
                                if (firstOther.empty())
                                    firstOther = answer ? answer->message : "no answer";
                            }
                        }
                    }
                    lanes[lane].step.arrive_and_drop();
                });
            }
        }
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        const StoreFailures failures(deployment);
        int accounts = 0;
        int madeTwice = 0;
        for (const std::atomic<int>& times : made) {
            accounts += times > 0;
            madeTwice += times > 1;
        }

        std::cout << shape.name << ": " << accounts << " accounts made, " << taken << " attempts told taken, "
                  << refused << " refused, " << others << " failed otherwise, " << writes << " writes beside; "
                  << failures.count << " store failures; honest sign-in at most " << slowestSignIn.count()
                  << " ms; first server: " << first.summary() << "; second: " << second.summary() << std::endl;
        EXPECT_GT(accounts, 0);
        EXPECT_EQ(others, 0) << firstOther;
        EXPECT_EQ(failures.count, 0u) << failures.first;
        // A device's second first sign-in signs in to the account that the other made.
        if (shape.isByEmail) {
            EXPECT_GT(taken, 0);
            EXPECT_EQ(madeTwice, 0);
        }
        EXPECT_LE(slowestSignIn, HonestBounds{}.signIn);
        first.expectUnhurt();
        second.expectUnhurt();
    }
}

} // namespace
