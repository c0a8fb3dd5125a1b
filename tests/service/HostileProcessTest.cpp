// What one server process holds for links that have not yet become links of the game: connections from many networks
// that begin the request that would open a WebSocket and never end it, while an honest player saves beside them. What
// each costs the server stays within what the server gives each of its links.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "service/net/Server.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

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
