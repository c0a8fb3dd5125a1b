// Addresses of 40 networks open links to the server and end them again as fast as they can: at once, having sent
// nothing; after a WebSocket upgrade; or ending what they send and holding the link. An honest player saves beside
// them, newcomers sign in, and another newcomer's connections are timed: one whose first packet the server had no room
// to queue is sent again only a second later. At the server's file limit, they hold more links than it takes, and open
// a new one as each is told to go, while newcomers sign in and players read large records in parts. And addresses of 40
// networks sign in as new devices as fast as they can, hanging up each link before its answer.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr int kNetworks = 40;
constexpr int kAddressesPerNetwork = 8;
constexpr int kAttackThreads = 2;
// Well past what the server took in a second when a link that ended unheard cost it as much as any other.
constexpr double kLinksPerSecond = 20'000;
constexpr size_t kConnectingPerThread = 512;
constexpr size_t kHeldPerThread = 64;
constexpr auto kShapeTime = 4s;

// Connects from `local` to the server's port on loopback, and answers the socket, or -1. One that does not wait
// answers the socket as its connection is under way.
int connectFrom(const std::string& local, uint16_t port, bool waits = true)
{
    const int fd = socket(AF_INET, SOCK_STREAM | (waits ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, local.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && (waits || errno != EINPROGRESS))) {
        close(fd);
        return -1;
    }
    return fd;
}

enum class Ending { AtOnce, AfterUpgrade, HeldAfterEnding };

struct Shape {
    const char* name;
    Ending ending;
};

// Sends a whole request for a WebSocket and reads the answer's head.
void upgrade(int fd)
{
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Protocol: " +
                                std::string(protocol::kSubprotocol) + "\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return;
    std::string answer;
    char buffer[1024];
    while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < 16 * 1024) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        answer.append(buffer, static_cast<size_t>(got));
    }
}

struct Churned {
    size_t links = 0;
    milliseconds slowestConnect{0};
};

// Opens and ends links of the shape from every address for `time`, at most so many a second, while a newcomer of
// another network connects every 20 ms and times it.
Churned churn(uint16_t port, const Shape& shape, steady_clock::duration time)
{
    const auto until = steady_clock::now() + time;
    std::atomic<size_t> links = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kAttackThreads; ++thread) {
        threads.emplace_back([&, thread] {
            std::vector<std::string> addresses;
            for (int i = thread; i < kNetworks * kAddressesPerNetwork; i += kAttackThreads)
                addresses.push_back("127.95." + std::to_string(i / kAddressesPerNetwork) + '.' +
                                    std::to_string(1 + i % kAddressesPerNetwork));
            // Connections under way, so that one whose first packet the server dropped does not hold up the rest.
            std::vector<pollfd> connecting;
            // Links that ended what they send and are held, the oldest closed as more come.
            std::deque<int> held;
            const auto start = steady_clock::now();
            for (size_t turn = 0; steady_clock::now() < until;) {
                const double due =
                    kLinksPerSecond / kAttackThreads * duration<double>(steady_clock::now() - start).count();
                while (connecting.size() < kConnectingPerThread && static_cast<double>(turn) < due) {
                    if (const int fd = connectFrom(addresses[turn++ % addresses.size()], port, false); fd >= 0)
                        connecting.push_back({fd, POLLOUT, 0});
                }
                poll(connecting.data(), connecting.size(), 10);
                std::erase_if(connecting, [&](const pollfd& link) {
                    if (link.revents == 0)
                        return false;
                    ++links;
                    if (shape.ending == Ending::AfterUpgrade) {
                        fcntl(link.fd, F_SETFL, fcntl(link.fd, F_GETFL) & ~O_NONBLOCK);
                        upgrade(link.fd);
                    }
                    if (shape.ending != Ending::HeldAfterEnding) {
                        close(link.fd);
                        return true;
                    }
                    shutdown(link.fd, SHUT_WR);
                    held.push_back(link.fd);
                    if (held.size() > kHeldPerThread) {
                        close(held.front());
                        held.pop_front();
                    }
                    return true;
                });
            }
            for (const pollfd& link : connecting)
                close(link.fd);
            for (const int fd : held)
                close(fd);
        });
    }
    milliseconds slowest{0};
    while (steady_clock::now() < until) {
        const auto start = steady_clock::now();
        if (const int fd = connectFrom("127.96.0.1", port); fd >= 0)
            close(fd);
        slowest = std::max(slowest, duration_cast<milliseconds>(steady_clock::now() - start));
        std::this_thread::sleep_for(20ms);
    }
    for (std::thread& thread : threads)
        thread.join();
    return {links.load(), slowest};
}

