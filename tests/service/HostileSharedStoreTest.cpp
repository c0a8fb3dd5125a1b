#include "platform/protocol/Errors.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr double kServerPeakMb = 512;
constexpr auto kAttackTime = 6s;

// A link that keeps a few writes on the way, sending the next as each is answered.
struct Link {
    explicit Link(std::shared_ptr<protocol::Transport> transport) : client(std::move(transport)) {}

    TestClient client;
    std::list<firebase::Future<void>> inFlight;
    int answered = 0;
    int refused = 0;
};

Variant valuesOf(const std::vector<std::string>& keys, int64_t value)
{
    Variant values;
    for (const std::string& key : keys)
        values.mutable_map()[key] = value;
    return values;
}

// Writes that name paths across the whole tree, refused as they may be, claim the tree whole on a server that shares
// its database, while large writes of the other server hold their own parts of it. The claim must hold up the write
// that asks for it, not the players whose writes happen to share its turn.
TEST(HostileSharedStore, AWriteThatClaimsTheWholeTreeHoldsUpOnlyItself)
{
    struct Shape {
        const char* name;
        // The keys of one update, below `base`, or of a set of it.
        std::string base;
        int keys;
        bool isSet = false;
    };
    const Shape shapes[] = {
        {"a set of the root", "/", 1, true},
        {"an update of many places outside the record", "/", 20},
        {"an update of many others' records", "/users", 20},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        std::list<Link> attackers;
        std::list<Link> busy;
        // The attackers on the first server, from the first honest player's address; large writes of players of
        // another network on the second.
        for (int account = 0; account < 16; ++account) {
            attackers.emplace_back(deployment.transportTo(0)).client.signIn();
            if (account < 4)
                busy.emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(1),
                                                                         "127.0.13." + std::to_string(1 + account)))
                    .client.signIn();
        }
        std::vector<std::string> keys;
        for (int key = 0; key < shape.keys; ++key)
            keys.push_back("k" + std::to_string(key));
        std::vector<std::string> pile;
        for (int key = 0; key < 2000; ++key)
            pile.push_back("v" + std::to_string(key));

        const auto deadline = std::chrono::steady_clock::now() + kAttackTime;
        int64_t round = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            ++round;
            const auto keepGoing = [&](Link& link, const std::function<firebase::Future<void>()>& send, size_t most) {
                link.client.runUntil([] { return true; });
                for (auto write = link.inFlight.begin(); write != link.inFlight.end();) {
                    if (write->status() != firebase::kFutureStatusComplete) {
                        ++write;
                        continue;
                    }
                    ++link.answered;
                    link.refused += write->error() != 0;
                    write = link.inFlight.erase(write);
                }
                while (link.inFlight.size() < most)
                    link.inFlight.push_back(send());
            };
            for (Link& link : attackers)
                keepGoing(
                    link,
                    [&] {
                        const Variant values = valuesOf(keys, round);
                        return shape.isSet ? link.client.at(shape.base).SetValue(values)
                                           : link.client.at(shape.base).UpdateChildren(values);
                    },
                    4);
            for (Link& link : busy)
                keepGoing(
                    link,
                    [&] { return link.client.at(link.client.home() + "/pile").UpdateChildren(valuesOf(pile, round)); },
                    2);
            std::this_thread::sleep_for(1ms);
        }

        first.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        second.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        for (const Link& link : busy)
            EXPECT_GT(link.answered, 0);
        // The attack got answers too: the writes were refused, not left waiting.
        int attacks = 0;
        for (const Link& link : attackers) {
            attacks += link.answered;
            EXPECT_EQ(link.refused, link.answered);
        }
        EXPECT_GT(attacks, 0);
        std::cout << shape.name << ": " << attacks << " attacking writes answered; first server: " << first.summary()
                  << "; second: " << second.summary() << std::endl;
    }
}

} // namespace

namespace {

// One account writing through both servers at once fills its record no further than through one.
TEST(HostileSharedStore, TheRecordQuotaHoldsForWritesThroughBothServers)
{
    constexpr size_t kQuota = 64 * 1024;
    constexpr size_t kValueBytes = 2000;
    Deployment deployment(Topology::TwoServersOnPostgres, {"--record-quota", std::to_string(kQuota)});
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    // The deployment's transports lead to the servers in turn.
    std::vector<std::unique_ptr<TestClient>> links;
    for (int link = 0; link < 2; ++link) {
        links.push_back(std::make_unique<TestClient>(deployment.transport()));
        links.back()->signIn(secret);
    }
    ASSERT_EQ(links[0]->uid(), links[1]->uid());

    int refusedInARow = 0;
    for (int write = 0; write < 200 && refusedInARow < 4; ++write) {
        TestClient& link = *links[write % 2];
        const int error =
            link.set(link.home() + "/k" + std::to_string(write), '"' + std::string(kValueBytes, 'x') + '"');
        ASSERT_TRUE(error == 0 || error == firebase::database::kErrorTooLarge) << error;
        refusedInARow = error == 0 ? 0 : refusedInARow + 1;
    }
    EXPECT_EQ(refusedInARow, 4);

    TestClient& reader = *links[0];
    const auto record = reader.at(reader.home()).GetValue();
    ASSERT_EQ(reader.await(record), 0);
    size_t held = 0;
    for (const auto& [key, value] : record.result()->value().map())
        held += (reader.home() + '/' + key.text()).size() + value.text().size();
    EXPECT_LE(held, kQuota);
    EXPECT_GT(held, kQuota - 2 * kValueBytes);
}

} // namespace

