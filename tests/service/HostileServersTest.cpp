// Two servers on one PostgreSQL, and what they share there: the claims that keep their writers apart, and a counter
// that many players step at once through both. Honest players save on both servers meanwhile.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/store/Store.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/InOneWindow.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

constexpr auto kAttackTime = 6s;

// A log entry's path is the writer's to choose in its category and time, and the claims of its write are keyed by that
// path. This one was found, in a minute's search that meets in the middle, so that its 64-bit FNV-1a is that of the
// root, which every write claims shared: where claims were keyed so, its writes held up every writer of both servers
// for as long as each of its transactions lasted (with 20,000 values of its record beside, honest saves on both servers
// p99 410 ms, against 5 ms with claims keyed by a digest that cannot be aimed).
const std::string kCollidingSecret(protocol::kSecretLength, '7');
const std::string kCollidingLog = "server/log/o2ece3bh0fnkce1bvlmqucis41/20f06bfae24132c3356b51f58a63/261231_120000";

TEST(HostileServers, WritesOfPathsChosenForTheirClaimsHoldUpOnlyThemselves)
{
    struct Shape {
        const char* name;
        // Values of the writer's own record beside the log entry in each write.
        int recordValues;
    };
    const Shape shapes[] = {
        {"the log entry alone", 0},
        {"the log entry beside 20,000 values of the record", 19'999},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        Attacker attacker(deployment.url(0), "127.0.21.1");
        const size_t link = attacker.open().value();
        ASSERT_EQ(attacker.signIn(link, kCollidingSecret), 0);
        const std::string uid = protocol::deviceUserId(kCollidingSecret);
        ASSERT_NE(kCollidingLog.find(uid), std::string::npos);
        EXPECT_NE(service::Store::claimKey("/" + kCollidingLog), service::Store::claimKey(""));

        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        SigningIn signingIn(deployment);
        int written = 0;
        int refused = 0;
        for (const auto until = std::chrono::steady_clock::now() + kAttackTime;
             std::chrono::steady_clock::now() < until;) {
            Variant values;
            values.mutable_map()[kCollidingLog] = "x" + std::to_string(written % 2);
            for (int value = 0; value < shape.recordValues; ++value)
                values.mutable_map()["users/" + uid + "/pile/v" + std::to_string(value)] = int64_t{written};
            attacker.send(link, {1, protocol::Update{{"colliding", written + refused + 1}, "", std::move(values)}});
            const std::optional<protocol::Answer> answer = attacker.answer(link);
            ASSERT_TRUE(answer);
            (answer->error == 0 ? written : refused) += 1;
        }
        const auto slowestSignIn = signingIn.stop();
        std::cout << shape.name << ": " << written << " written, " << refused << " refused, sign-in at most "
                  << slowestSignIn.count() << " ms; first server: " << first.summary()
                  << "; second: " << second.summary() << std::endl;
        EXPECT_GT(written, 0);
        EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
        first.expectUnhurt();
        second.expectUnhurt();
    }
}

} // namespace

namespace {

// Accounts of many networks on both servers step one counter as the game does, each in a transaction of its own as
// soon as its last has passed, while a player steps the same counter now and then. The steps of both servers take
// their turns alike, each stepper's about 27 ms; the player's, contended as much as any, p50 20 to 60 ms and at most
// 215 to 425 ms, each of them passing, and the players of both servers keep their pace.
TEST(HostileServers, StepsOfOneCounterThroughBothServersLeaveAPlayersStepsPassing)
{
    constexpr int kAccounts = 16;
    const std::string counter = "/league_rank/li0/s7/c";
    Deployment deployment(Topology::TwoServersOnPostgres);
    std::list<TestClient> steppers;
    for (int account = 0; account < kAccounts; ++account)
        steppers
            .emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(account % 2),
                                                                 "127.0." + std::to_string(60 + account) + ".1"))
            .signIn();
    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    TestClient player(deployment.transportTo(1));
    player.signIn();

    std::atomic<bool> isStopping = false;
    // Of the steppers of each server.
    std::atomic<int> stepped[2] = {0, 0};
    std::vector<std::thread> threads;
    int number = 0;
    for (TestClient& stepper : steppers)
        threads.emplace_back([&, &stepper = stepper, server = number++ % 2] {
            while (!isStopping) {
                const auto step = stepper.countUp(counter);
                if (stepper.await(step) == 0)
                    ++stepped[server];
            }
        });
    std::vector<double> stepsMs;
    int failed = 0;
    for (const auto until = std::chrono::steady_clock::now() + kAttackTime; std::chrono::steady_clock::now() < until;) {
        const auto start = std::chrono::steady_clock::now();
        failed += player.await(player.countUp(counter)) != 0;
        stepsMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(50ms);
    }
    isStopping = true;
    for (std::thread& thread : threads)
        thread.join();
    std::ranges::sort(stepsMs);
    std::printf("%d and %d steps of the attackers on each server; the player's %zu steps p50 %.1f ms, p99 %.1f ms, max "
                "%.1f ms; first "
                "server: %s; second: %s\n",
                stepped[0].load(), stepped[1].load(), stepsMs.size(), stepsMs[stepsMs.size() / 2],
                stepsMs[stepsMs.size() * 99 / 100], stepsMs.back(), first.summary().c_str(), second.summary().c_str());
    EXPECT_GT(stepped[0].load(), 0);
    EXPECT_GT(stepped[1].load(), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_LE(stepsMs.back(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
    first.expectUnhurt();
    second.expectUnhurt();
}

} // namespace

namespace {

using namespace protocol;
using namespace firebase::auth;

// Many links of one address ask both servers at once, each several times without waiting for an answer: sign-ups of
// new e-mail addresses, or wrong passwords at one account. Answers how many of each error came back.
std::map<int, int> askAtOnce(Deployment& deployment, const std::string& address, int linksPerServer, int each,
                             const std::function<Request::Body()>& body)
{
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<std::pair<Attacker*, size_t>> links;
    for (size_t server = 0; server < 2; ++server) {
        attackers.push_back(std::make_unique<Attacker>(deployment.url(server), address));
        for (int link = 0; link < linksPerServer; ++link)
            links.emplace_back(attackers.back().get(), attackers.back()->open().value());
    }
    for (int ask = 0; ask < each; ++ask)
        for (const auto& [attacker, link] : links)
            attacker->send(link, {static_cast<uint64_t>(ask + 1), body()});
    std::map<int, int> errors;
    for (const auto& [attacker, link] : links)
        for (int ask = 0; ask < each; ++ask) {
            const std::optional<Answer> answer = attacker->answer(link);
            ++errors[answer ? answer->error : -1];
        }
    return errors;
}

// Links of one address ask both servers at once: 48 sign-ups, and then wrong passwords at one account, four at a time
// (two on each server, as many as wait for the hasher for one account from one network) in six rounds. What the
// servers count together holds for tries that race on both: each server holds its own tries to the bound before it asks
// the database, so the whole goes past it by no more than the other server's hasher works on at once (30 of 48 sign-ups
// made, 6 guesses checked of 24), and the owner signs in on both servers.
TEST(HostileServers, WhatBothServersCountTogetherHoldsForTriesAtOnce)
{
    constexpr int kInFlightElsewhere = kPasswordHasherThreads;
    Deployment deployment(Topology::TwoServersOnPostgres);
    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    const auto newEmail = [] { return "a" + randomDigits(12) + "@example.com"; };
    // Each run of an attack speaks from a network of its own.
    int network = 31;
    const auto nextAddress = [&] { return "127.0." + std::to_string(network++) + ".1"; };
    std::map<int, int> signUps = inOneWindow(Topology::TwoServersOnPostgres, std::chrono::hours(1), [&] {
        return askAtOnce(deployment, nextAddress(), 24, 1, [&] { return SignUp{newEmail(), "correct9horse"}; });
    });
    auto [owner, guesses] = inOneWindow(Topology::TwoServersOnPostgres, std::chrono::minutes(1), [&] {
        const std::string owner = newEmail();
        {
            TestClient client(deployment.transportTo(0));
            client.app.auth().CreateUserWithEmailAndPassword(owner, "correct9horse");
            EXPECT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
        }
        const std::string address = nextAddress();
        std::map<int, int> guesses;
        for (int round = 0; round < 6; ++round)
            for (const auto& [error, count] : askAtOnce(deployment, address, 2, 1, [&] {
                     return SignInWithPassword{owner, "guess1234"};
                 }))
                guesses[error] += count;
        return std::pair(owner, guesses);
    });
    std::printf("%d of 48 sign-ups made, %d refused; %d of 24 guesses checked, %d refused\n", signUps[0],
                signUps[kAuthErrorTooManyRequests], guesses[kAuthErrorWrongPassword],
                guesses[kAuthErrorTooManyRequests]);
    EXPECT_GT(signUps[0], 0);
    EXPECT_LE(signUps[0], kDefaultSignUpsPerAddressPerHour + kInFlightElsewhere);
    EXPECT_EQ(signUps[0] + signUps[kAuthErrorTooManyRequests], 48);
    EXPECT_GT(guesses[kAuthErrorWrongPassword], 0);
    EXPECT_LE(guesses[kAuthErrorWrongPassword], kMaxPasswordAttemptsPerAccount + kInFlightElsewhere);
    EXPECT_EQ(guesses[kAuthErrorWrongPassword] + guesses[kAuthErrorTooManyRequests], 24);
    for (size_t server = 0; server < 2; ++server) {
        TestClient client(deployment.transportTo(server));
        client.app.auth().SignInWithEmailAndPassword(owner, "correct9horse");
        EXPECT_EQ(client.await(client.app.auth().SignInWithEmailAndPasswordLastResult()), 0) << "on " << server;
    }
    first.expectUnhurt();
    second.expectUnhurt();
}

} // namespace

namespace {

// An account on one server steps the counter that a player of the other server steps, each time in a write that also
// makes 20,000 values of its record, or removes a node of as many. A write that brings more rows than a turn holds
// would be made apart, holding the counter's claim while it is made: every third step of the player's waited 300 to
// 420 ms for one. Such a write is refused, naming the bound, and the player's steps and saves keep their pace; the
// removal, made apart as well, holds the counter for no longer than a save may wait (the player's steps at most 35 to
// 43 ms).
TEST(HostileServers, LargeWritesThatStepACounterHoldItNoLongerThanASave)
{
    enum class Kind { Values, Removal };
    const std::pair<const char*, Kind> shapes[] = {{"a step beside 19,990 values", Kind::Values},
                                                   {"a step beside the removal of 19,990 values", Kind::Removal}};
    constexpr int kValues = 19'990;
    const std::string counter = "league_rank/li0/s9/c";
    for (const auto& [name, kind] : shapes) {
        SCOPED_TRACE(name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        Attacker attacker(deployment.url(0), "127.0.33.1");
        const size_t link = attacker.open().value();
        const std::string secret = randomDigits(kSecretLength);
        ASSERT_EQ(attacker.signIn(link, secret), 0);
        const std::string pile = "users/" + deviceUserId(secret) + "/pile";
        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        TestClient player(deployment.transportTo(1));
        player.signIn();
        std::atomic<bool> isStopping = false;
        std::atomic<int> written = 0;
        std::atomic<int> refused = 0;
        std::string refusal;
        std::thread writes([&, kind = kind] {
            uint64_t serial = 0;
            const auto ask = [&](Request::Body body) {
                attacker.send(link, {++serial, std::move(body)});
                return attacker.answer(link);
            };
            const auto values = [&] {
                Variant values;
                for (int value = 0; value < kValues; ++value)
                    values.mutable_map()[pile + "/v" + std::to_string(value)] = static_cast<int64_t>(serial);
                return values;
            };
            while (!isStopping) {
                if (kind == Kind::Removal && !ask(Update{{"filler", static_cast<int64_t>(serial)}, "", values()}))
                    return;
                const std::optional<Answer> now = ask(Read{.path = "/" + counter});
                if (!now)
                    return;
                Variant step = kind == Kind::Values ? values() : Variant::Map{{pile, Variant()}};
                step.mutable_map()[counter] = now->value.int64_value() + 1;
                const std::optional<Answer> answer =
                    ask(Update{{"stepper", static_cast<int64_t>(serial)}, "", std::move(step)});
                if (!answer)
                    return;
                (answer->error == 0 ? written : refused) += 1;
                if (answer->error != 0 && refusal.empty())
                    refusal = answer->message;
            }
        });
        std::vector<double> stepsMs;
        for (const auto until = std::chrono::steady_clock::now() + kAttackTime;
             std::chrono::steady_clock::now() < until;) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(player.await(player.countUp("/" + counter)), 0);
            stepsMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(20ms);
        }
        isStopping = true;
        writes.join();
        std::ranges::sort(stepsMs);
        const double p99 = stepsMs[stepsMs.size() * 99 / 100];
        std::printf("%s: %d written, %d refused; the player's %zu steps p50 %.1f ms, p99 %.1f ms, max %.1f ms; first "
                    "server: %s; second: %s\n",
                    name, written.load(), refused.load(), stepsMs.size(), stepsMs[stepsMs.size() / 2], p99,
                    stepsMs.back(), first.summary().c_str(), second.summary().c_str());
        if (kind == Kind::Values) {
            EXPECT_EQ(written.load(), 0);
            EXPECT_GT(refused.load(), 0);
            EXPECT_EQ(refusal,
                      "a write that moves shared counters may touch " + std::to_string(kMaxRowsInTurn) + " rows");
        } else {
            EXPECT_GT(written.load(), 0);
        }
        const HonestBounds bounds;
        EXPECT_LE(p99, static_cast<double>(bounds.saveP99.count() * kSanitizedTimeFactor));
        EXPECT_LE(stepsMs.back(), static_cast<double>(bounds.saveMax.count() * kSanitizedTimeFactor));
        first.expectUnhurt();
        second.expectUnhurt();
    }
}

} // namespace