TEST(HostileChurn, LinksThatOpenAndEndAtOnceLeaveNewcomersTheirPace)
{
    const Shape shapes[] = {
        {"ended at once, nothing sent", Ending::AtOnce},
        {"ended after a WebSocket upgrade", Ending::AfterUpgrade},
        {"sending ended at once, link held", Ending::HeldAfterEnding},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite);
        const auto port = static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(deployment.url()).port));
        Bystanders bystanders(deployment);
        SigningIn newcomers(deployment);
        const Churned churned = churn(port, shape, kShapeTime);
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %zu links; slowest connection of a newcomer %lld ms, sign-in %lld ms; %s\n", shape.name,
                    churned.links, static_cast<long long>(churned.slowestConnect.count()),
                    static_cast<long long>(signIn.count()), bystanders.summary().c_str());
        std::fflush(stdout);
        // A connection that the server had no room for is sent again after a second.
        EXPECT_LT(churned.slowestConnect, 1s * kSanitizedTimeFactor);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt();
    }
}

// The server at its file limit, and links of 40 networks of 8 addresses, more than it takes: each sends the first line
// of a WebSocket request and waits, and each that the server ends or refuses is opened anew at once. Every newcomer
// past the server's links has one of the fullest network told to go, so that links that are closing come as fast as the
// server takes links in. Newcomers of other networks sign in beside them, and, where `reads`, players read records too
// large for one turn of the store, each read in parts on a snapshot of its own.
constexpr size_t kFiles = 1'000;
constexpr int kLinksWantedPerAddress = 4;
constexpr auto kChurnTime = 8s;

struct AtTheCap {
    const char* name;
    Topology topology;
    bool reads;
};

// Holds `kLinksWantedPerAddress` links of each of the thread's addresses open while the crowd is on, each having sent a
// request line, and answers how many links were opened.
size_t holdAtTheCap(uint16_t port, const UntilDeadline& crowd, int thread)
{
    const std::string requestLine = "GET / HTTP/1.1\r\n";
    std::vector<std::string> addresses;
    for (int i = thread; i < kNetworks * kAddressesPerNetwork; i += kAttackThreads)
        addresses.push_back("127.95." + std::to_string(i / kAddressesPerNetwork) + '.' +
                            std::to_string(1 + i % kAddressesPerNetwork));
    struct Link {
        int fd;
        size_t address;
        bool isConnected;
    };
    std::vector<Link> links;
    std::vector<pollfd> polled;
    size_t opened = 0;
    const auto open = [&](size_t address) {
        if (const int fd = connectFrom(addresses[address], port, false); fd >= 0) {
            links.push_back({fd, address, false});
            ++opened;
        }
    };
    for (int round = 0; round < kLinksWantedPerAddress; ++round)
        for (size_t address = 0; address < addresses.size(); ++address)
            open(address);
    while (crowd.isOn()) {
        polled.clear();
        for (const Link& link : links)
            polled.push_back({link.fd, static_cast<short>(link.isConnected ? POLLIN : POLLOUT), 0});
        poll(polled.data(), polled.size(), 10);
        std::vector<size_t> reopen;
        std::vector<Link> kept;
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            const short events = polled[i].revents;
            if (events == 0) {
                kept.push_back(link);
                continue;
            }
            if (!link.isConnected && !(events & (POLLERR | POLLHUP))) {
                link.isConnected = send(link.fd, requestLine.data(), requestLine.size(), MSG_NOSIGNAL) ==
                                   static_cast<ssize_t>(requestLine.size());
                if (link.isConnected) {
                    kept.push_back(link);
                    continue;
                }
            }
            // Ended or refused by the server, or never connected: another takes its place.
            close(link.fd);
            reopen.push_back(link.address);
        }
        links = std::move(kept);
        for (const size_t address : reopen)
            open(address);
    }
    for (const Link& link : links)
        close(link.fd);
    return opened;
}

// Newcomers of networks of their own, in turns, each signing in on a new link and leaving again: the first time, to an
// account that the sign-in makes.
struct Newcomers {
    size_t signIns = 0;
    size_t refused = 0;
    milliseconds slowest{0};
};

