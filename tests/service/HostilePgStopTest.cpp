// A server on a shared PostgreSQL that stops in the middle of a batch of writes, with its transaction open and its
// claims held: killed, or hung. A player's other device saves through the other server meanwhile, as does a player who
// has nothing to do with it. And PostgreSQL itself away for a moment, while players keep trying to sign in.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/store/Store.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

using Clock = std::chrono::steady_clock;

// Values of each write of the device on the server that stops, so that its batches hold their transactions a while.
constexpr int kValuesPerWrite = 2'000;
constexpr int kWritesOnTheWay = 8;
constexpr int kMostTries = 40;
constexpr auto kSavingAfterStop = 3s;

// Whether a transaction holds the claim of that key for itself.
bool isClaimHeld(Deployment& deployment, int64_t key)
{
    return deployment.runOnDatabase("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1 "
                                    "AND granted AND mode = 'ExclusiveLock' AND "
                                    "((classid::bigint << 32) | objid::bigint) = " +
                                    std::to_string(key)) != "0";
}

struct Saves {
    int made = 0;
    int failed = 0;
    std::chrono::milliseconds slowest{0};
};

// One value at a time, each as soon as the last is answered, for so long; an unanswered save counts as its wait.
Saves saveFor(Attacker& device, size_t link, const std::string& uid, int& serial, Clock::duration time)
{
    Saves saves;
    for (const auto until = Clock::now() + time; Clock::now() < until;) {
        const auto sent = Clock::now();
        ++serial;
        device.send(
            link, {static_cast<uint64_t>(serial),
                   protocol::Update{{"other", serial}, "", Variant::Map{{"users/" + uid + "/seen", int64_t{serial}}}}});
        const std::optional<protocol::Answer> answer = device.answer(link, 10s);
        saves.slowest =
            std::max(saves.slowest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent));
        (answer && answer->error == 0 ? saves.made : saves.failed) += 1;
        if (!answer)
            break;
        std::this_thread::sleep_for(20ms);
    }
    return saves;
}

// Stopped once its batch holds the record's claim, and only while it still does: its transaction is then open.
bool stopHoldingClaim(Deployment& deployment, Attacker& device, size_t link, const std::string& uid, int64_t claim)
{
    const pid_t server = deployment.server(0).pid();
    for (int tries = 0, serial = 0; tries < kMostTries; ++tries) {
        for (int write = 0; write < kWritesOnTheWay; ++write) {
            Variant values;
            for (int value = 0; value < kValuesPerWrite; ++value)
                values.mutable_map()["users/" + uid + "/pile/v" + std::to_string(value)] = int64_t{serial};
            ++serial;
            device.send(link, {static_cast<uint64_t>(serial), protocol::Update{{"stopping", serial}, "", values}});
        }
        for (const auto until = Clock::now() + 2s; Clock::now() < until && !isClaimHeld(deployment, claim);)
            std::this_thread::sleep_for(1ms);
        kill(server, SIGSTOP);
        // What it had sent before it stopped has reached the database by now.
        std::this_thread::sleep_for(50ms);
        if (isClaimHeld(deployment, claim))
            return true;
        kill(server, SIGCONT);
        for (int write = 0; write < kWritesOnTheWay; ++write)
            device.answer(link, 10s);
    }
    return false;
}

