// A crowd of many networks writing through both servers that share one PostgreSQL, each write a little short of the
// rows that a turn holds, so that every one of them is made in its batch, with honest players saving on both servers.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

struct Shape {
    const char* name;
    // The addresses of a network sign in as one account, half of them through each server; else each as its own.
    bool isAccountPerNetwork;
    int valuesPerWrite;
    // Writes that each link keeps on its way.
    int inFlight;
};

TEST(HostileCrowdWrites, WritesJustWithinATurnFromManyNetworksLeaveBothServersPlayersTheirPace)
{
    constexpr int kNetworks = 40;
    // A sanitized server answers the crowd's writes several times slower, while each of the crowd's threads in this
    // program is slower too: half as many addresses still keep every turn full, without the crowd's own threads taking
    // the processors that the honest players' saves wait for.
    constexpr int kAddressesPerNetwork = kIsSanitized ? 4 : 8;
    constexpr int kValuesInTurn = static_cast<int>(protocol::kMaxRowsInTurn) * 4 / 5;
    const Shape shapes[] = {
        {"an account of each address", false, kValuesInTurn, static_cast<int>(protocol::kMaxRequestsInFlight)},
        {"an account of each network through both servers", true, kValuesInTurn,
         static_cast<int>(protocol::kMaxRequestsInFlight)},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        struct Writer {
            std::unique_ptr<Attacker> attacker;
            size_t link = 0;
            std::string home;
        };
        std::vector<Writer> writers;
        for (int network = 0; network < kNetworks; ++network) {
            const std::string shared = protocol::randomDigits(protocol::kSecretLength);
            for (int address = 0; address < kAddressesPerNetwork; ++address) {
                const std::string secret =
                    shape.isAccountPerNetwork ? shared : protocol::randomDigits(protocol::kSecretLength);
                Writer& writer = writers.emplace_back();
                writer.attacker =
                    std::make_unique<Attacker>(deployment.url((network + address) % 2),
                                               "127.2." + std::to_string(network) + "." + std::to_string(1 + address));
                writer.link = writer.attacker->open().value();
                ASSERT_EQ(writer.attacker->signIn(writer.link, secret), 0);
                writer.home = "/users/" + protocol::deviceUserId(secret);
            }
        }

        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        SigningIn signingIn(deployment);
        std::atomic<size_t> written = 0;
        std::atomic<size_t> refused = 0;
        const auto until = std::chrono::steady_clock::now() + 4s;
        std::vector<std::thread> threads;
        for (Writer& writer : writers) {
            threads.emplace_back([&, &writer = writer] {
                uint64_t id = 100;
                int64_t serial = 0;
                while (std::chrono::steady_clock::now() < until) {
                    for (int at = 0; at < shape.inFlight; ++at) {
                        Variant values;
                        for (int value = 0; value < shape.valuesPerWrite; ++value)
                            values.mutable_map()["pile/" + std::to_string(value)] = serial;
                        writer.attacker->send(
                            writer.link, {++id, protocol::Update{{"crowd", ++serial}, writer.home, std::move(values)}});
                    }
                    for (int at = 0; at < shape.inFlight; ++at) {
                        const std::optional<protocol::Answer> answer = writer.attacker->answer(writer.link, 20s);
                        if (!answer)
                            return;
                        ++(answer->error == 0 ? written : refused);
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const auto slowestSignIn = signingIn.stop();

        std::printf("%s: %zu writes, %zu refused; sign-in at most %lld ms; first server: %s; second: %s\n", shape.name,
                    written.load(), refused.load(), static_cast<long long>(slowestSignIn.count()),
                    first.summary().c_str(), second.summary().c_str());
        EXPECT_GT(written, 0u);
        EXPECT_LE(slowestSignIn, HonestBounds{}.signIn);
        first.expectUnhurt();
        second.expectUnhurt();
    }
}

} // namespace