Newcomers signInNewcomers(Deployment& deployment, const UntilDeadline& crowd)
{
    // Each within the device sign-ins that its address may make a minute.
    constexpr int kNewcomers = 32;
    std::vector<std::unique_ptr<Attacker>> newcomers;
    std::vector<std::string> secrets;
    for (int i = 0; i < kNewcomers; ++i) {
        newcomers.push_back(std::make_unique<Attacker>(deployment.url(), "127.97." + std::to_string(i) + ".1"));
        secrets.push_back(protocol::randomDigits(protocol::kSecretLength));
    }
    Newcomers figures;
    for (size_t turn = 0; crowd.isOn(); ++turn) {
        Attacker& newcomer = *newcomers[turn % newcomers.size()];
        const auto start = steady_clock::now();
        const std::optional<size_t> link = newcomer.open();
        const bool isIn = link && newcomer.signIn(*link, secrets[turn % secrets.size()]) == 0;
        figures.slowest = std::max(figures.slowest, duration_cast<milliseconds>(steady_clock::now() - start));
        ++figures.signIns;
        figures.refused += isIn ? 0 : 1;
        if (link)
            newcomer.close(*link);
        std::this_thread::sleep_for(25ms);
    }
    return figures;
}

// Players whose records are read in parts, each reading its own again as soon as it is answered.
class Readers {
public:
    static constexpr int kReaders = 4;
    static constexpr int kValues = 9'000;
    static constexpr int kValuesPerWrite = 450;

    explicit Readers(Deployment& deployment)
    {
        const std::string padding(300, 'p');
        for (int i = 0; i < kReaders; ++i) {
            Player& player = _players.emplace_back();
            player.attacker = std::make_unique<Attacker>(deployment.url(), "127.98." + std::to_string(i) + ".1");
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            player.home = "/users/" + protocol::deviceUserId(secret);
            player.link = player.attacker->open().value();
            EXPECT_EQ(player.attacker->signIn(player.link, secret), 0);
            for (int value = 0; value < kValues; value += kValuesPerWrite) {
                firebase::Variant values;
                for (int pad = value; pad < value + kValuesPerWrite; ++pad)
                    values.mutable_map()["v" + std::to_string(pad)] = padding;
                player.attacker->send(player.link, {static_cast<uint64_t>(value + 1),
                                                    protocol::Update{{"fill", value + 1}, player.home, values}});
            }
            for (int value = 0; value < kValues; value += kValuesPerWrite) {
                const std::optional<protocol::Answer> answer = player.attacker->answer(player.link);
                EXPECT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
            }
        }
    }

    // Each player reads until the crowd's time is over.
    void read(UntilDeadline& crowd)
    {
        for (Player& player : _players)
            crowd.start([&] {
                for (uint64_t id = 100'000; crowd.isOn(); ++id) {
                    player.attacker->send(player.link, {id, protocol::Read{.path = player.home, .orderedBy = {}}});
                    const std::optional<protocol::Answer> answer = player.attacker->answer(player.link);
                    const std::lock_guard lock(_mutex);
                    ++_reads;
                    if (!answer || answer->error != 0) {
                        ++_failed;
                        if (_firstFailure.empty())
                            _firstFailure = answer ? answer->message : "no answer, or the link closed";
                        break;
                    }
                }
            });
    }

    size_t reads() const { return _reads; }
    size_t failed() const { return _failed; }
    const std::string& firstFailure() const { return _firstFailure; }

private:
    struct Player {
        std::unique_ptr<Attacker> attacker;
        size_t link = 0;
        std::string home;
    };
    std::vector<Player> _players;
    std::mutex _mutex;
    size_t _reads = 0;
    size_t _failed = 0;
    std::string _firstFailure;
};

class HostileChurnAtTheCap : public testing::TestWithParam<Topology> {};

