// What one server process holds for links that have not yet become links of the game: connections from many networks
// that begin the request that would open a WebSocket and never end it, while an honest player saves beside them. What
// each costs the server stays within what the server gives each of its links.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/net/Server.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

namespace asio = boost::asio;

constexpr double kServerMb = 512;
constexpr int kNetworks = 40;
constexpr int kAddressesPerNetwork = 8;

milliseconds signInTime(Deployment& deployment)
{
    const auto start = steady_clock::now();
    TestClient(deployment.transport()).signIn();
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

struct Shape {
    const char* name;
    int links;
    // Of the request that asks for a WebSocket, sent at once; it never ends.
    std::string request;
};

std::string unendedUpgrade(size_t bytes)
{
    std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nX-Pad: ";
    request.resize(bytes, 'x');
    return request;
}

} // namespace

// Each shape opens as many links as the server takes by default, from 40 networks, each of which sends the start of
// the request that asks for a WebSocket and waits; they are closed at the handshake's deadline, or at once where the
// request is longer than it may be. The server's memory
// over what it held idle stays within what its links may cost of their own, and the honest player keeps its pace.
TEST(HostileProcess, UnendedUpgradeRequestsCostNoMoreThanTheirLinksMay)
{
    const Shape shapes[] = {
        {"the start of a request line", kDefaultMaxLinks, "GET / HT"},
        {"headers just within what the request may be", kDefaultMaxLinks, unendedUpgrade(kMaxUpgradeRequestBytes - 1)},
        {"headers of 8 KB", kDefaultMaxLinks, unendedUpgrade(8'000)},
    };
    service::Server::raiseFileLimit();
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        Deployment deployment(Topology::SocketOnSqlite);
        Bystanders bystanders(deployment);
        const double idleMb = static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
        const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
        const asio::ip::tcp::endpoint to(asio::ip::make_address(server.host),
                                         static_cast<uint16_t>(std::stoi(server.port)));
        asio::io_context context;
        std::vector<asio::ip::tcp::socket> sockets;
        sockets.reserve(static_cast<size_t>(shape.links));
        int opened = 0;
        const auto start = steady_clock::now();
        for (int i = 0; i < shape.links && steady_clock::now() < start + kHandshakeTimeout - 2s; ++i) {
            const int network = i % kNetworks;
            const int address = i / kNetworks % kAddressesPerNetwork + 1;
            asio::ip::tcp::socket& socket = sockets.emplace_back(context);
            boost::system::error_code error;
            socket.open(asio::ip::tcp::v4(), error);
            socket.bind({asio::ip::make_address("127." + std::to_string(80 + shapeIndex) + '.' +
                                                std::to_string(network) + '.' + std::to_string(address)),
                         0},
                        error);
            socket.connect(to, error);
            if (!error)
                asio::write(socket, asio::buffer(shape.request), error);
            opened += error ? 0 : 1;
        }
        const double openSeconds = duration<double>(steady_clock::now() - start).count();
        std::this_thread::sleep_for(1s);
        const milliseconds signIn = signInTime(deployment);
        const double heldMb = bystanders.memory().lastMb();
        std::printf("%s: %d links opened in %.1f s; server at %.0f MB idle, %.0f MB holding them, at most %.0f MB; "
                    "a newcomer signed in within %lld ms\n",
                    shape.name, opened, openSeconds, idleMb, heldMb, bystanders.memory().peakMb(),
                    static_cast<long long>(signIn.count()));
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        if (!kIsSanitized)
            EXPECT_LE(bystanders.memory().peakMb() - idleMb,
                      static_cast<double>(kDefaultMaxLinks) * static_cast<double>(kLinkOwnBytes) / (1 << 20));
        bystanders.expectUnhurt(250ms, 2s, kServerMb);
        if (shape.request.size() > kMaxUpgradeRequestBytes)
            EXPECT_THAT(deployment.server().log(), testing::HasSubstr("(kMaxUpgradeRequestBytes)"));
    }
}

// Every address of 40 networks signs in as fast as the server answers: making new device accounts, each on a link of
// its own, as many as the addresses and networks may make, each a write of the store's; or on a few links each,
// again and again with tokens that nobody holds, each a read of the store's.
TEST(HostileProcess, SignInsOfFortyNetworksLeaveOthersTheirPace)
{
    enum class Kind { DeviceSignUps, UnknownTokens };
    struct SignInShape {
        const char* name;
        Kind kind;
        int linksPerAddress;
        seconds time;
    };
    const SignInShape shapes[] = {
        {"new device accounts", Kind::DeviceSignUps, 1, 15s},
        {"tokens that nobody holds", Kind::UnknownTokens, 4, 6s},
    };
    service::Server::raiseFileLimit();
    int shapeIndex = 0;
    for (const SignInShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        // Every address keeps the links that it signed in on open: the server takes as many as they are, for its pace
        // at signing in is what this measures, not its cap of links.
        Deployment deployment(Topology::SocketOnSqlite, {"--max-links", "10000", "--link-own-memory", "160"});
        Bystanders bystanders(deployment);
        std::atomic<int> accepted = 0;
        std::atomic<int> refused = 0;
        std::atomic<int> slowestMs = 0;
        const auto start = steady_clock::now();
        std::vector<std::thread> networks;
        for (int network = 0; network < kNetworks; ++network) {
            networks.emplace_back([&, network] {
                std::vector<std::unique_ptr<Attacker>> addresses;
                std::vector<size_t> links;
                for (int address = 1; address <= kAddressesPerNetwork; ++address) {
                    addresses.push_back(std::make_unique<Attacker>(
                        deployment.url(), "127." + std::to_string(90 + shapeIndex) + '.' + std::to_string(network) +
                                              '.' + std::to_string(address)));
                }
                const auto timed = [&](const std::function<int()>& signIn) {
                    const auto asked = steady_clock::now();
                    const int error = signIn();
                    const auto ms = static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - asked).count());
                    slowestMs = std::max(slowestMs.load(), ms);
                    (error == 0 ? accepted : refused)++;
                };
                if (shape.kind == Kind::DeviceSignUps) {
                    for (int round = 0;
                         round < kDefaultDeviceSignInsPerAddress + 5 && steady_clock::now() < start + shape.time;
                         ++round) {
                        for (auto& attacker : addresses) {
                            const std::optional<size_t> link = attacker->open();
                            if (link)
                                timed([&] { return attacker->signIn(*link, randomDigits(kSecretLength)); });
                        }
                    }
                    return;
                }
                std::vector<std::pair<Attacker*, size_t>> open;
                for (auto& attacker : addresses) {
                    for (int link = 0; link < shape.linksPerAddress; ++link) {
                        if (const std::optional<size_t> opened = attacker->open())
                            open.emplace_back(attacker.get(), *opened);
                    }
                }
                for (uint64_t id = 1; steady_clock::now() < start + shape.time; ++id) {
                    for (const auto& [attacker, link] : open) {
                        if (attacker->isOpen(link))
                            attacker->send(link, {id, Resume{randomDigits(kSecretLength)}});
                    }
                    for (const auto& [attacker, link] : open) {
                        if (attacker->isOpen(link))
                            timed([&] { return attacker->answer(link).value_or(Answer{.error = -1}).error; });
                    }
                }
            });
        }
        SigningIn newcomers(deployment);
        for (std::thread& thread : networks)
            thread.join();
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %d sign-ins let in and %d refused in %.1f s, the slowest answer %d ms; newcomers signed in "
                    "within %lld ms\n",
                    shape.name, accepted.load(), refused.load(), duration<double>(steady_clock::now() - start).count(),
                    slowestMs.load(), static_cast<long long>(signIn.count()));
        if (shape.kind == Kind::DeviceSignUps)
            EXPECT_EQ(accepted.load(), kNetworks * kAddressesPerNetwork * kDefaultDeviceSignInsPerAddress);
        else
            EXPECT_EQ(accepted.load(), 0);
        EXPECT_GT(refused.load(), 0);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(250ms, 2s, kServerMb);
    }
}
