// Links of many networks that come, bring a large message and go at once, again and again, while an honest player
// saves beside them: what the server holds for them is let go of as they go, and given back to the system.
#include "platform/protocol/Limits.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

// Each address of 8 in each of 40 networks opens a link, sends a message as large as a request may be, of bytes that
// are no request, and hangs up, again as soon as it has. The server holds each message, within its send budget, until
// the decoder's thread has had it. Its allocator took them, once a few had been freed, from pools that it kept rather
// than from the system, and kept each pool as large as it had grown: the server grew to 680 to 710 MB while what it
// held stayed within its budget, and stayed there after the links had gone. Large blocks now go back to the system as
// they are freed: the server stays near 340 MB.
TEST(HostileGoneLinks, LargeMessagesOfLinksThatHangUpGiveTheirMemoryBack)
{
    constexpr int kNetworks = 40;
    // Under the sanitizers each network comes from one address: there the shape is tried for its races and its use of
    // memory, not for the server's size, which ThreadSanitizer's shadow makes several times as large, and 320 links
    // copying 1 MiB each under AddressSanitizer leave the machine too busy to time the honest player.
    constexpr int kAddresses = kIsSanitized ? 1 : kDefaultAddressesPerNetwork;
    constexpr auto kAttack = 6s;
    Deployment deployment(Topology::SocketOnSqlite);
    std::vector<std::unique_ptr<Attacker>> attackers;
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 1; address <= kAddresses; ++address)
            attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.90." + std::to_string(network) + '.' +
                                                                                 std::to_string(address)));
    const std::string message(kMaxRequestBytes, 'x');
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::atomic<size_t> sent = 0;
    std::vector<std::thread> threads;
    const auto until = steady_clock::now() + kAttack;
    for (const std::unique_ptr<Attacker>& attacker : attackers)
        threads.emplace_back([&, attacker = attacker.get()] {
            while (steady_clock::now() < until)
                if (const std::optional<size_t> link = attacker->open()) {
                    attacker->sendBytes(*link, message);
                    attacker->close(*link);
                    ++sent;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    const milliseconds signIn = signingIn.stop();
    std::printf("%zu messages of 1 MiB from links that hung up; sign-in at most %lld ms; %s\n", sent.load(),
                static_cast<long long>(signIn.count()), bystanders.summary().c_str());
    EXPECT_GT(sent, attackers.size() * 5);
    const HonestBounds bounds;
    EXPECT_LE(signIn, bounds.signIn);
    bystanders.expectUnhurt(bounds);
}