TEST_P(HostileChurnAtTheCap, LinksToldToGoLeaveRoomForNewcomersAndTheStore)
{
    const AtTheCap shapes[] = {
        {"newcomers beside the churn", GetParam(), false},
        {"reads in parts beside the churn", GetParam(), true},
    };
    for (const AtTheCap& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(shape.topology, withoutWrittenBytesBound(),
                              {"prlimit", "--nofile=" + std::to_string(kFiles) + ':' + std::to_string(kFiles), "--"});
        const auto port = static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(deployment.url()).port));
        std::optional<Readers> readers;
        if (shape.reads)
            readers.emplace(deployment);
        Bystanders bystanders(deployment);
        std::atomic<size_t> opened = 0;
        std::atomic<size_t> mostFiles = 0;
        Newcomers newcomers;
        {
            UntilDeadline crowd(kChurnTime);
            for (int thread = 0; thread < kAttackThreads; ++thread)
                crowd.start([&, thread] { opened += holdAtTheCap(port, crowd, thread); });
            crowd.start([&] {
                while (crowd.isOn()) {
                    mostFiles = std::max(mostFiles.load(), filesOpenBy(deployment.server().pid()));
                    std::this_thread::sleep_for(20ms);
                }
            });
            // The links fill the server before the newcomers and the reads begin.
            std::this_thread::sleep_for(1s);
            if (readers)
                readers->read(crowd);
            newcomers = signInNewcomers(deployment, crowd);
            crowd.join();
        }
        const std::string log = deployment.server().log();
        const auto counted = [&](const std::string& text) {
            size_t count = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++count;
            return count;
        };
        std::printf("%s: %zu links opened; links told to go %zu, refused as still closing %zu, as still closing for "
                    "their network %zu (as logged); the "
                    "server's files at most %zu; %zu newcomers, %zu refused, slowest %lld ms; %zu reads, %zu failed "
                    "(%s); %s\n",
                    shape.name, opened.load(), counted("this one's network holds the most"),
                    counted("those told to give way are still closing"),
                    counted("those told to give way to this one's network are still closing"), mostFiles.load(),
                    newcomers.signIns, newcomers.refused, static_cast<long long>(newcomers.slowest.count()),
                    readers ? readers->reads() : 0, readers ? readers->failed() : 0,
                    readers ? readers->firstFailure().c_str() : "", bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_THAT(log, testing::HasSubstr("this one's network holds the most"));
        // Forty networks fill no more than their places of the closing room's last half: it is never all taken, and
        // nobody is refused for that. Without the last half kept, the churn takes it all from time to time, and a
        // newcomer that comes just then is refused.
        EXPECT_EQ(counted("those told to give way are still closing"), 0u);
        EXPECT_THAT(log, testing::Not(testing::HasSubstr("cannot accept a connection")));
        EXPECT_LT(mostFiles.load(), kFiles);
        EXPECT_EQ(newcomers.refused, 0u);
        EXPECT_LE(newcomers.slowest, 2s * kSanitizedTimeFactor);
        if (readers) {
            EXPECT_GT(readers->reads(), 0u);
            EXPECT_EQ(readers->failed(), 0u) << readers->firstFailure();
            EXPECT_THAT(log, testing::Not(testing::HasSubstr("out of reach")));
        }
        bystanders.expectUnhurt();
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileChurnAtTheCap,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

// The 320 addresses of 40 networks each sign in as a new device, on a link of its own, as fast as they can, and hang up
// each link as soon as its sign-in is sent, before the answer: each link's opening and closing is work of its network
// thread beside the messages of its links. An honest player saves on each server meanwhile, and a newcomer signs in
// every second; a message of theirs waits for a run of turns at most, not for all that work between any two turns.
// A sanitized build takes several times as long over each link, the crowd's threads as well as the server's, and on a
// machine busy with other work they took the processors from the honest player too: there the crowd is half as many
// threads, each with half as many links on their way (at a load of 12 to 21 under AddressSanitizer, the honest saves'
// p99 came to 412 to 783 ms with the whole crowd, 5 runs of 6 past the bound, and to 248 to 556 ms with half of it).
// Under AddressSanitizer each link's buffers are poisoned and quarantined as they come and go, and the honest saves
// beside the half crowd still came to 490 to 556 ms at the slowest 1 in 100 through two servers at a load of 23 to
// 28: there they are held to what ThreadSanitizer's are.
constexpr int kNewDeviceThreads = kIsSanitized ? 2 : 4;
constexpr size_t kNewDevicesInFlightPerThread = kIsSanitized ? 256 : 512;
constexpr int kNewDevicesAddressSanitizedFactor = kIsAddressSanitized ? 2 : 1;
constexpr HonestBounds kNewDevicesBounds{.saveP99 = HonestBounds{}.saveP99 * kNewDevicesAddressSanitizedFactor,
                                         .saveMax = HonestBounds{}.saveMax * kNewDevicesAddressSanitizedFactor};
constexpr auto kNewDevicesTime = 6s;

// Signs in new devices from the thread's share of the addresses on the server's port until the crowd's time is over,
// many links at once, each sending its sign-in once its WebSocket is open and hanging up at once. Answers how many
// sign-ins were sent.
size_t signInNewDevicesAndHangUp(uint16_t port, const UntilDeadline& crowd, int thread)
{
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Protocol: " +
                                std::string(protocol::kSubprotocol) + "\r\n\r\n";
    std::vector<std::string> addresses;
    for (int i = thread; i < kNetworks * kAddressesPerNetwork; i += kNewDeviceThreads)
        addresses.push_back("127.94." + std::to_string(i / kAddressesPerNetwork) + '.' +
                            std::to_string(1 + i % kAddressesPerNetwork));
    struct Link {
        int fd;
        bool isConnected = false;
        std::string answer;
    };
    std::vector<Link> links;
    std::vector<pollfd> polled;
    size_t sent = 0;
    for (size_t turn = 0; crowd.isOn();) {
        while (links.size() < kNewDevicesInFlightPerThread && crowd.isOn())
            if (const int fd = connectFrom(addresses[turn++ % addresses.size()], port, false); fd >= 0)
                links.push_back({fd, false, {}});
        polled.clear();
        for (const Link& link : links)
            polled.push_back({link.fd, static_cast<short>(link.isConnected ? POLLIN : POLLOUT), 0});
        poll(polled.data(), polled.size(), 10);
        std::vector<Link> kept;
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            const short events = polled[i].revents;
            bool isDone = (events & (POLLERR | POLLHUP)) != 0;
            if (events != 0 && !isDone && !link.isConnected) {
                link.isConnected =
                    send(link.fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
                isDone = !link.isConnected;
            } else if (events != 0 && !isDone) {
                char buffer[1024];
                const ssize_t got = recv(link.fd, buffer, sizeof buffer, 0);
                if (got > 0)
                    link.answer.append(buffer, static_cast<size_t>(got));
                isDone = got <= 0;
                // The WebSocket is open: the sign-in, in a frame masked with a key of zeros, and the link hung up.
                if (!isDone && link.answer.find("\r\n\r\n") != std::string::npos) {
                    const std::string signIn = protocol::encode(
                        {1, protocol::SignInWithDevice{protocol::randomDigits(protocol::kSecretLength)}});
                    const std::string frame = frameHead(signIn.size()) + signIn;
                    sent +=
                        send(link.fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())
                            ? 1
                            : 0;
                    isDone = true;
                }
            }
            if (isDone)
                close(link.fd);
            else
                kept.push_back(std::move(link));
        }
        links = std::move(kept);
    }
    for (const Link& link : links)
        close(link.fd);
    return sent;
}

class HostileChurnOfNewDevices : public testing::TestWithParam<Topology> {};

TEST_P(HostileChurnOfNewDevices, NewDevicesThatHangUpBeforeTheirAnswersLeaveOthersTheirPace)
{
    const bool isTwoServers = GetParam() == Topology::TwoServersOnPostgres;
    const size_t servers = isTwoServers ? 2 : 1;
    Deployment deployment(GetParam());
    std::optional<Bystanders> bystanders;
    std::optional<SigningIn> newcomers;
    std::optional<BothServersBystanders> both;
    if (isTwoServers) {
        both.emplace(deployment);
    } else {
        bystanders.emplace(deployment);
        newcomers.emplace(deployment);
    }
    std::atomic<size_t> sent = 0;
    {
        UntilDeadline crowd(kNewDevicesTime);
        for (int thread = 0; thread < kNewDeviceThreads; ++thread)
            crowd.start([&, thread] {
                const std::string& url = deployment.url(static_cast<size_t>(thread) % servers);
                sent += signInNewDevicesAndHangUp(
                    static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(url).port)), crowd, thread);
            });
        crowd.join();
    }
    const milliseconds signIn = isTwoServers ? both->signingIn.stop() : newcomers->stop();
    std::printf("%s: %zu sign-ins of new devices hung up on; slowest newcomer's sign-in %lld ms; %s\n",
                nameOf(GetParam()).c_str(), sent.load(), static_cast<long long>(signIn.count()),
                isTwoServers ? both->summary().c_str() : bystanders->summary().c_str());
    std::fflush(stdout);
    EXPECT_GT(sent.load(), 0u);
    EXPECT_LE(signIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    if (isTwoServers) {
        both->first.expectUnhurt(kNewDevicesBounds);
        both->second.expectUnhurt(kNewDevicesBounds);
    } else {
        bystanders->expectUnhurt(kNewDevicesBounds);
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileChurnOfNewDevices,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace
