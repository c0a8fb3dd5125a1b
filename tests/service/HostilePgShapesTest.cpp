// Two servers on one PostgreSQL, where one of them goes away again and again in the middle of its largest writes, and
// where what one server wrote is read, large, through the other. The players of the server that stays keep their pace.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;
using std::chrono::steady_clock;

namespace {

double millisecondsSince(steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

// A new player signs in on one server every half second while it lasts, and each sign-in is timed.
class SigningInOn {
public:
    SigningInOn(Deployment& deployment, size_t server)
        : _thread([this, &deployment, server] {
              while (!_isDone) {
                  const auto start = steady_clock::now();
                  TestClient client(deployment.transportTo(server));
                  client.signIn();
                  _slowestMs = std::max(_slowestMs.load(), millisecondsSince(start));
                  std::this_thread::sleep_for(500ms);
              }
          })
    {
    }
    ~SigningInOn() { stop(); }

    double stop()
    {
        _isDone = true;
        if (_thread.joinable())
            _thread.join();
        return _slowestMs;
    }

private:
    std::atomic<bool> _isDone = false;
    std::atomic<double> _slowestMs = 0;
    std::thread _thread;
};

// Writes of the most values that a write may hold, each a value of the writer's own record, several on their way at
// once on one link, until the link goes away or `isStopping` is set. Answers how many were written.
int writeLargestUntilGone(Attacker& attacker, size_t link, const std::string& home, const std::atomic<bool>& isStopping)
{
    constexpr int kInFlight = 4;
    int written = 0;
    uint64_t id = 10;
    const auto send = [&] {
        Variant values;
        for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
            values.mutable_map()["pile/v" + std::to_string(value)] = static_cast<int64_t>(id);
        ++id;
        attacker.send(link, {id, protocol::Update{{"largest", static_cast<int64_t>(id)}, home, std::move(values)}});
    };
    for (int at = 0; at < kInFlight; ++at)
        send();
    while (!isStopping) {
        const std::optional<protocol::Answer> answer = attacker.answer(link, 5s);
        if (!answer)
            break;
        written += answer->error == 0;
        send();
    }
    return written;
}

// One account writes its record in the largest writes through the second server, which is ended mid-write some
// moments after it starts, and started again on the same database, over and over. Through the first server the same
// account saves a small value of its record now and then: the writes of a server that is gone hold claims on that
// record only until PostgreSQL sees its connection close, which a process that dies closes at once.
TEST(HostilePgShapes, AServerEndedMidWriteOverAndOverLeavesTheOtherItsPace)
{
    struct Shape {
        const char* name;
        int signal;
    };
    const Shape shapes[] = {{"killed", SIGKILL}, {"stopped", SIGTERM}};
    constexpr int kEndings = 6;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    // Of both shapes: in a slow build, a server may be ended each time before its first write is made.
    int writtenOfAll = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const std::string home = "/users/" + protocol::deviceUserId(secret);
        Attacker survivor(deployment.url(0), "127.0.41.1");
        const size_t survivorLink = survivor.open().value();
        ASSERT_EQ(survivor.signIn(survivorLink, secret), 0);

        Bystanders bystanders(deployment, 0);
        SigningInOn signingIn(deployment, 0);
        std::atomic<bool> isStopping = false;
        std::vector<double> ownSavesMs;
        std::thread ownSaves([&] {
            for (int64_t save = 1; !isStopping; ++save) {
                const auto start = steady_clock::now();
                survivor.send(survivorLink, {static_cast<uint64_t>(save),
                                             protocol::Update{{"survivor", save}, home, Variant::Map{{"tiny", save}}}});
                const std::optional<protocol::Answer> answer = survivor.answer(survivorLink, 20s);
                ownSavesMs.push_back(millisecondsSince(start));
                if (!answer || answer->error != 0) {
                    ADD_FAILURE() << "a save through the server that stayed failed";
                    return;
                }
                std::this_thread::sleep_for(50ms);
            }
        });

        int written = 0;
        std::vector<double> startsMs;
        std::mt19937 random(11);
        for (int ending = 0; ending < kEndings; ++ending) {
            Attacker attacker(deployment.url(1), "127.0.42.1");
            const size_t link = attacker.open().value();
            ASSERT_EQ(attacker.signIn(link, secret), 0);
            std::atomic<bool> isEnded = false;
            std::thread writes([&] { written += writeLargestUntilGone(attacker, link, home, isEnded); });
            std::this_thread::sleep_for(std::chrono::milliseconds(400 + random() % 600));
            deployment.server(1).stop(shape.signal);
            isEnded = true;
            writes.join();
            const auto start = steady_clock::now();
            deployment.restartServer(1);
            startsMs.push_back(millisecondsSince(start));
        }
        isStopping = true;
        ownSaves.join();
        const double slowestSignInMs = signingIn.stop();
        std::ranges::sort(ownSavesMs);
        std::ranges::sort(startsMs);
        std::printf("%s %d times: %d largest writes; the account's %zu saves through the first server p50 %.1f ms, "
                    "max %.1f ms; starts at most %.0f ms; sign-in at most %.0f ms; first server: %s\n",
                    shape.name, kEndings, written, ownSavesMs.size(), ownSavesMs[ownSavesMs.size() / 2],
                    ownSavesMs.back(), startsMs.back(), slowestSignInMs, bystanders.summary().c_str());
        writtenOfAll += written;
        EXPECT_LE(ownSavesMs.back(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
        EXPECT_LE(slowestSignInMs, static_cast<double>(HonestBounds{}.signIn.count() * kSanitizedTimeFactor));
        bystanders.expectUnhurt();
    }
    EXPECT_GT(writtenOfAll, 0);
}

// Accounts of networks of their own fill their records to the quota through the first server, in large values, and
// then read them whole on many links of the second at once, over and over or by listening to them, while one value of
// each record changes through the first now and then, so that the second must read it anew.
TEST(HostilePgShapes, LargeRecordsWrittenHereAndReadThereLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int accounts;
        int linksEach;
        bool isListening;
    };
    const Shape shapes[] = {
        {"4 accounts reading on 8 links each", 4, 8, false},
        {"4 accounts listening on 8 links each", 4, 8, true},
        {"40 accounts of 40 networks reading on 8 links each", 40, 8, false},
        {"40 accounts of 40 networks listening on 2 links each", 40, 2, true},
    };
    constexpr int kValueBytes = 64 * 1024;
    // Within a request, and within the quota with room for the value that changes.
    constexpr int kValuesPerWrite = static_cast<int>(protocol::kMaxRequestBytes / kValueBytes) - 1;
    constexpr int kValues = static_cast<int>(protocol::kDefaultRecordQuotaBytes / kValueBytes) - 4;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The records are filled faster than writes may bring bytes to the store, as a fixture.
        Deployment deployment(*cluster, withoutWrittenBytesBound());
        struct Reader {
            std::unique_ptr<Attacker> attacker;
            std::vector<size_t> links;
            size_t writerLink = 0;
            std::unique_ptr<Attacker> writer;
            std::string home;
        };
        std::vector<Reader> readers(shape.accounts);
        for (int account = 0; account < shape.accounts; ++account) {
            Reader& reader = readers[account];
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string network = "127.0." + std::to_string(50 + account) + ".";
            reader.home = "/users/" + protocol::deviceUserId(secret);
            reader.writer = std::make_unique<Attacker>(deployment.url(0), network + "1");
            reader.writerLink = reader.writer->open().value();
            ASSERT_EQ(reader.writer->signIn(reader.writerLink, secret), 0);
            for (int first = 0; first < kValues; first += kValuesPerWrite) {
                Variant values;
                for (int value = first; value < std::min(kValues, first + kValuesPerWrite); ++value)
                    values.mutable_map()["big/v" + std::to_string(value)] = std::string(kValueBytes, 'b');
                reader.writer->send(reader.writerLink, {static_cast<uint64_t>(first + 1),
                                                        protocol::Update{{"filler", first + 1}, reader.home, values}});
                const std::optional<protocol::Answer> answer = reader.writer->answer(reader.writerLink, 20s);
                ASSERT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
            }
            reader.attacker = std::make_unique<Attacker>(deployment.url(1), network + "2");
            for (int link = 0; link < shape.linksEach; ++link) {
                reader.links.push_back(reader.attacker->open().value());
                ASSERT_EQ(reader.attacker->signIn(reader.links.back(), secret), 0);
            }
        }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> read = 0;
        std::atomic<size_t> refused = 0;
        UntilDeadline crowd(6s);
        for (Reader& reader : readers) {
            crowd.start([&, &reader = reader] {
                for (int64_t change = 1; crowd.isOn(); ++change) {
                    reader.writer->send(
                        reader.writerLink,
                        {static_cast<uint64_t>(1000 + change),
                         protocol::Update{{"changer", change}, reader.home, Variant::Map{{"c", change}}}});
                    reader.writer->answer(reader.writerLink, 20s);
                    std::this_thread::sleep_for(100ms);
                }
            });
            for (const size_t link : reader.links)
                crowd.start([&, &reader = reader, link] {
                    uint64_t id = 100;
                    const auto ask = [&] {
                        if (shape.isListening)
                            reader.attacker->send(link, {++id, protocol::Listen{{reader.home, "", 0}}});
                        else
                            reader.attacker->send(link, {++id, protocol::Read{reader.home, "", 0}});
                    };
                    const size_t asked = shape.isListening ? protocol::kMaxListeners : protocol::kMaxRequestsInFlight;
                    for (size_t at = 0; at < asked; ++at)
                        ask();
                    while (crowd.isOn()) {
                        const std::optional<protocol::Answer> answer = reader.attacker->answer(link, 1s);
                        if (!answer)
                            continue;
                        ++(answer->error == 0 ? read : refused);
                        if (!shape.isListening)
                            ask();
                    }
                });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf("%s: %zu whole records of %d values of %d bytes read or heard, %zu refused; sign-in at most %lld "
                    "ms; %s\n",
                    shape.name, read.load(), kValues, kValueBytes, refused.load(),
                    static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_GT(read, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// A crowd of many networks, split across both servers, swaps one shared counter up as fast as each of its swaps is
// answered, sending the next with the value that the last conflict told it, while a player of the second server steps
// the same counter as the game does now and then. Each server gives the crowd's swaps their turns, but they meet at
// the one row in the database: a transaction that holds the counter's claim reads it once for all its swaps there, so
// that the crowd's losing swaps do not hold the counter, each for a round trip, while the other server's crowd moves
// it past the value that the player was told.
TEST(HostilePgShapes, ACrowdAtOneCounterThroughBothServersLeavesAPlayersStepsPassing)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesEach;
    };
    const Shape shapes[] = {
        {"80 accounts of 40 networks", 40, 2},
        {"320 accounts of 40 networks", 40, 8},
    };
    const std::string counter = "/league_rank/li0/s7/c";
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        struct Stepper {
            std::unique_ptr<Attacker> attacker;
            size_t link = 0;
        };
        std::vector<Stepper> steppers;
        for (int network = 0; network < shape.networks; ++network)
            for (int address = 0; address < shape.addressesEach; ++address) {
                Stepper& stepper = steppers.emplace_back();
                stepper.attacker =
                    std::make_unique<Attacker>(deployment.url((network + address) % 2),
                                               "127.3." + std::to_string(network) + "." + std::to_string(1 + address));
                stepper.link = stepper.attacker->open().value();
                ASSERT_EQ(stepper.attacker->signIn(stepper.link, protocol::randomDigits(protocol::kSecretLength)), 0);
            }
        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        TestClient player(deployment.transportTo(1));
        player.signIn();

        std::atomic<bool> isStopping = false;
        std::atomic<int> stepped = 0;
        std::vector<std::thread> threads;
        for (Stepper& stepper : steppers)
            threads.emplace_back([&, &stepper = stepper] {
                Variant present;
                for (int64_t swap = 1; !isStopping; ++swap) {
                    const std::optional<protocol::Answer> answer =
                        stepCounter(*stepper.attacker, stepper.link, "stepper", swap, counter, present);
                    if (!answer)
                        return;
                    stepped += answer->error == 0 ? 1 : 0;
                }
            });
        std::vector<double> stepsMs;
        int failed = 0;
        for (const auto until = steady_clock::now() + 6s; steady_clock::now() < until;) {
            const auto start = steady_clock::now();
            failed += player.await(player.countUp(counter)) != 0;
            stepsMs.push_back(millisecondsSince(start));
            std::this_thread::sleep_for(50ms);
        }
        isStopping = true;
        for (std::thread& thread : threads)
            thread.join();
        std::ranges::sort(stepsMs);
        std::printf("%s: %d steps of the crowd; the player's %zu steps p50 %.1f ms, p99 %.1f ms, max %.1f ms, %d "
                    "failed; first server: %s; second: %s\n",
                    shape.name, stepped.load(), stepsMs.size(), stepsMs[stepsMs.size() / 2],
                    stepsMs[stepsMs.size() * 99 / 100], stepsMs.back(), failed, first.summary().c_str(),
                    second.summary().c_str());
        EXPECT_GT(stepped.load(), 0);
        EXPECT_EQ(failed, 0);
        // Each win moved the counter by one: none was made on a value that had moved since.
        EXPECT_EQ(player.get(counter), std::to_string(stepped.load() + static_cast<int>(stepsMs.size()) - failed));
        EXPECT_LE(stepsMs.back(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
        first.expectUnhurt();
        second.expectUnhurt();
    }
}

// Many networks, each from an address on each server, guess at one owner's password as fast as their guesses are
// answered, more than the hashers of both servers have places for, while the owner signs in with the right password
// from their own address on both servers by turns. The guesses that both servers count against the account are of
// other networks, and refuse none of the owner's sign-ins.
TEST(HostilePgShapes, GuessesAtAnOwnerThroughBothServersRefuseNoneOfTheOwnersSignIns)
{
    constexpr int kNetworks = 40;
    constexpr int kLinksPerAddress = 2;
    constexpr int kOwnerTries = 8;
    const std::string password = "correct9horse";
    Deployment deployment(Topology::TwoServersOnPostgres);
    const std::string owner = "o" + protocol::randomDigits(12) + "@example.com";
    {
        TestClient client(deployment.transportTo(0));
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPassword(owner, password)), 0);
    }
    struct Guesser {
        std::unique_ptr<Attacker> attacker;
        std::vector<size_t> links;
    };
    std::vector<Guesser> guessers;
    for (int network = 0; network < kNetworks; ++network)
        for (size_t server = 0; server < 2; ++server) {
            Guesser& guesser = guessers.emplace_back();
            guesser.attacker = std::make_unique<Attacker>(deployment.url(server), "127.4." + std::to_string(network) +
                                                                                      "." + std::to_string(1 + server));
            for (int link = 0; link < kLinksPerAddress; ++link)
                guesser.links.push_back(guesser.attacker->open().value());
        }
    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    std::atomic<bool> isStopping = false;
    std::atomic<int> guessed = 0;
    std::vector<std::thread> threads;
    for (Guesser& guesser : guessers)
        for (const size_t link : guesser.links)
            threads.emplace_back([&, &guesser = guesser, link] {
                for (uint64_t id = 1; !isStopping; ++id) {
                    guesser.attacker->send(link,
                                           {id, protocol::SignInWithPassword{owner, "guess" + std::to_string(id)}});
                    if (!guesser.attacker->answer(link, 10s))
                        return;
                    ++guessed;
                }
            });
    // The guesses are known for what they are before the owner comes.
    std::this_thread::sleep_for(2s);
    std::vector<double> triesMs;
    std::string refusal;
    for (int ownerTry = 0; ownerTry < kOwnerTries; ++ownerTry) {
        TestClient client(deployment.transportTo(ownerTry % 2));
        const auto start = steady_clock::now();
        const auto future = client.app.auth().SignInWithEmailAndPassword(owner, password);
        if (client.await(future) != 0 && refusal.empty())
            refusal = future.error_message();
        triesMs.push_back(millisecondsSince(start));
        std::this_thread::sleep_for(300ms);
    }
    isStopping = true;
    for (std::thread& thread : threads)
        thread.join();
    std::ranges::sort(triesMs);
    std::printf("%d guesses; the owner's %d sign-ins p50 %.0f ms, max %.0f ms%s%s; first server: %s; second: %s\n",
                guessed.load(), kOwnerTries, triesMs[triesMs.size() / 2], triesMs.back(),
                refusal.empty() ? "" : ", refused: ", refusal.c_str(), first.summary().c_str(),
                second.summary().c_str());
    EXPECT_EQ(refusal, "");
    EXPECT_LE(triesMs.back(), static_cast<double>(HonestBounds{}.signIn.count() * kSanitizedTimeFactor));
    first.expectUnhurt();
    second.expectUnhurt();
}

// Accounts of many networks listen on the first server to their records, each with as many listeners as a link may
// hold, while they write those records through the second in the largest writes, one after another: the first reads
// every changed record again for its listeners, and sends each of them what changed.
TEST(HostilePgShapes, RecordsListenedToHereAndWrittenLargeThereLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int accounts;
        // Each listener hears the whole record, or only the part of it that the writes change.
        bool isWholeRecord;
    };
    const Shape shapes[] = {
        {"8 accounts at their part that changes", 8, false},
        {"40 accounts of 40 networks at their part that changes", 40, false},
        {"40 accounts of 40 networks at their whole records", 40, true},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster);
        struct Account {
            SignedInLink listener;
            SignedInLink writer;
            std::string home;
        };
        std::vector<Account> accounts;
        for (int number = 0; number < shape.accounts; ++number) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string network = "127.5." + std::to_string(number) + ".";
            Account& account = accounts.emplace_back(SignedInLink(deployment.url(0), network + "1", secret),
                                                     SignedInLink(deployment.url(1), network + "2", secret),
                                                     "/users/" + protocol::deviceUserId(secret));
            const std::string listened = shape.isWholeRecord ? account.home : account.home + "/pile";
            for (size_t listener = 0; listener < protocol::kMaxListeners; ++listener)
                account.listener.attacker->send(account.listener.link,
                                                {1000 + listener, protocol::Listen{{listened, "", 0}}});
        }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> written = 0;
        std::atomic<size_t> refused = 0;
        std::atomic<size_t> heard = 0;
        UntilDeadline crowd(6s);
        for (Account& account : accounts) {
            crowd.start([&, &account = account] {
                for (int64_t write = 1; crowd.isOn(); ++write) {
                    Variant values;
                    for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
                        values.mutable_map()["pile/v" + std::to_string(value)] = write;
                    account.writer.attacker->send(
                        account.writer.link, {static_cast<uint64_t>(write),
                                              protocol::Update{{"heard", write}, account.home, std::move(values)}});
                    const std::optional<protocol::Answer> answer =
                        account.writer.attacker->answer(account.writer.link, 20s);
                    if (!answer)
                        return;
                    ++(answer->error == 0 ? written : refused);
                }
            });
            crowd.start([&, &account = account] {
                while (crowd.isOn())
                    if (account.listener.attacker->receive(account.listener.link, 200ms))
                        ++heard;
            });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf("%s: %zu largest writes, %zu refused, %zu messages heard; sign-in at most %lld ms; "
                    "%s\n",
                    shape.name, written.load(), refused.load(), heard.load(),
                    static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_GT(written, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// Accounts of many networks listen on the second server to the few best of their many children, by an order that
// each child holds, with as many listeners as a link may hold, while a child of each changes its place through the
// first server every 50 ms: the second reads each list again and sorts it anew for its listeners.
TEST(HostilePgShapes, OrderedListenersHereOfChildrenReorderedThereLeaveBothServersTheirPace)
{
    struct Shape {
        const char* name;
        int accounts;
        int children;
    };
    const Shape shapes[] = {
        {"8 accounts of 8 networks, 10,000 children each", 8, 10'000},
        {"40 accounts of 40 networks, 4,000 children each", 40, 4'000},
    };
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(*cluster, withoutWrittenBytesBound());
        struct Account {
            SignedInLink writer;
            SignedInLink listener;
            std::string list;
        };
        std::vector<Account> accounts;
        for (int number = 0; number < shape.accounts; ++number) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            const std::string network = "127.6." + std::to_string(number) + ".";
            Account& account = accounts.emplace_back(SignedInLink(deployment.url(0), network + "1", secret),
                                                     SignedInLink(deployment.url(1), network + "2", secret),
                                                     "/users/" + protocol::deviceUserId(secret) + "/kids");
            Variant children;
            for (int child = 0; child < shape.children; ++child)
                children.mutable_map()["c" + std::to_string(child) + "/score"] = int64_t{child};
            account.writer.attacker->send(account.writer.link,
                                          {1, protocol::Update{{"orders", 1}, account.list, std::move(children)}});
            const std::optional<protocol::Answer> filled = account.writer.attacker->answer(account.writer.link, 20s);
            ASSERT_TRUE(filled && filled->error == 0) << (filled ? filled->message : "no answer");
            for (size_t listener = 0; listener < protocol::kMaxListeners; ++listener)
                account.listener.attacker->send(account.listener.link,
                                                {1000 + listener, protocol::Listen{{account.list, "score", 5}}});
        }

        BothServersBystanders bystanders(deployment);
        std::atomic<size_t> moved = 0;
        std::atomic<size_t> heard = 0;
        UntilDeadline crowd(6s);
        for (Account& account : accounts) {
            crowd.start([&, &account = account] {
                for (int64_t move = 1; crowd.isOn(); ++move) {
                    const std::string child = "c" + std::to_string(move % shape.children) + "/score";
                    account.writer.attacker->send(account.writer.link,
                                                  {static_cast<uint64_t>(1 + move),
                                                   protocol::Update{{"orders", 1 + move},
                                                                    account.list,
                                                                    Variant::Map{{child, shape.children + move}}}});
                    const std::optional<protocol::Answer> answer =
                        account.writer.attacker->answer(account.writer.link, 20s);
                    if (!answer)
                        return;
                    moved += answer->error == 0;
                    std::this_thread::sleep_for(50ms);
                }
            });
            crowd.start([&, &account = account] {
                while (crowd.isOn())
                    if (account.listener.attacker->receive(account.listener.link, 200ms))
                        ++heard;
            });
        }
        crowd.join();
        const auto slowestSignIn = bystanders.signingIn.stop();
        std::printf("%s: %zu moves, %zu messages heard; sign-in at most %lld ms; %s\n", shape.name, moved.load(),
                    heard.load(), static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
        EXPECT_GT(moved, 0u);
        bystanders.expectUnhurt(slowestSignIn);
    }
}

// A server that starts on a database with many old rows removes them a turn at a time. Here the second server is
// killed some moments after each of its starts, in the middle of that removal, and started again, over and over,
// while the first server's players save and newcomers sign in there. What a killed server asked of the database may
// run on there after it is gone, beside what its next start asks.
TEST(HostilePgShapes, AServerKilledOverAndOverWhileItRemovesOldRowsLeavesTheOtherItsPace)
{
    constexpr int kStarts = 8;
    Deployment deployment(Topology::TwoServersOnPostgres);
    deployment.runOnDatabase("INSERT INTO receipts SELECT convert_to('attacker' || g / 16 || ' writer' || g % 16, "
                             "'UTF8'), 1, 0, 0 FROM generate_series(1, 5000000) AS g");
    const std::string count = "SELECT count(*) FROM receipts WHERE written = 0";
    const int64_t filled = std::stoll(deployment.runOnDatabase(count));
    Bystanders bystanders(deployment, 0);
    SigningInOn signingIn(deployment, 0);
    std::mt19937 random(5);
    std::vector<double> startsMs;
    for (int start = 0; start < kStarts; ++start) {
        const auto began = steady_clock::now();
        deployment.restartServer(1);
        startsMs.push_back(millisecondsSince(began));
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 600));
    }
    // The last start goes on removing while the players go on.
    std::this_thread::sleep_for(2s);
    const double slowestSignInMs = signingIn.stop();
    const int64_t left = std::stoll(deployment.runOnDatabase(count));
    std::ranges::sort(startsMs);
    std::printf("%d starts, at most %.0f ms each; %lld of %lld removed; sign-in at most %.0f ms; first server: %s\n",
                kStarts, startsMs.back(), static_cast<long long>(filled - left), static_cast<long long>(filled),
                slowestSignInMs, bystanders.summary().c_str());
    EXPECT_LT(left, filled) << "none was removed";
    EXPECT_LE(slowestSignInMs, static_cast<double>(HonestBounds{}.signIn.count() * kSanitizedTimeFactor));
    bystanders.expectUnhurt();
}

// Writes each as many rows as a write may touch, in chains as deep as a path may go, from accounts of many networks
// through both servers at once, one after another on each link: each write is refused or made, and every server's
// players keep their pace.
TEST(HostilePgShapes, DeepWritesOfTheMostRowsFromManyNetworksThroughBothServersLeaveTheirPlayersThePace)
{
    constexpr int kNetworks = 40;
    // Below /users/uid/deep/N, as deep as a path may go.
    constexpr int kLevels = protocol::kMaxDepth - 4;
    constexpr int kChains = static_cast<int>(protocol::kMaxRowsPerWrite) / (kLevels + 1);
    std::string chain;
    for (int level = 0; level < kLevels; ++level)
        chain.append("/k");
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Writer {
        SignedInLink on;
        std::string home;
    };
    std::vector<Writer> writers;
    for (int network = 0; network < kNetworks; ++network) {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        writers.push_back({SignedInLink(deployment.url(network % 2), "127.7." + std::to_string(network) + ".1", secret),
                           "/users/" + protocol::deviceUserId(secret)});
    }
    BothServersBystanders bystanders(deployment);
    std::atomic<size_t> written = 0;
    std::atomic<size_t> refused = 0;
    std::mutex mutex;
    std::string refusal;
    std::vector<double> writesMs;
    const auto until = steady_clock::now() + 6s;
    std::vector<std::thread> threads;
    for (Writer& writer : writers)
        threads.emplace_back([&, &writer = writer] {
            for (int64_t write = 1; steady_clock::now() < until; ++write) {
                Variant values;
                for (int change = 0; change < kChains; ++change)
                    values.mutable_map()["deep/" + std::to_string(change) + chain] = write;
                const auto start = steady_clock::now();
                writer.on.attacker->send(
                    writer.on.link,
                    {static_cast<uint64_t>(write), protocol::Update{{"deep", write}, writer.home, std::move(values)}});
                const std::optional<protocol::Answer> answer = writer.on.attacker->answer(writer.on.link, 30s);
                if (!answer)
                    return;
                const std::lock_guard lock(mutex);
                writesMs.push_back(millisecondsSince(start));
                if (answer->error == 0) {
                    ++written;
                } else {
                    ++refused;
                    if (refusal.empty())
                        refusal = answer->message;
                }
            }
        });
    // Sign-ins are timed while the writes are sent: in a slow build, their last answers come long after, and a newcomer
    // a second would then pass what one address may make in an hour.
    std::this_thread::sleep_until(until);
    const auto slowestSignIn = bystanders.signingIn.stop();
    for (std::thread& thread : threads)
        thread.join();
    std::ranges::sort(writesMs);
    std::printf("%d chains %d deep: %zu written, %zu refused (%s), each p50 %.0f ms, max %.0f ms; sign-in at most %lld "
                "ms; %s\n",
                kChains, kLevels, written.load(), refused.load(), refusal.c_str(), writesMs[writesMs.size() / 2],
                writesMs.back(), static_cast<long long>(slowestSignIn.count()), bystanders.summary().c_str());
    EXPECT_GT(written + refused, 0u);
    bystanders.expectUnhurt(slowestSignIn);
}

} // namespace
