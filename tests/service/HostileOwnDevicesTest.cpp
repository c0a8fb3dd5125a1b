// One device of an account stops taking in what it is sent, as a phone that loses its signal does, with a listener of
// its large record and reads of it on the way, while another device of the same account goes on saving: what the
// stuck device holds must not keep its owner's other devices waiting, nor anyone else. An honest player of another
// account saves beside them.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

// Each write touches no more rows than a turn of the store holds, so that it is made at once.
constexpr int kValuesPerWrite = 450;
// About 3 MB of the record's quota.
constexpr int kValues = 9'000;
constexpr size_t kValueBytes = 300;
constexpr auto kSaving = 8s;
constexpr auto kSaveEvery = 20ms;

struct Shape {
    const char* name;
    int stuckDevices;
    // Whether the stuck devices come from a network of their own rather than the saving device's address.
    bool isElsewhere;
    bool listens;
    int readsPerDevice;
    // Whether the saving device listens to what it saves, and a save counts as done once it has heard it too.
    bool hearsItsSaves = false;
};

std::unique_ptr<WireLink> openStuckDevice(boost::asio::io_context& context, const cloud::ServerAddress& server,
                                          const std::string& address, const std::string& secret,
                                          const std::string& home, const Shape& shape)
{
    auto link = std::make_unique<WireLink>(context);
    openWireLink(*link, server, address);
    link->write(boost::asio::buffer(encode({1, SignInWithDevice{secret}})));
    boost::beast::flat_buffer answer;
    link->read(answer);
    link->next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
    if (shape.listens)
        link->write(boost::asio::buffer(encode({2, Listen{{.path = home, .orderedBy = {}}}})));
    for (int read = 0; read < shape.readsPerDevice; ++read)
        link->write(
            boost::asio::buffer(encode({static_cast<uint64_t>(3 + read), Read{.path = home, .orderedBy = {}}})));
    return link;
}

// The saving device's saves, one as soon as the last is answered and at most every kSaveEvery: how long each took,
// sorted, an unanswered one counting as the time that it waited.
std::vector<double> saveBeside(Attacker& device, size_t link, const std::string& home, bool hears, uint64_t& id)
{
    constexpr uint64_t kListener = 50;
    std::vector<double> waits;
    if (hears) {
        // Its first value is timed as a save is.
        const auto began = steady_clock::now();
        device.send(link, {kListener, Listen{{.path = home + "/own/at", .orderedBy = {}}}});
        EXPECT_TRUE(device.answer(link, 15s)) << "the saving device's listener has no first value";
        waits.push_back(duration<double, std::milli>(steady_clock::now() - began).count());
    }
    device.drop(link);
    for (const auto until = steady_clock::now() + kSaving; steady_clock::now() < until;) {
        const auto began = steady_clock::now();
        const uint64_t sent = ++id;
        const firebase::Variant saved(static_cast<int64_t>(sent));
        device.send(
            link,
            {sent, Update{{"own", static_cast<int64_t>(sent)}, home + "/own", firebase::Variant::Map{{"at", saved}}}});
        bool isAnswered = false;
        bool isHeard = !hears;
        while (!(isAnswered && isHeard) && steady_clock::now() < until + 10s) {
            const std::optional<Answer> answer = device.answer(link, 1s);
            isAnswered = isAnswered || (answer && answer->id == sent);
            isHeard = isHeard || (answer && answer->id == kListener && answer->value == saved);
        }
        waits.push_back(duration<double, std::milli>(steady_clock::now() - began).count());
        if (!(isAnswered && isHeard))
            break;
        std::this_thread::sleep_until(began + kSaveEvery);
    }
    std::sort(waits.begin(), waits.end());
    return waits;
}

class HostileOwnDevices : public testing::TestWithParam<Shape> {};

TEST_P(HostileOwnDevices, AStuckDeviceKeepsNoOtherDeviceOfItsAccountWaiting)
{
    const Shape& shape = GetParam();
    // The record is filled as fast as the store takes it: this is a test of what the links hold, not of what writes
    // bring to the store.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    RecordAccount account;
    account.address = "127.44.0.1";
    account.writer = std::make_unique<Attacker>(deployment.url(), account.address);
    account.secret = randomDigits(kSecretLength);
    account.home = "/users/" + deviceUserId(account.secret);
    account.link = account.writer->open().value();
    ASSERT_EQ(account.writer->signIn(account.link, account.secret), 0);
    std::vector<RecordAccount> accounts;
    accounts.push_back(std::move(account));
    fillRecords(accounts, kValues, kValueBytes, kValuesPerWrite);
    if (testing::Test::HasFatalFailure())
        return;
    RecordAccount& owner = accounts.front();

    Bystanders bystanders(deployment);
    boost::asio::io_context context;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    std::vector<std::unique_ptr<WireLink>> stuck;
    for (int device = 0; device < shape.stuckDevices; ++device)
        stuck.push_back(openStuckDevice(context, server,
                                        shape.isElsewhere ? "127.45." + std::to_string(device) + ".1" : owner.address,
                                        owner.secret, owner.home, shape));
    // Long enough for the stuck devices' links to be full, well within the time that a link which takes in nothing is
    // given before it is closed.
    std::this_thread::sleep_for(1s);
    uint64_t id = 100'000;
    const std::vector<double> waits = saveBeside(*owner.writer, owner.link, owner.home, shape.hearsItsSaves, id);
    ASSERT_FALSE(waits.empty());
    const double p99 = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
    const double slowest = waits.back();
    std::printf("%s: the other device saved %zu times, p99 %.0f ms, max %.0f ms; %s\n", shape.name, waits.size(), p99,
                slowest, bystanders.summary().c_str());
    std::fflush(stdout);
    EXPECT_LE(p99, 250.0 * kSanitizedTimeFactor);
    EXPECT_LE(slowest, 2000.0 * kSanitizedTimeFactor);
    bystanders.expectUnhurt();
}

const Shape kShapes[] = {
    {"one stuck device listening and asking 32 times", 1, false, true, 32},
    {"three stuck devices of other networks, listening and asking 32 times", 3, true, true, 32},
    {"one stuck device asking 32 times, no listener", 1, false, false, 32},
    {"three stuck devices of the saving device's address", 3, false, true, 32},
    {"three stuck devices of other networks, the saving device hearing its saves", 3, true, true, 32, true},
    // As many as the account keeps the sign-ins of beside the saving device's, each of a network of its own.
    {"every other device of the account stuck, listening and asking 32 times", kMaxTokensPerAccount - 1, true, true,
     32},
};

INSTANTIATE_TEST_SUITE_P(, HostileOwnDevices, testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* at = info.param.name; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at)))
            name += *at;
    return name;
});

} // namespace
