#include "platform/protocol/Secrets.h"
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <list>
#include <set>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

// Heavy writers on two servers that share one PostgreSQL, with an honest player on each server.
struct Shape {
    const char* name;
    int accounts;
    // Each account writes through a link to each server at once; else through one, to the first server or to the
    // servers in turn.
    bool isThroughBothServers;
    bool isOnBothServers;
    // The writers speak from the honest players' own address, 127.0.0.1, as players behind one router do; else each
    // account from an address of its own, in a network of their own.
    bool isBesideTheHonest;
    int valuesPerWrite;
    int writesPerLink;
};

// A link that writes as soon as its last write is answered, over the same keys each time, so that every write but the
// first replaces as many values as it holds.
struct Writer {
    explicit Writer(std::shared_ptr<protocol::Transport> transport) : client(std::move(transport)) {}

    TestClient client;
    int written = 0;
    std::optional<firebase::Future<void>> inFlight;
};

void writeAll(std::list<Writer>& writers, const Shape& shape)
{
    const auto send = [&](Writer& writer) {
        Variant values;
        for (int value = 0; value < shape.valuesPerWrite; ++value)
            values.mutable_map()["v" + std::to_string(value)] = int64_t{writer.written};
        writer.inFlight = writer.client.at(writer.client.home() + "/pile").UpdateChildren(values);
    };
    for (bool isWriting = true; isWriting;) {
        isWriting = false;
        for (Writer& writer : writers) {
            writer.client.runUntil([] { return true; });
            if (writer.inFlight && writer.inFlight->status() == firebase::kFutureStatusComplete) {
                EXPECT_EQ(writer.inFlight->error(), 0) << shape.name << ": " << writer.inFlight->error_message();
                writer.inFlight.reset();
                ++writer.written;
            }
            if (!writer.inFlight && writer.written < shape.writesPerLink)
                send(writer);
            isWriting = isWriting || writer.inFlight;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// The writes of one account, or of many, on one server or through both, from elsewhere or from the honest players'
// own address, leave the players of both servers their pace. A small save whose owner or address has lately cost much
// does not wait for another's large write apart, which took 200 to 530 ms.
TEST(HostileSharedWrites, HeavyWritersOnOneDatabaseLeaveBothServersPlayersTheirPace)
{
    const Shape shapes[] = {
        {"one account on one server", 1, false, false, false, 20'000, 6},
        {"one account on one server, from the honest players' address", 1, false, false, true, 20'000, 12},
        {"eight accounts on one server", 8, false, false, false, 2'500, 8},
        {"one account through both servers", 1, true, true, false, 20'000, 4},
        {"eight accounts on both servers", 8, false, true, false, 2'500, 8},
    };
    // Each shape has servers and a database of its own, in one cluster.
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Each account writes back to back, more than an account may write a second: this is a test of the store's
        // round trips and locks, not of what writes bring to it.
        Deployment deployment(*cluster, withoutWrittenBytesBound());
        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        std::list<Writer> writers;
        for (int account = 0; account < shape.accounts; ++account) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string address =
                shape.isBesideTheHonest ? "127.0.0.1" : "127.0.12." + std::to_string(1 + account);
            for (int link = 0; link < (shape.isThroughBothServers ? 2 : 1); ++link) {
                const size_t server = shape.isThroughBothServers ? link : shape.isOnBothServers ? account % 2 : 0;
                writers.emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(server), address))
                    .client.signIn(secret);
            }
        }
        writeAll(writers, shape);

        first.expectUnhurt();
        second.expectUnhurt();
        // Each write is whole: the last to commit left every value.
        TestClient& reader = writers.front().client;
        const auto pile = reader.at(reader.home() + "/pile").GetValue();
        ASSERT_EQ(reader.await(pile), 0);
        std::set<int64_t> seen;
        for (const auto& [key, value] : pile.result()->value().map())
            seen.insert(value.int64_value());
        EXPECT_EQ(pile.result()->children_count(), size_t(shape.valuesPerWrite));
        EXPECT_EQ(seen.size(), 1u);
    }
}

} // namespace
