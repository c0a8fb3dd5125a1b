// Addresses of 40 networks open links to the server and end them again as fast as they can: at once, having sent
// nothing; after a WebSocket upgrade; or ending what they send and holding the link. An honest player saves beside
// them, newcomers sign in, and another newcomer's connections are timed: one whose first packet the server had no room
// to queue is sent again only a second later.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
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
        bystanders.expectUnhurt(HonestBounds{.saveP99 = 250ms * kSanitizedTimeFactor,
                                             .saveMax = 2s * kSanitizedTimeFactor,
                                             .serverPeakMb = kIsSanitized ? 1536 : 512});
    }
}

} // namespace