// A player's device on the first server writes large parts of its record while another of its devices saves through
// the second. The first server stops while its batch holds the record's claim: a killed server's transaction ends with
// its connection, and a hung one's after kMaxWriteIdleInDatabase. While a hung server's transaction held its claims
// until it went on, every save of the other device waited for it, unanswered after 10 s.
TEST(HostilePgStop, AServerThatStopsInItsBatchHoldsUpTheOtherServersSavesBriefly)
{
    struct Shape {
        const char* name;
        // Sent once the server has stopped with its claim held; none leaves it hung.
        int signal;
    };
    const Shape shapes[] = {{"killed", SIGKILL}, {"hung", 0}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        Attacker stopping(deployment.url(0), "127.0.41.1");
        Attacker other(deployment.url(1), "127.0.42.1");
        const size_t stoppingLink = stopping.open().value();
        const size_t otherLink = other.open().value();
        ASSERT_EQ(stopping.signIn(stoppingLink, secret), 0);
        ASSERT_EQ(other.signIn(otherLink, secret), 0);
        const std::string uid = protocol::deviceUserId(secret);
        int serial = 0;
        ASSERT_EQ(saveFor(other, otherLink, uid, serial, 200ms).failed, 0);
        Bystanders bystanders(deployment, 1);

        ASSERT_TRUE(
            stopHoldingClaim(deployment, stopping, stoppingLink, uid, service::Store::claimKey("/users/" + uid)));
        if (shape.signal != 0)
            kill(deployment.server(0).pid(), shape.signal);
        const Saves saves = saveFor(other, otherLink, uid, serial, kSavingAfterStop);
        std::cout << shape.name << ": the other device made " << saves.made << " saves, " << saves.failed
                  << " failed, the slowest " << saves.slowest.count() << " ms; " << bystanders.summary() << std::endl;
        EXPECT_EQ(saves.failed, 0);
        EXPECT_GT(saves.made, 10);
        EXPECT_LE(saves.slowest, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt();
        if (shape.signal == 0)
            kill(deployment.server(0).pid(), SIGCONT);
    }
}

// The answer to one sign-in on a link of its own: -1 where the link was closed unanswered, as while the database is
// away.
int signInOnce(Attacker& from, const protocol::Request& request)
{
    const std::optional<size_t> link = from.open();
    if (!link)
        return -1;
    from.send(*link, request);
    const std::optional<protocol::Answer> answer = from.answer(*link, 10s);
    from.close(*link);
    return answer ? answer->error : -1;
}

// Once the database is back: the first answer of a link that the server keeps open, tried again while the server has
// not reached the database yet.
int signInOnceBack(Attacker& from, const protocol::Request& request)
{
    int error = -1;
    for (const auto until = Clock::now() + 10s; error == -1 && Clock::now() < until;) {
        error = signInOnce(from, request);
        if (error == -1)
            std::this_thread::sleep_for(100ms);
    }
    return error;
}

// Players who keep trying to sign in while the database is away, each as many times as its address's bound lets it
// a minute (an hour for new accounts), on both servers where each server's own count would refuse it: the server
// could not serve those tries, so they count against nobody, and the next once the database is back is made. While
// they counted, a device retrying for an outage was refused for the rest of the minute, and so was an owner retrying
// their password, and a new player their sign-up for the rest of the hour.
TEST(HostilePgStop, SignInsThatTheDatabaseCouldNotServeCountAgainstNobody)
{
    using protocol::SignInWithDevice;
    using protocol::SignInWithPassword;
    using protocol::SignUp;
    const std::string kPassword = "a password of the owner's";
    const std::string owner = "owner@example.com";
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Shape {
        const char* name;
        std::unique_ptr<Attacker> from;
        int tries;
        std::function<protocol::Request(int)> request;
    };
    const auto device = [](int) {
        return protocol::Request{1, SignInWithDevice{protocol::randomDigits(protocol::kSecretLength)}};
    };
    const auto password = [&](int) { return protocol::Request{1, SignInWithPassword{owner, kPassword}}; };
    const auto signUp = [&](int serial) {
        return protocol::Request{1, SignUp{"new" + std::to_string(serial) + "@example.com", kPassword}};
    };
    Shape shapes[] = {
        {"device sign-ins on the first server", std::make_unique<Attacker>(deployment.url(0), "127.0.43.1"),
         protocol::kDefaultDeviceSignInsPerAddress, device},
        {"device sign-ins on the second server", std::make_unique<Attacker>(deployment.url(1), "127.0.43.1"),
         protocol::kDefaultDeviceSignInsPerAddress, device},
        {"the owner's password", std::make_unique<Attacker>(deployment.url(0), "127.0.44.1"),
         protocol::kMaxPasswordAttemptsPerAccount, password},
        {"sign-ups", std::make_unique<Attacker>(deployment.url(0), "127.0.45.1"),
         protocol::kDefaultSignUpsPerAddressPerHour, signUp},
    };
    // The owner made the account from their address, which the server knows as theirs.
    ASSERT_EQ(signInOnce(*shapes[2].from, {1, SignUp{owner, kPassword}}), 0);

    deployment.stopPostgres();
    for (Shape& shape : shapes) {
        int answered = 0;
        for (int serial = 0; serial < shape.tries; ++serial)
            answered += signInOnce(*shape.from, shape.request(serial)) == 0 ? 1 : 0;
        EXPECT_EQ(answered, 0) << shape.name;
    }
    deployment.startPostgres();

    for (Shape& shape : shapes) {
        const auto sent = Clock::now();
        const int error = signInOnceBack(*shape.from, shape.request(shape.tries));
        std::cout << shape.name << ": " << shape.tries << " tries while the database was away, then "
                  << (error == 0 ? "signed in" : "refused with " + std::to_string(error)) << " in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count() << " ms"
                  << std::endl;
        EXPECT_EQ(error, 0) << shape.name;
    }
}

} // namespace
