// A player signs in on more devices than an account keeps the sign-ins or the links of, while one of them is the device
// in use, saving: that device keeps working, however long ago it signed in, and a device that only stays signed in goes
// in its place, told why. Where all of them are in use, the one used least lately goes. Someone who knows the password
// gains no way, by signing in again and again, to end the device that the owner is playing on.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using testing::HasSubstr;

namespace {

constexpr auto kSaveEvery = 20ms;
// Long enough for the device in use to be marked so for the other server, and for a token that ended to end there.
constexpr auto kSavingBefore = 7s;
constexpr auto kSavingAfter = 3s;

struct Shape {
    const char* name;
    // Where there are two servers, the device in use is on the second, the others and the newcomer on the first.
    Topology topology;
    // `--links-per-account`, where the shape bounds the links rather than the sign-ins kept.
    int linksPerAccount;
    // Signed in before the newcomer, the first of them the device in use.
    int devices;
    // Whether every device saves, in turns, rather than the first alone.
    bool isEveryDeviceInUse;
    // What the first server tells the device that goes.
    const char* reason;
};

struct Devices {
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<size_t> links;
    // By device, the index of its attacker.
    std::vector<size_t> on;

    Attacker& of(size_t device) { return *attackers[on[device]]; }
    bool isOpen(size_t device) { return of(device).isOpen(links[device]); }
};

// One save of the device, and how long it waited for its answer; none if it was never answered.
std::optional<double> save(Devices& devices, size_t device, const std::string& home, uint64_t& id)
{
    const auto began = steady_clock::now();
    const uint64_t sent = ++id;
    Attacker& attacker = devices.of(device);
    const size_t link = devices.links[device];
    attacker.send(link, {sent, Update{{"own", static_cast<int64_t>(sent)},
                                      home + "/own",
                                      firebase::Variant::Map{{"at", static_cast<int64_t>(sent)}}}});
    for (const auto until = began + 5s; steady_clock::now() < until;) {
        const std::optional<Answer> answer = attacker.answer(link, 1s);
        if (!answer && !attacker.isOpen(link))
            break;
        if (answer && answer->id == sent)
            return answer->error == 0 ? std::optional(duration<double, std::milli>(steady_clock::now() - began).count())
                                      : std::nullopt;
    }
    return std::nullopt;
}

class HostileManyDevices : public testing::TestWithParam<Shape> {};

TEST_P(HostileManyDevices, TheDeviceInUseKeepsWorkingAndAnIdleOneGoes)
{
    const Shape& shape = GetParam();
    std::vector<std::string> arguments;
    if (shape.linksPerAccount > 0)
        arguments = {"--links-per-account", std::to_string(shape.linksPerAccount)};
    Deployment deployment(shape.topology, arguments);
    const bool isTwoServers = shape.topology == Topology::TwoServersOnPostgres;
    Bystanders bystanders(deployment);

    // One household's address, as a player's devices at home share one.
    Devices devices;
    devices.attackers.push_back(std::make_unique<Attacker>(deployment.url(0), "127.46.0.1"));
    if (isTwoServers)
        devices.attackers.push_back(std::make_unique<Attacker>(deployment.url(1), "127.46.0.1"));
    const std::string secret = randomDigits(kSecretLength);
    const std::string home = "/users/" + deviceUserId(secret);
    for (int device = 0; device <= shape.devices; ++device) {
        devices.on.push_back(isTwoServers && device == 0 ? 1 : 0);
        devices.links.push_back(devices.of(device).open().value());
    }
    const size_t newcomer = devices.links.size() - 1;
    for (size_t device = 0; device < newcomer; ++device) {
        ASSERT_EQ(devices.of(device).signIn(devices.links[device], secret), 0) << "device " << device;
        // Apart in time from each other, as the server counts time.
        std::this_thread::sleep_for(5ms);
    }

    // The device in use saves; or all save in turns, the last turn stopping partway, so that the one used least lately
    // is neither the first to have signed in nor the last.
    uint64_t id = 1'000;
    std::vector<double> waits;
    size_t unanswered = 0;
    const auto saveOn = [&](size_t device) {
        if (const std::optional<double> wait = save(devices, device, home, id))
            waits.push_back(*wait);
        else
            ++unanswered;
        devices.of(device).drop(devices.links[device]);
    };
    size_t leastLately = 1;
    if (shape.isEveryDeviceInUse) {
        const size_t inTurn = newcomer;
        const size_t lastTurn = inTurn / 2;
        for (size_t turn = 0; turn < 2 * inTurn + lastTurn; ++turn) {
            saveOn(turn % inTurn);
            std::this_thread::sleep_for(kSaveEvery);
        }
        leastLately = lastTurn;
    } else {
        for (const auto until = steady_clock::now() + kSavingBefore; steady_clock::now() < until;) {
            saveOn(0);
            std::this_thread::sleep_for(kSaveEvery);
        }
    }

    // The newcomer signs in while the device in use goes on saving.
    Attacker& arriving = devices.of(newcomer);
    arriving.send(devices.links[newcomer], {1, SignInWithDevice{secret}});
    for (const auto until = steady_clock::now() + kSavingAfter; steady_clock::now() < until;) {
        saveOn(0);
        std::this_thread::sleep_for(kSaveEvery);
    }
    const std::optional<Answer> signedIn = arriving.answer(devices.links[newcomer], 1s);
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->error, 0);

    std::vector<size_t> ended;
    for (size_t device = 0; device < newcomer; ++device) {
        if (!devices.isOpen(device))
            ended.push_back(device);
    }
    std::sort(waits.begin(), waits.end());
    ASSERT_FALSE(waits.empty());
    const double p99 = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
    std::printf("%s: %zu saves answered, %zu not, p99 %.0f ms, max %.0f ms; devices ended:", shape.name, waits.size(),
                unanswered, p99, waits.back());
    for (const size_t device : ended)
        std::printf(" %zu", device);
    std::printf("; %s\n", bystanders.summary().c_str());
    std::fflush(stdout);

    EXPECT_TRUE(devices.isOpen(0)) << "the device in use was ended";
    EXPECT_TRUE(devices.isOpen(newcomer));
    EXPECT_EQ(unanswered, 0u);
    EXPECT_LE(p99, 250.0 * kSanitizedTimeFactor);
    EXPECT_LE(waits.back(), 2000.0 * kSanitizedTimeFactor);
    EXPECT_EQ(ended, std::vector<size_t>{leastLately});
    EXPECT_THAT(deployment.server(0).log(), HasSubstr(shape.reason));
    bystanders.expectUnhurt();
}

const Shape kShapes[] = {
    {"the device in use among as many as the account keeps the sign-ins of", Topology::SocketOnSqlite, 0,
     kMaxTokensPerAccount, false, "devices, and this one had been idle longest"},
    {"the device in use among as many links as the account may hold", Topology::SocketOnSqlite, 8, 8, false,
     "links at once, and this one had been idle longest"},
    {"every device in use, as many as the account keeps the sign-ins of", Topology::SocketOnSqlite, 0,
     kMaxTokensPerAccount, true, "devices, and this one had been idle longest"},
    {"the device in use on the other server", Topology::TwoServersOnPostgres, 0, kMaxTokensPerAccount, false,
     "devices, and this one had been idle longest"},
};

INSTANTIATE_TEST_SUITE_P(, HostileManyDevices, testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char* at = info.param.name; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at)))
            name += *at;
    return name;
});

} // namespace
