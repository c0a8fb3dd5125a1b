// Links of thousands of networks come and go, each network within its own share of the log, while an honest player
// saves beside them and has its writes refused: the log takes no more than its whole from all of them together.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

// The `n`th network's one address, from 127.100.0.1 on, apart from every other test's.
std::string addressOfNetwork(int n)
{
    return "127." + std::to_string(100 + n / 256) + '.' + std::to_string(n % 256) + ".1";
}

// Opens a link from `from` and hangs up at once, as a client that goes away does; the server says so in its log.
void comeAndGo(const std::string& from, const sockaddr_in& server)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
        connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    close(socket);
}

// The lines of the log from `from` on that name an address of the attacking networks.
size_t attackLines(const std::string& log, size_t from)
{
    size_t lines = 0;
    for (size_t at = log.find('\n', from); at != std::string::npos; at = log.find('\n', at + 1)) {
        const size_t end = log.find('\n', at + 1);
        lines += log.find("127.1", at) < end;
    }
    return lines;
}

} // namespace

// Each network opens a link once every 4 seconds, a line of the log each time, far within its own share, and so many
// networks do that together they would add four times the whole to the log: from the start, what the log takes from
// all of them together is the whole's burst, as much again below nothing, and its lines a second, while an honest
// player saves, a newcomer signs in, and an honest player's refused writes are told. (The shapes of more or fewer
// networks, each logging more or less often, are those of the throttle's own test.)
TEST(HostileLogShares, ManyNetworksThatEachLogLittleTakeNoMoreThanTheWhole)
{
    constexpr int kNetworks = 16'000;
    constexpr auto kEvery = 4s;
    constexpr auto kFlood = 4s;

    Deployment deployment(Topology::SocketOnSqlite);
    const cloud::ServerAddress address = cloud::ServerAddress::parse(deployment.url());
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(std::stoi(address.port)));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    // Beside the saver, an honest player whose writes the server refuses, a line a second for its account.
    const std::string secret = randomDigits(kSecretLength);
    Attacker refused(deployment.url(), "127.0.0.1");
    const size_t link = refused.open().value();
    ASSERT_EQ(refused.signIn(link, secret), 0);
    const std::string refusedLine = "refused a write of " + deviceUserId(secret);
    const size_t logBefore = deployment.server().log().size();

    std::atomic<bool> isStopping = false;
    std::atomic<size_t> links = 0;
    std::vector<std::thread> floods;
    constexpr int kThreads = 2;
    const auto start = steady_clock::now();
    for (int thread = 0; thread < kThreads; ++thread)
        floods.emplace_back([&, thread] {
            for (int round = 0; !isStopping; ++round) {
                for (int network = thread; network < kNetworks && !isStopping; network += kThreads) {
                    // Each network at its own moment of the round.
                    std::this_thread::sleep_until(start + kEvery * round + kEvery * network / kNetworks);
                    comeAndGo(addressOfNetwork(network), server);
                    ++links;
                }
            }
        });
    for (uint64_t serial = 1; steady_clock::now() < start + kFlood; ++serial) {
        refused.send(
            link,
            {serial, Update{{"honest", static_cast<int64_t>(serial)}, "/server", firebase::Variant::Map{{"x", 1}}}});
        refused.answer(link);
        std::this_thread::sleep_for(250ms);
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    const std::string log = deployment.server().log();
    isStopping = true;
    for (std::thread& flood : floods)
        flood.join();

    const size_t lines = attackLines(log, logBefore);
    size_t refusedLines = 0;
    for (size_t at = 0; (at = log.find(refusedLine, at)) != std::string::npos; ++at)
        ++refusedLines;
    const milliseconds slowestSignIn = signingIn.stop();
    std::printf("%zu links of %d networks in %.1f s, %zu lines of theirs; the refused player's lines: %zu; sign-in at "
                "most %lld ms; %s\n",
                links.load(), kNetworks, seconds, lines, refusedLines, static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    // A sanitized server may not keep up with the links; what it logs of them is held to the whole all the same.
    if (!kIsSanitized)
        EXPECT_GT(static_cast<double>(links), 3.0 * kMaxLogLinesPerSecondOfAll * seconds);
    EXPECT_LE(static_cast<double>(lines), 2.0 * kMaxLogLineBurstOfAll + kMaxLogLinesPerSecondOfAll * (seconds + 0.5));
    EXPECT_GE(refusedLines, 1u);
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn);
    bystanders.expectUnhurt();
}