namespace {

class LargeDeletes : public testing::TestWithParam<Topology> {};

// An account that fills its record with small values to the quota, in a few writes within the bounds, and then
// removes them again as many at a time, over and over, each removal naming one node. Each write that replaces many
// values looks up what stood there all at once, and that costs the rows that it finds, not those of the table times the
// write's values.
TEST_P(LargeDeletes, KeepOthersSavesQuick)
{
    Deployment deployment(GetParam());
    // Each account on an address of its own, as the honest player is, so that only the account's own writes tell
    // what it costs the store.
    struct Account {
        Account(Deployment& deployment, int number)
            : attacker(deployment.url(0), "127.0.8." + std::to_string(number)), link(attacker.open().value()),
              secret(protocol::randomDigits(protocol::kSecretLength)), home("/users/" + protocol::deviceUserId(secret))
        {
            if (attacker.signIn(link, secret) != 0)
                throw std::runtime_error("the account could not sign in");
        }

        int update(const std::string& base, Variant values)
        {
            ++serial;
            attacker.send(
                link, {static_cast<uint64_t>(serial), protocol::Update{{"remover", serial}, base, std::move(values)}});
            return attacker.answer(link).value_or(protocol::Answer::failure(-1, "no answer")).error;
        }

        Attacker attacker;
        size_t link;
        std::string secret;
        std::string home;
        int64_t serial = 0;
    };
    // The values of the record are written in five parts, which pass the quota of 4 MB: the last is refused.
    const auto fill = [](Account& account) {
        for (int part = 0; part < 5; ++part) {
            Variant values;
            for (int key = 0; key < 19'000; ++key)
                values.mutable_map()["p" + std::to_string(part) + "k" + std::to_string(key)] = int64_t{1};
            const int error = account.update(account.home + "/a" + std::to_string(part / 2), std::move(values));
            EXPECT_TRUE(error == 0 || error == firebase::database::kErrorTooLarge) << error;
        }
    };
    // Everyone here is on the first server.
    Bystanders bystanders(deployment, 0);
    std::list<Account> accounts;
    for (int account = 0; account < 2; ++account)
        accounts.emplace_back(deployment, 1 + account);
    const auto deadline = std::chrono::steady_clock::now() + 12s;
    for (int cycle = 0; cycle < 3 && std::chrono::steady_clock::now() < deadline; ++cycle) {
        for (Account& account : accounts)
            fill(account);
        // Two parts at a time, within what a write may remove. A few tiny saves come before each, so that the
        // account has lately cost the store no more than any player's: only the rows that a removal finds tell
        // what it costs.
        for (Account& account : accounts) {
            for (int half = 0; half < 3; ++half) {
                for (int save = 0; save < 8; ++save)
                    EXPECT_EQ(account.update(account.home, Variant::Map{{"tiny", int64_t{save}}}), 0);
                EXPECT_EQ(account.update(account.home, Variant::Map{{"a" + std::to_string(half), Variant()}}), 0);
            }
        }
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// The largest writes on one server of its own are tried elsewhere; this is about what PostgreSQL makes of them.
INSTANTIATE_TEST_SUITE_P(HostileSharedStore, LargeDeletes, testing::Values(Topology::TwoServersOnPostgres),
                         [](const auto&) { return "TwoServersOnPostgres"; });

} // namespace

namespace {

// The longest top list that the index of the scores serves, asked for over and over by the accounts of a few
// addresses on both servers, several at once on each link, while honest players save on both. However many ask for
// the same list, their reads take the turns of their own accounts, addresses and networks.
TEST(HostileSharedStore, TopListsReadOverAndOverKeepSavesQuick)
{
    constexpr int kEntries = 3'000;
    constexpr uint32_t kShown = 1'000;
    constexpr int kAddresses = 4;
    constexpr int kAccountsPerAddress = 3;
    constexpr int kLinksPerAccount = 2;
    constexpr int kReadsOnTheWay = 4;
    struct Shape {
        const char* name;
        size_t dataBytes;
    };
    const Shape shapes[] = {
        {"entries as the game writes them", 8},
        {"entries of the largest data", protocol::kMaxBestDataBytes},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        const std::string list = "/ranking/ri4/best";
        {
            TestClient boss(deployment.transport());
            boss.signIn(Deployment::kOperatorSecret);
            for (int first = 0; first < kEntries; first += 500) {
                Variant values;
                for (int entry = first; entry < first + 500; ++entry)
                    values.mutable_map()["u" + std::to_string(entry)] = Variant::Map{
                        {"score", int64_t{entry}}, {"nick", "player"}, {"data", std::string(shape.dataBytes, 'd')}};
                ASSERT_EQ(boss.await(boss.at(list).UpdateChildren(values)), 0);
            }
        }
        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);

        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<std::pair<Attacker*, size_t>> links;
        for (int address = 0; address < kAddresses; ++address) {
            for (size_t server = 0; server < 2; ++server) {
                Attacker& attacker = *attackers.emplace_back(
                    std::make_unique<Attacker>(deployment.url(server), "127.0.9." + std::to_string(1 + address)));
                for (int account = 0; account < kAccountsPerAddress; ++account) {
                    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                    for (int link = 0; link < kLinksPerAccount; ++link) {
                        const size_t opened = attacker.open().value();
                        ASSERT_EQ(attacker.signIn(opened, secret), 0);
                        links.emplace_back(&attacker, opened);
                    }
                }
            }
        }
        std::atomic<int> answered = 0;
        std::atomic<int> wrong = 0;
        std::vector<std::thread> threads;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (const auto& [attacker, link] : links) {
            threads.emplace_back([&, attacker = attacker, link = link] {
                uint64_t id = 1'000;
                const auto read = [&] {
                    attacker->send(link, {++id, protocol::Read{.path = list, .orderedBy = "score", .limit = kShown}});
                };
                for (int sent = 0; sent < kReadsOnTheWay; ++sent)
                    read();
                for (int owed = kReadsOnTheWay; owed > 0; --owed) {
                    const std::optional<protocol::Answer> answer = attacker->answer(link);
                    if (!answer)
                        return;
                    ++answered;
                    wrong += answer->error != 0 || answer->value.map().size() != kShown;
                    if (std::chrono::steady_clock::now() < until) {
                        read();
                        ++owed;
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        std::cout << shape.name << ": " << answered << " top lists read, " << wrong
                  << " wrong; first server: " << first.summary() << "; second: " << second.summary() << std::endl;
        EXPECT_GT(answered, 0);
        EXPECT_EQ(wrong, 0);
        first.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        second.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
}

} // namespace

namespace {

// Shapes that reach across the two servers of one database at once: reads in parts whose snapshots are open on both
// servers for as long as they last, while others write; an account's listeners on one server while it writes its
// record through the other; writes of the most paths outside the record that a write may claim, from many accounts
// on both servers; and records filled to their quota and removed whole, over and over. The players of both servers
// keep their pace, and new players sign in.
TEST(HostileSharedStore, ShapesAcrossBothServersKeepTheirPlayersPace)
{
    using protocol::Answer;
    using protocol::Listen;
    using protocol::Read;
    using protocol::Update;
    enum class Kind { ReadsInParts, ListenedHereWrittenThere, ClaimsOutsideTheRecord, WholeRecordDeletes };
    struct Shape {
        const char* name;
        Kind kind;
        int accounts;
        // Of the record, filled before the attack, in writes of at most so many each.
        int values;
    };
    constexpr int kValuesPerFill = 16'500;
    constexpr size_t kFillBytes = protocol::kMaxRequestBytes * 7 / 8;
    // What a record may hold of its quota, the keys' paths among it.
    constexpr size_t kRecordBytes = protocol::kDefaultRecordQuotaBytes * 15 / 16;
    const Shape shapes[] = {
        {"reads in parts of records of 49,500 values on both servers", Kind::ReadsInParts, 8, 49'500},
        {"listeners on one server of a record written through the other", Kind::ListenedHereWrittenThere, 2, 16'500},
        {"writes of 16 best entries from many accounts on both servers", Kind::ClaimsOutsideTheRecord, 32, 0},
        {"records of 4 MB removed whole and filled again on both servers", Kind::WholeRecordDeletes, 4, 33'000},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        // Each account on an address of its own in a network of its own, on the servers in turn; a listened record's
        // writes come through the other server.
        struct Account {
            std::unique_ptr<Attacker> here;
            std::unique_ptr<Attacker> there;
            size_t link = 0;
            size_t writing = 0;
            std::string uid;
            std::string home;
            uint64_t id = 100;
            int64_t serial = 0;

            int update(Attacker& attacker, size_t on, const std::string& base, firebase::Variant values)
            {
                attacker.send(on, {++id, Update{{"shapes", ++serial}, base, std::move(values)}});
                const std::optional<Answer> answer = attacker.answer(on);
                return answer ? answer->error : -1;
            }
        };
        std::list<Account> accounts;
        for (int number = 0; number < shape.accounts; ++number) {
            Account& account = accounts.emplace_back();
            const std::string address = "127.15." + std::to_string(1 + number) + ".1";
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            account.here = std::make_unique<Attacker>(deployment.url(number % 2), address);
            account.link = account.here->open().value();
            ASSERT_EQ(account.here->signIn(account.link, secret), 0);
            if (shape.kind == Kind::ListenedHereWrittenThere) {
                account.there = std::make_unique<Attacker>(deployment.url(1 - number % 2), address);
                account.writing = account.there->open().value();
                ASSERT_EQ(account.there->signIn(account.writing, secret), 0);
            }
            account.uid = protocol::deviceUserId(secret);
            account.home = "/users/" + account.uid;
        }
        // Texts as long as keep the record within its quota.
        const auto fill = [&](Account& account) {
            if (shape.values == 0)
                return 0;
            const size_t pathBytes = account.home.size() + std::string_view("/a/k00000").size();
            const std::string text(kRecordBytes / shape.values - pathBytes, 'f');
            // Each write within the bytes of a message too.
            const int perWrite = std::min<int>(kValuesPerFill, kFillBytes / (text.size() + 16));
            for (int first = 0; first < shape.values; first += perWrite) {
                firebase::Variant values;
                for (int key = first; key < std::min(shape.values, first + perWrite); ++key)
                    values.mutable_map()["a/k" + std::to_string(10'000 + key)] = text;
                if (const int error = account.update(*account.here, account.link, account.home, std::move(values)))
                    return error;
            }
            return 0;
        };
        // Each record on a thread of its own, so that both servers fill theirs at once.
        {
            std::vector<int> errors(accounts.size(), -1);
            std::vector<std::thread> filling;
            size_t index = 0;
            for (Account& account : accounts)
                filling.emplace_back([&, &account = account, index = index++] { errors[index] = fill(account); });
            for (std::thread& thread : filling)
                thread.join();
            for (const int error : errors)
                ASSERT_EQ(error, 0);
        }

        Bystanders first(deployment, 0);
        Bystanders second(deployment, 1);
        SigningIn signingIn(deployment);
        std::atomic<int> done = 0;
        std::atomic<int> failed = 0;
        std::atomic<int> refused = 0;
        std::atomic<size_t> heard = 0;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        std::vector<std::thread> threads;
        for (Account& account : accounts) {
            threads.emplace_back([&, &account = account] {
                const auto count = [&](int error) {
                    ++done;
                    failed += error != 0;
                };
                if (shape.kind == Kind::ListenedHereWrittenThere) {
                    // Each listener of its own view, so that each is made and encoded apart.
                    for (uint32_t listener = 1; listener <= protocol::kMaxListenersPerAccount; ++listener)
                        account.here->send(account.link,
                                           {++account.id, Listen{{.path = account.home, .limit = listener}}});
                }
                for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
                    switch (shape.kind) {
                    case Kind::ReadsInParts: {
                        count(account.update(*account.here, account.link, account.home,
                                             firebase::Variant::Map{{"t", int64_t{round}}}));
                        account.here->send(account.link, {++account.id, Read{.path = account.home}});
                        const std::optional<Answer> answer = account.here->answer(account.link);
                        count(!answer || answer->error != 0 || answer->value.map().size() != 2);
                        break;
                    }
                    case Kind::ListenedHereWrittenThere:
                        count(account.update(*account.there, account.writing, account.home,
                                             firebase::Variant::Map{{"t", int64_t{round}}}));
                        heard += account.here->drop(account.link);
                        std::this_thread::sleep_for(50ms);
                        break;
                    case Kind::ClaimsOutsideTheRecord: {
                        firebase::Variant entries;
                        for (int list = 0; list < static_cast<int>(protocol::kMaxClaimsPerWrite); ++list)
                            entries.mutable_map()["ri" + std::to_string(list) + "/best/" + account.uid] =
                                firebase::Variant::Map{{"score", int64_t{round}}, {"nick", "claimer"}};
                        count(account.update(*account.here, account.link, "/ranking", std::move(entries)));
                        break;
                    }
                    case Kind::WholeRecordDeletes:
                        count(account.update(*account.here, account.link, account.home,
                                             firebase::Variant::Map{{"a", firebase::Variant()}}));
                        // Filled again over and over, past what an account may write a second, a fill is refused
                        // once its burst is spent; the removal before it is made all the same.
                        if (const int error = fill(account); error == firebase::database::kErrorTooLarge)
                            ++refused;
                        else
                            count(error);
                        break;
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const auto slowestSignIn = signingIn.stop();

        std::cout << shape.name << ": " << done << " requests answered, " << failed << " failed, " << refused
                  << " fills refused past what an account may write a second, " << heard
                  << " values heard, sign-in at most " << slowestSignIn.count()
                  << " ms; first server: " << first.summary() << "; second: " << second.summary() << std::endl;
        EXPECT_GT(done, 0);
        EXPECT_EQ(failed, 0);
        EXPECT_LE(slowestSignIn, 2s);
        first.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        second.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
}

} // namespace

namespace {

// Many accounts of one address write into their records at once, half through each server, until they are refused.
// Together they stop at their address's share of the record quota, past it by no more than the writes that were on
// their way meanwhile, one for each account at most: each server counts its own in the database, and adds up the
// others' as they have committed.
TEST(HostileSharedStore, TheAddressQuotaHoldsForAccountsWritingThroughBothServersAtOnce)
{
    constexpr int64_t kQuota = 20'000;
    constexpr int kAccounts = 16;
    constexpr size_t kText = 1'000;
    constexpr int64_t kShare = kQuota * static_cast<int64_t>(protocol::kRecordQuotasPerAddress);
    Deployment deployment(Topology::TwoServersOnPostgres, {"--record-quota", std::to_string(kQuota)});
    struct Writer {
        std::unique_ptr<Attacker> attacker;
        size_t link = 0;
        std::string home;
        int64_t added = 0;
        int refusedOtherwise = 0;
    };
    std::list<Writer> writers;
    for (int number = 0; number < kAccounts; ++number) {
        Writer& writer = writers.emplace_back();
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        writer.attacker = std::make_unique<Attacker>(deployment.url(number % 2), "127.0.16.1");
        writer.link = writer.attacker->open().value();
        ASSERT_EQ(writer.attacker->signIn(writer.link, secret), 0);
        writer.home = "/users/" + protocol::deviceUserId(secret);
    }
    std::vector<std::thread> threads;
    for (Writer& writer : writers) {
        threads.emplace_back([&writer] {
            for (uint64_t write = 1; write <= 40; ++write) {
                const std::string key = "k" + std::to_string(write);
                writer.attacker->send(writer.link,
                                      {write, protocol::Update{{"filler", static_cast<int64_t>(write)},
                                                               writer.home,
                                                               Variant::Map{{key, std::string(kText, 'q')}}}});
                const std::optional<protocol::Answer> answer = writer.attacker->answer(writer.link);
                if (!answer || answer->error != 0) {
                    writer.refusedOtherwise += !answer || answer->error != firebase::database::kErrorTooLarge;
                    return;
                }
                writer.added += static_cast<int64_t>(writer.home.size() + 1 + key.size() + kText);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int64_t added = 0;
    for (const Writer& writer : writers) {
        added += writer.added;
        EXPECT_EQ(writer.refusedOtherwise, 0);
        EXPECT_LE(writer.added, kQuota);
    }
    std::printf("%d accounts of one address on two servers added %lld bytes, their share %lld\n", kAccounts,
                static_cast<long long>(added), static_cast<long long>(kShare));
    constexpr int64_t kWrite = kText + 100;
    EXPECT_LE(added, kShare + kAccounts * kWrite);
    EXPECT_GT(added, kShare - kAccounts * kWrite);
}

} // namespace

namespace {

// A device account signed in twice on the first server, one sign-in taken up on the second, and then ended on the
// first: the link on the second that holds it is closed within two seconds and reads no more, and the other sign-in's
// link there goes on reading.
TEST(SharedSignOut, EndsTheLinksOfTheTokenOnTheOtherServer)
{
    using namespace protocol;
    using namespace firebase::auth;
    Deployment deployment(Topology::TwoServersOnPostgres);
    Attacker first(deployment.url(0), "127.0.17.1");
    Attacker second(deployment.url(1), "127.0.17.2");
    const std::string secret = randomDigits(kSecretLength);
    const std::string home = "/users/" + deviceUserId(secret);
    const auto signIn = [&](size_t link) {
        first.send(link, {1, SignInWithDevice{secret}});
        return first.answer(link).value().value.child("token").text();
    };
    const auto reads = [](Attacker& attacker, size_t link, const std::string& path, uint64_t id) {
        attacker.send(link, {id, Read{.path = path}});
        const std::optional<Answer> answer = attacker.answer(link);
        return answer && answer->error == 0;
    };
    const size_t signingOut = first.open().value();
    const size_t keeping = first.open().value();
    const std::string token = signIn(signingOut);
    const std::string kept = signIn(keeping);
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(kept.empty());
    const size_t resumed = second.open().value();
    const size_t resumedKept = second.open().value();
    second.send(resumed, {1, Resume{token}});
    ASSERT_EQ(second.answer(resumed).value().error, 0);
    second.send(resumedKept, {1, Resume{kept}});
    ASSERT_EQ(second.answer(resumedKept).value().error, 0);
    ASSERT_TRUE(reads(second, resumed, home, 2));

    first.send(signingOut, {2, SignOut{token}});
    EXPECT_EQ(first.answer(signingOut).value().error, 0);
    const auto signedOut = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.awaitClosed(resumed, 2s));
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signedOut);
    std::printf("the link on the other server was waited for %lld ms after the sign-out\n",
                static_cast<long long>(waited.count()));
    EXPECT_FALSE(second.isOpen(resumed) && reads(second, resumed, home, 3));
    // Past another look or two.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(reads(second, resumedKept, home, 4));
    EXPECT_TRUE(reads(first, keeping, home, 4));
    const size_t later = second.open().value();
    second.send(later, {1, Resume{token}});
    EXPECT_EQ(second.answer(later).value().error, kAuthErrorInvalidUserToken);
}

// A token that a sign-in ends, the link's own before it or the account's oldest past its newest, ends as one signed
// out does: the links that took it up on either server are closed within two seconds, and it is taken up no more.
TEST(SharedSignOut, ATokenThatASignInEndsEndsTheLinksThatHoldItOnBothServers)
{
    using namespace protocol;
    using namespace firebase::auth;
    struct Shape {
        const char* name;
        // Sign-ins of the account after the first, each on a link of its own unless it is again the first's.
        int signInsAfter;
        bool isOnTheSameLink;
    };
    const Shape shapes[] = {
        {"signed in again on its link", 1, true},
        {"past the newest that an account keeps", kMaxTokensPerAccount, false},
    };
    Deployment deployment(Topology::TwoServersOnPostgres);
    // The account's links on the first server and on the second, from addresses of its own.
    struct Holders {
        Holders(Deployment& deployment, int address)
            : first(deployment.url(0), "127.0.22." + std::to_string(address)),
              second(deployment.url(1), "127.0.23." + std::to_string(address))
        {
        }

        Attacker first;
        Attacker second;
        size_t here = 0;
        size_t there = 0;
        std::string token;
    };
    std::list<Holders> holders;
    for (const Shape& shape : shapes) {
        Holders& held = holders.emplace_back(deployment, static_cast<int>(holders.size()) + 1);
        const std::string secret = randomDigits(kSecretLength);
        const size_t signing = held.first.open().value();
        held.first.send(signing, {1, SignInWithDevice{secret}});
        held.token = held.first.answer(signing).value().value.child("token").text();
        ASSERT_FALSE(held.token.empty()) << shape.name;
        held.here = held.first.open().value();
        held.there = held.second.open().value();
        held.first.send(held.here, {1, Resume{held.token}});
        held.second.send(held.there, {1, Resume{held.token}});
        ASSERT_EQ(held.first.answer(held.here).value().error, 0) << shape.name;
        ASSERT_EQ(held.second.answer(held.there).value().error, 0) << shape.name;
        for (int signIn = 0; signIn < shape.signInsAfter; ++signIn) {
            const size_t link = shape.isOnTheSameLink ? signing : held.first.open().value();
            held.first.send(link, {2, SignInWithDevice{secret}});
            ASSERT_EQ(held.first.answer(link).value().error, 0) << shape.name << ' ' << signIn;
        }
    }
    int index = 0;
    for (Holders& held : holders) {
        SCOPED_TRACE(shapes[index++].name);
        EXPECT_TRUE(held.first.awaitClosed(held.here, 2s));
        EXPECT_TRUE(held.second.awaitClosed(held.there, 2s));
        const size_t later = held.second.open().value();
        held.second.send(later, {1, Resume{held.token}});
        EXPECT_EQ(held.second.answer(later).value().error, kAuthErrorInvalidUserToken);
    }
}

// Each sign-out there of a token that existed is a row that every server reads: an address's are bounded, and past
// them what it ends is told in one row for each account, so that a token ended past the share, by a sign-out or by a
// sign-in that ends the link's sign-in before it, still closes the links on the other server that hold it, while the
// account's other links there go on. Sign-outs of tokens that no account holds write no row and count for nothing.
TEST(SharedSignOut, PastItsShareAnAddressStillEndsTokensOnEveryServer)
{
    using namespace protocol;
    using namespace firebase::auth;
    Deployment deployment(Topology::TwoServersOnPostgres);
    Attacker crowd(deployment.url(0), "127.0.18.1");
    Attacker other(deployment.url(0), "127.0.19.1");
    Attacker later(deployment.url(1), "127.0.19.2");
    const auto signInAs = [](Attacker& attacker, size_t link, const std::string& secret) {
        attacker.send(link, {1, SignInWithDevice{secret}});
        return attacker.answer(link).value().value.child("token").text();
    };
    const auto resume = [&](const std::string& token) {
        const size_t link = later.open().value();
        later.send(link, {1, Resume{token}});
        const std::optional<Answer> answer = later.answer(link);
        return std::pair{link, answer ? answer->error : -1};
    };
    const auto reads = [&](size_t link, const std::string& secret) {
        later.send(link, {2, Read{.path = "/users/" + deviceUserId(secret)}});
        const std::optional<Answer> answer = later.answer(link);
        return answer && answer->error == 0;
    };
    // Tokens of two device accounts, made from addresses of their own, and one more of the second that it keeps.
    std::vector<std::string> tokens;
    std::string kept;
    const std::string keeper = randomDigits(kSecretLength);
    for (const char* address : {"127.0.20.1", "127.0.21.1"}) {
        Attacker signer(deployment.url(1), address);
        const std::string secret = kept.empty() && !tokens.empty() ? keeper : randomDigits(kSecretLength);
        for (int signIn = 0; signIn < kMaxTokensPerAccount && std::ssize(tokens) <= kMaxSignOutsPerAddress; ++signIn) {
            // Each on a link of its own, for a link that signs in again gives up its sign-in before.
            tokens.push_back(signInAs(signer, signer.open().value(), secret));
            ASSERT_FALSE(tokens.back().empty());
        }
        if (secret == keeper)
            kept = signInAs(signer, signer.open().value(), secret);
    }
    ASSERT_EQ(std::ssize(tokens), kMaxSignOutsPerAddress + 1);
    ASSERT_FALSE(kept.empty());
    const auto [endedThere, endedResumed] = resume(tokens.back());
    const auto [keptThere, keptResumed] = resume(kept);
    ASSERT_EQ(endedResumed, 0);
    ASSERT_EQ(keptResumed, 0);

    const size_t link = crowd.open().value();
    uint64_t id = 0;
    for (int signOut = 0; signOut < 2 * kMaxSignOutsPerAddress; ++signOut) {
        crowd.send(link, {++id, SignOut{randomDigits(kSecretLength)}});
        ASSERT_EQ(crowd.answer(link).value().error, 0) << signOut;
    }
    for (int signOut = 0; signOut < kMaxSignOutsPerAddress; ++signOut) {
        crowd.send(link, {++id, SignOut{tokens[signOut]}});
        ASSERT_EQ(crowd.answer(link).value().error, 0) << signOut;
    }
    crowd.send(link, {++id, SignOut{tokens.back()}});
    EXPECT_EQ(crowd.answer(link).value().error, 0);
    EXPECT_TRUE(later.awaitClosed(endedThere, 2s));
    for (const std::string& token : {tokens.front(), tokens.back()})
        EXPECT_EQ(resume(token).second, kAuthErrorInvalidUserToken);
    const size_t otherLink = other.open().value();
    other.send(otherLink, {1, SignOut{randomDigits(kSecretLength)}});
    EXPECT_EQ(other.answer(otherLink).value().error, 0);

    // A sign-in from the crowd's address that ends the link's sign-in before it, of an account that is signed in on
    // another device too.
    const std::string secret = randomDigits(kSecretLength);
    Attacker phone(deployment.url(0), "127.0.24.1");
    const std::string phoneToken = signInAs(phone, phone.open().value(), secret);
    crowd.send(link, {++id, SignInWithDevice{secret}});
    const std::string held = crowd.answer(link).value().value.child("token").text();
    ASSERT_FALSE(held.empty());
    const auto [holding, holdingResumed] = resume(held);
    const auto [phoneThere, phoneResumed] = resume(phoneToken);
    ASSERT_EQ(holdingResumed, 0);
    ASSERT_EQ(phoneResumed, 0);
    crowd.send(link, {++id, SignInWithDevice{secret}});
    EXPECT_EQ(crowd.answer(link).value().error, 0);
    EXPECT_TRUE(later.awaitClosed(holding, 2s));
    EXPECT_EQ(resume(held).second, kAuthErrorInvalidUserToken);
    // Past another look, the accounts' links whose tokens go on are open and read.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(reads(keptThere, keeper));
    EXPECT_TRUE(reads(phoneThere, secret));
}

// Values that a listener of one server hears of a record written through the other, in the order in which they came.
struct HeardValues : firebase::database::ValueListener {
    void OnValueChanged(const firebase::database::DataSnapshot& snapshot) override
    {
        const std::lock_guard lock(mutex);
        values.push_back(snapshot.value().is_int64() ? snapshot.value().int64_value() : -1);
    }
    void OnCancelled(const firebase::database::Error&, const char*) override {}
    size_t count() const
    {
        const std::lock_guard lock(mutex);
        return values.size();
    }
    mutable std::mutex mutex;
    std::vector<int64_t> values;
};

// Accounts of many networks, each on an address of its own on the first server, each listening to paths of its own,
// idle: that server reads every listened path again to hear of what the second writes. Each path holds
// `textsPerPath` texts of 16 bytes below it, or nothing. What failed to be set up is counted in `failures`.
struct IdleListeners {
    IdleListeners(const std::string& url, int networks, int addressesPerNetwork, int listenersPerAccount,
                  int textsPerPath = 0)
    {
        for (int network = 0; network < networks; ++network)
            for (int address = 0; address < addressesPerNetwork; ++address) {
                attackers.push_back(std::make_unique<Attacker>(url, "127.1." + std::to_string(network) + "." +
                                                                        std::to_string(1 + address)));
                const std::optional<size_t> link = attackers.back()->open();
                const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                if (!link || attackers.back()->signIn(*link, secret) != 0) {
                    ++failures;
                    continue;
                }
                homes.push_back("/users/" + protocol::deviceUserId(secret));
                links.emplace_back(attackers.back().get(), *link);
            }
        // The paths are filled before they are listened to, every account's write on its way at once.
        if (textsPerPath > 0) {
            for (size_t index = 0; index < links.size(); ++index) {
                Variant texts;
                for (int listener = 0; listener < listenersPerAccount; ++listener)
                    for (int text = 0; text < textsPerPath; ++text)
                        texts.mutable_map()["l" + std::to_string(listener) + "/t" + std::to_string(text)] =
                            std::string(16, static_cast<char>('a' + text % 26));
                const auto& [attacker, link] = links[index];
                attacker->send(link, {1, protocol::Update{{"fill", 1}, homes[index], std::move(texts)}});
            }
            for (const auto& [attacker, link] : links) {
                const std::optional<protocol::Answer> filled = attacker->answer(link, 60s);
                failures += !filled || filled->error != 0;
            }
        }
        for (size_t index = 0; index < links.size(); ++index)
            for (int listener = 0; listener < listenersPerAccount; ++listener)
                links[index].first->send(
                    links[index].second,
                    {100 + static_cast<uint64_t>(listener),
                     protocol::Listen{{.path = homes[index] + "/l" + std::to_string(listener), .orderedBy = {}}}});
        // Every listener has been told its first value before the players begin: what they meet is the look at idle
        // paths, not the listens being answered.
        for (const auto& [attacker, link] : links)
            for (int listener = 0; listener < listenersPerAccount; ++listener)
                failures += !attacker->answer(link, 60s);
    }

    size_t openCount() const
    {
        size_t open = 0;
        for (const auto& [attacker, link] : links)
            open += attacker->isOpen(link);
        return open;
    }

    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<std::pair<Attacker*, size_t>> links;
    std::vector<std::string> homes;
    size_t failures = 0;
};

// Idle listeners in a process of their own, so that the attackers' work does not take the honest players' processors
// in this one. It is forked before the servers start, while this process runs one thread, and sets its listeners up
// once it is told the first server's address.
class ForkedIdleListeners {
public:
    ForkedIdleListeners(int networks, int addressesPerNetwork, int listenersPerAccount, int textsPerPath)
    {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for the attack");
        std::fflush(stdout);
        _pid = fork();
        if (_pid < 0)
            throw std::runtime_error("the attack was not forked");
        if (_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            // What it holds is left to the end of the process, which closes its links at once. Nothing it throws
            // may reach the test runner, which would go on with the other tests in this copy of the process too.
            try {
                auto* idle = new IdleListeners(readLine(toChild[0]), networks, addressesPerNetwork, listenersPerAccount,
                                               textsPerPath);
                writeLine(fromChild[1], std::to_string(idle->failures));
                readLine(toChild[0]);
                writeLine(fromChild[1], std::to_string(idle->links.size() - idle->openCount()));
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        _toChild = toChild[1];
        _fromChild = fromChild[0];
    }
    ForkedIdleListeners(const ForkedIdleListeners&) = delete;
    ForkedIdleListeners& operator=(const ForkedIdleListeners&) = delete;
    ~ForkedIdleListeners()
    {
        ::close(_toChild);
        ::close(_fromChild);
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }

    // Sets the listeners up, each told its first value, and answers how many of them, or of their links, failed.
    size_t start(const std::string& url)
    {
        writeLine(_toChild, url);
        const std::string failures = readLine(_fromChild);
        return failures.empty() ? SIZE_MAX : std::stoul(failures);
    }
    // Answers how many of the attack's links the server had closed.
    size_t stop()
    {
        writeLine(_toChild, "stop");
        const std::string closed = readLine(_fromChild);
        waitpid(std::exchange(_pid, -1), nullptr, 0);
        return closed.empty() ? SIZE_MAX : std::stoul(closed);
    }

private:
    static std::string readLine(int from)
    {
        std::string line;
        char byte = 0;
        while (::read(from, &byte, 1) == 1 && byte != '\n')
            line.push_back(byte);
        return line;
    }
    static void writeLine(int to, const std::string& line)
    {
        const std::string bytes = line + '\n';
        for (size_t written = 0; written < bytes.size();) {
            const ssize_t now = ::write(to, bytes.data() + written, bytes.size() - written);
            if (now <= 0)
                return;
            written += static_cast<size_t>(now);
        }
    }

    pid_t _pid = -1;
    int _toChild = -1;
    int _fromChild = -1;
};

// A player writes through the second server every 100 ms or so while `running` says so, and listens on the first:
// each write must reach the listener within `bound`, each one in turn and none lost, while the players of both servers
// keep their pace and a newcomer signs in within 2 s.
void expectWritesCrossSoon(Deployment& deployment, std::chrono::milliseconds bound,
                           const std::function<bool()>& running)
{
    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    TestClient listening(deployment.transportTo(0));
    listening.signIn(secret);
    TestClient writing(deployment.transportTo(1));
    writing.signIn(secret);
    HeardValues heard;
    listening.at(listening.home() + "/x").AddValueListener(&heard);
    listening.runUntil([&] { return heard.count() > 0; });
    // A newcomer a second, from the one address of the honest players, which may make 30 accounts an hour: they sign
    // in while the writes begin, and the writes end by a deadline however slowly they are heard.
    SigningIn signingIn(deployment);
    std::vector<int64_t> written;
    std::vector<double> acrossMs;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::optional<std::chrono::milliseconds> slowestSignIn;
    while (running()) {
        const size_t before = heard.count();
        written.push_back(static_cast<int64_t>(written.size()));
        ASSERT_EQ(writing.set(writing.home() + "/x", std::to_string(written.back())), 0);
        const auto start = std::chrono::steady_clock::now();
        listening.runUntil([&] {
            const auto now = std::chrono::steady_clock::now();
            if (!deadline && !running()) {
                deadline = now + bound;
                slowestSignIn = signingIn.stop();
            }
            return heard.count() > before || now - start > 2 * bound || (deadline && now > *deadline);
        });
        acrossMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(100ms);
    }
    listening.at(listening.home() + "/x").RemoveValueListener(&heard);
    if (!slowestSignIn)
        slowestSignIn = signingIn.stop();
    ASSERT_FALSE(acrossMs.empty());
    const double slowestAcross = *std::ranges::max_element(acrossMs);
    std::printf("first %s; second %s; sign-in %lld ms; heard across: %zu, slowest %.0f ms\n", first.summary().c_str(),
                second.summary().c_str(), static_cast<long long>(slowestSignIn->count()), acrossMs.size(),
                slowestAcross);
    first.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    second.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    EXPECT_LE(*slowestSignIn, 2s);
    const double boundMs = std::chrono::duration<double, std::milli>(bound).count();
    EXPECT_LE(slowestAcross, boundMs);
    // The first value heard is the one that stood before; then each write in turn.
    const std::lock_guard lock(heard.mutex);
    EXPECT_EQ(std::vector<int64_t>(heard.values.begin() + 1, heard.values.end()), written);
}

// Each look still looks at every listened path's listeners, in slices that take turns with everyone else's work,
// which sanitized builds make several times slower beside the other tests: there the test looks for races, and a
// change has 10 s to cross.
constexpr auto kHeardAcrossMax = kIsSanitized ? 10000ms : 1200ms;

// Many accounts of many networks listen to many paths each, idle, on the first server, from a process of their own.
// Meanwhile the players of both keep their pace, a newcomer signs in, and a write of a player through the second
// server reaches that player's listener on the first soon. Paths that hold something below them are each read in a
// round of its own, a turn of the store each: 20,480 of them kept every look waiting for them, and every change
// through the other server 1.5 s or more on its way.
TEST(HostileSharedStore, ManyIdleListenedPathsKeepBothServersPace)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int listenersPerAccount;
        int textsPerPath;
        std::chrono::seconds attackTime;
    };
    // Where the looks kept waiting, a change crossed within 1.0 to 1.6 s each time but the first: a few seconds show
    // it.
    const Shape shapes[] = {
        {"320 accounts of 40 networks, idle at 5,120 empty paths of their own", 40, 8, 16, 0, kAttackTime},
        {"320 accounts of 40 networks, idle at 20,480 empty paths of their own", 40, 8, 64, 0, kAttackTime},
        {"320 accounts of 40 networks, idle at 20,480 paths of their own that each hold 4 texts", 40, 8, 64, 4, 4s},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ForkedIdleListeners idle(shape.networks, shape.addressesPerNetwork, shape.listenersPerAccount,
                                 shape.textsPerPath);
        Deployment deployment(Topology::TwoServersOnPostgres);
        ASSERT_EQ(idle.start(deployment.url(0)), 0u);
        const auto until = std::chrono::steady_clock::now() + shape.attackTime;
        std::printf("%s: ", shape.name);
        expectWritesCrossSoon(deployment, kHeardAcrossMax, [&] { return std::chrono::steady_clock::now() < until; });
        EXPECT_EQ(idle.stop(), 0u);
    }
}

// Accounts of one network listen to three looks' worth of paths that hold something: each look reads a share of them
// for the network and carries the rest to the next. A write through the other server that changes all of them still
// reaches every listener, and so does one through their own server, which waits for no look: had it waited for the
// looks that its carried rounds wait for, it would have been heard within 400 ms rather than 18 to 32 ms.
TEST(HostileSharedStore, ListenedPathsPastANetworksShareOfALookAllHearEveryChange)
{
    constexpr auto kHeardHereMax = kIsSanitized ? 10000ms : 200ms;
    constexpr size_t kAccounts = 3 * protocol::kMaxLookRoundsPerNetwork / protocol::kMaxListenersPerAccount;
    constexpr int kListeners = static_cast<int>(protocol::kMaxListenersPerAccount);
    Deployment deployment(Topology::TwoServersOnPostgres);
    struct Account {
        SignedInLink here;
        SignedInLink there;
        std::string home;
    };
    std::vector<Account> accounts;
    const auto textsOf = [](const std::string& text) {
        Variant texts;
        for (int listener = 0; listener < kListeners; ++listener)
            texts.mutable_map()["l" + std::to_string(listener) + "/t"] = text;
        return texts;
    };
    for (size_t account = 0; account < kAccounts; ++account) {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const std::string address = "127.3.0." + std::to_string(1 + account);
        accounts.push_back({{deployment.url(0), address, secret},
                            {deployment.url(1), address, secret},
                            "/users/" + protocol::deviceUserId(secret)});
    }
    // Every listener hears the values of `text`, each once.
    const auto expectHeard = [&](const std::string& text) {
        for (Account& account : accounts) {
            std::set<uint64_t> heard;
            while (heard.size() < kListeners) {
                const std::optional<protocol::Answer> answer = account.here.attacker->answer(account.here.link, 20s);
                ASSERT_TRUE(answer) << heard.size() << " of " << kListeners << " heard " << text;
                if (answer->id < 100)
                    continue;
                EXPECT_EQ(protocol::toJson(answer->value), R"({"t":")" + text + R"("})");
                EXPECT_TRUE(heard.insert(answer->id).second);
            }
        }
    };
    uint64_t serial = 0;
    const auto update = [&](SignedInLink& link, const std::string& home, const std::string& text) {
        link.attacker->send(link.link,
                            {++serial, protocol::Update{{"texts", static_cast<int64_t>(serial)}, home, textsOf(text)}});
    };
    for (Account& account : accounts) {
        update(account.there, account.home, "a");
        const std::optional<protocol::Answer> filled = account.there.attacker->answer(account.there.link);
        ASSERT_TRUE(filled);
        ASSERT_EQ(filled->error, 0);
        for (int listener = 0; listener < kListeners; ++listener)
            account.here.attacker->send(
                account.here.link,
                {100 + static_cast<uint64_t>(listener),
                 protocol::Listen{{.path = account.home + "/l" + std::to_string(listener), .orderedBy = {}}}});
    }
    expectHeard("a");
    for (Account& account : accounts)
        update(account.there, account.home, "b");
    const auto across = std::chrono::steady_clock::now();
    expectHeard("b");
    const auto here = std::chrono::steady_clock::now();
    for (Account& account : accounts)
        update(account.here, account.home, "c");
    expectHeard("c");
    const auto end = std::chrono::steady_clock::now();
    std::printf("%zu listened paths heard across within %lld ms, here within %lld ms\n", kAccounts * kListeners,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(here - across).count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - here).count()));
    EXPECT_LE(end - here, kHeardHereMax);
}

// An account keeps the answers' thread busy with a long queue: it listens to its own record of 3 MB in views of its
// own, written through the second server every 50 ms, so that each write has every view encoded again, and reads
// that record from links in several networks over and over, in orders and limits of its own, so that no read shares
// another's copy. Beside it, many listened paths or few. A write of a player through the second server still reaches
// that player's listener on the first within the same bound as beside idle paths alone.
TEST(HostileSharedStore, ChangesCrossBetweenServersBesideALongQueueOfAnswers)
{
    constexpr int kEntries = 8'000;
    constexpr size_t kTextBytes = 300;
    constexpr int kEntriesPerFill = 2'500;
    // The account's reading links, each in a network of its own, whose answers take turns of their own on the
    // answers' thread: with its listening and writing links, within the tokens that an account holds.
    constexpr int kReadingNetworks = 12;
    constexpr int kReadingLinksPerNetwork = 1;
    constexpr int kReadsOnTheWay = 16;
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int listenersPerAccount;
    };
    const Shape shapes[] = {
        {"a long queue of answers, no other listener", 0, 0, 0},
        {"a long queue of answers beside 5,120 idle listened paths", 40, 8, 16},
        {"a long queue of answers beside 20,480 idle listened paths", 40, 8, 64},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::TwoServersOnPostgres);
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const std::string home = "/users/" + protocol::deviceUserId(secret);
        Attacker here(deployment.url(0), "127.2.0.1");
        Attacker there(deployment.url(1), "127.2.0.1");
        const size_t writer = there.open().value();
        ASSERT_EQ(there.signIn(writer, secret), 0);
        uint64_t writerId = 100;
        int64_t serial = 0;
        const auto update = [&](const std::string& base, Variant values) {
            there.send(writer, {++writerId, protocol::Update{{"queue", ++serial}, base, std::move(values)}});
            const std::optional<protocol::Answer> answer = there.answer(writer);
            return answer ? answer->error : -1;
        };
        for (int first = 0; first < kEntries; first += kEntriesPerFill) {
            Variant entries;
            for (int entry = first; entry < std::min(kEntries, first + kEntriesPerFill); ++entry)
                entries.mutable_map()["e" + std::to_string(10'000 + entry)] =
                    Variant::Map{{"v", int64_t{kEntries - entry}}, {"t", std::string(kTextBytes, 't')}};
            ASSERT_EQ(update(home + "/a", std::move(entries)), 0);
        }
        const size_t listening = here.open().value();
        ASSERT_EQ(here.signIn(listening, secret), 0);
        for (uint32_t listener = 1; listener <= protocol::kMaxListenersPerAccount; ++listener)
            here.send(listening, {listener, protocol::Listen{{.path = home + "/a", .limit = listener * 100}}});
        std::vector<std::unique_ptr<Attacker>> readers;
        std::vector<std::pair<Attacker*, size_t>> reading;
        for (int network = 0; network < kReadingNetworks; ++network) {
            readers.push_back(
                std::make_unique<Attacker>(deployment.url(0), "127.2." + std::to_string(1 + network) + ".1"));
            for (int link = 0; link < kReadingLinksPerNetwork; ++link) {
                reading.emplace_back(readers.back().get(), readers.back()->open().value());
                ASSERT_EQ(readers.back()->signIn(reading.back().second, secret), 0);
            }
        }
        IdleListeners idle(deployment.url(0), shape.networks, shape.addressesPerNetwork, shape.listenersPerAccount);
        EXPECT_EQ(idle.failures, 0u);

        std::atomic<bool> isDone = false;
        std::atomic<int> written = 0;
        std::atomic<int> read = 0;
        std::atomic<int> wrong = 0;
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            while (!isDone) {
                wrong += update(home + "/a/e10000", Variant::Map{{"v", int64_t{written++}}}) != 0;
                here.drop(listening);
                std::this_thread::sleep_for(50ms);
            }
        });
        for (const auto& [reader, link] : reading)
            threads.emplace_back([&, reader = reader, link = link] {
                uint64_t id = 1'000;
                const auto send = [&] {
                    ++id;
                    const uint32_t limit = kEntries / 2 + static_cast<uint32_t>(id % (kEntries / 2));
                    reader->send(link, {id, protocol::Read{.path = home + "/a", .orderedBy = "v", .limit = limit}});
                };
                for (int sent = 0; sent < kReadsOnTheWay; ++sent)
                    send();
                // Once the crossings are timed and a read has been answered, the reads still on the way are left to
                // the server as their links close: taking in those megabytes too made the test last twice as long.
                while (!isDone || read == 0) {
                    const std::optional<protocol::Answer> answer = reader->answer(link);
                    if (!answer)
                        return;
                    ++read;
                    wrong += answer->error != 0;
                    send();
                }
            });
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        std::printf("%s: ", shape.name);
        expectWritesCrossSoon(deployment, kHeardAcrossMax, [&] { return std::chrono::steady_clock::now() < until; });
        isDone = true;
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d writes of its record, %d reads of it, %d failed\n", shape.name, written.load(), read.load(),
                    wrong.load());
        EXPECT_GT(read, 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(idle.openCount(), idle.links.size());
    }
}

} // namespace
