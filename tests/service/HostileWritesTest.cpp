#include "platform/protocol/Errors.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/store/SqlConnection.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/LocalSocketTransport.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using namespace firebase::database;
using firebase::Variant;
using testing::HasSubstr;

namespace {

// Bounds on what one account's writes may cost everyone else while it tries to take room that is not its to take.
constexpr auto kHonestP99 = 1s;
constexpr auto kHonestMax = 2s;
constexpr double kServerPeakMb = 512;

// One account writing beside a player who only saves, on a real server.
class HostileWrites : public testing::Test {
protected:
    TestClient& player()
    {
        TestClient& client = _clients.emplace_back(deployment.transport());
        client.signIn();
        return client;
    }

    Deployment deployment{Topology::SocketOnSqlite};

private:
    std::list<TestClient> _clients;
};

// About 240,000 small values, as many a write as one may hold, into the account's own record.
TEST_F(HostileWrites, AFloodOfSmallValuesStopsAtTheRecordsQuota)
{
    constexpr int kWrites = 12;
    Bystanders bystanders(deployment);
    TestClient& attacker = player();

    int refused = 0;
    std::string refusal;
    for (int write = 0; write < kWrites; ++write) {
        Variant values;
        for (size_t value = 0; value < protocol::kMaxValuesPerWrite; ++value)
            values.mutable_map()["v" + std::to_string(write * protocol::kMaxValuesPerWrite + value)] = 1;
        const auto future = attacker.at(attacker.home() + "/pile").UpdateChildren(values);
        if (attacker.await(future) == kErrorTooLarge) {
            ++refused;
            refusal = future.error_message();
        }
    }
    EXPECT_GE(refused, kWrites / 2);
    EXPECT_THAT(refusal, HasSubstr("quota of " + std::to_string(protocol::kDefaultRecordQuotaBytes) + " bytes"));

    // The owner still reads the record whole, and saves into it what fits.
    const auto record = attacker.at(attacker.home()).GetValue();
    ASSERT_EQ(attacker.await(record), 0) << record.error_message();
    EXPECT_LE(protocol::toJson(record.result()->value()).size(), protocol::kDefaultRecordQuotaBytes);
    EXPECT_EQ(attacker.set(attacker.home() + "/gold", "1"), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// The entry that the account may write in a best list, padded with 66 values of 256 KB, four a write.
TEST_F(HostileWrites, APaddedBestListEntryLeavesTheTopListSmall)
{
    constexpr int kPads = 66;
    constexpr size_t kShown = 20;
    Bystanders bystanders(deployment);
    TestClient& attacker = player();
    TestClient& reader = player();
    ASSERT_EQ(reader.update("/ranking/ri5/best/" + reader.uid(), R"({"score": 10, "nick": "Mina", "data": "5 12"})"),
              0);

    const std::string entry = "/ranking/ri5/best/" + attacker.uid();
    ASSERT_EQ(attacker.update(entry, R"({"score": 99, "nick": "Pad", "data": "1"})"), 0);
    int accepted = 0;
    for (int pad = 0; pad < kPads; pad += 4) {
        Variant values;
        for (int value = pad; value < std::min(kPads, pad + 4); ++value)
            values.mutable_map()["pad" + std::to_string(value)] = std::string(protocol::kMaxTextBytes, 'p');
        accepted += attacker.await(attacker.at(entry).UpdateChildren(values)) == 0;
    }
    EXPECT_EQ(accepted, 0);

    const auto top = reader.at("/ranking/ri5/best").OrderByChild("score").LimitToLast(kShown).GetValue();
    ASSERT_EQ(reader.await(top), 0) << top.error_message();
    EXPECT_EQ(top.result()->children_count(), 2u);
    EXPECT_LE(protocol::toJson(top.result()->value()).size(),
              kShown * (protocol::kMaxNickBytes + protocol::kMaxBestDataBytes + 100));
    // The attack may be over within one of the honest player's saves; it goes on saving beside the list it left.
    std::this_thread::sleep_for(1s);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// What the database's data takes: its pages in use, those still in the log among them. The log's file keeps the
// largest size it has had, which follows when its copies into the database happened to run, and is bounded apart.
size_t databaseBytes(const Deployment& deployment)
{
    const auto sql = service::SqlConnection::open(deployment.databaseFile());
    int64_t pages = 0;
    int64_t free = 0;
    int64_t pageBytes = 0;
    sql->begin(service::SqlConnection::Access::Read);
    sql->run("PRAGMA page_count", {}, [&](const service::SqlRow& row) { pages = row.integer(0); });
    sql->run("PRAGMA freelist_count", {}, [&](const service::SqlRow& row) { free = row.integer(0); });
    sql->run("PRAGMA page_size", {}, [&](const service::SqlRow& row) { pageBytes = row.integer(0); });
    sql->commit();
    return static_cast<size_t>((pages - free) * pageBytes);
}

std::string twoDigits(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number % 100);
    return text;
}

// One kind of node outside the record that a player may write, and a write of many of them, each new.
struct OutsideKind {
    const char* name;
    std::function<std::pair<std::string, Variant>(const std::string& uid, int write)> make;
    // How many such writes reach the quota.
    int writes;
};

// Log entries of a kilobyte, join logs of every day and country, and league counters across the tree: as many of
// each as a write holds or may change, write after write. However an account spreads them, it adds no more than its
// quota outside its record, and the refusal names the quota.
TEST_F(HostileWrites, WritesOutsideTheRecordStopAtTheAccountsQuota)
{
    constexpr int kWrites = 30;
    const std::vector<OutsideKind> kinds = {
        {"logs",
         [](const std::string& uid, int write) {
             Variant values;
             for (int entry = 0; entry < 800; ++entry)
                 values.mutable_map()["2601" + twoDigits(write) + "_12" + twoDigits(entry / 100) + twoDigits(entry)] =
                     std::string(1000, 'l');
             return std::pair{"/server/log/shop/" + uid, values};
         },
         kWrites},
        // Each join log is a place of its own, and a write changes at most kMaxClaimsPerWrite of them.
        {"join logs",
         [](const std::string& uid, int write) {
             Variant values;
             for (int entry = 0; entry < static_cast<int>(protocol::kMaxClaimsPerWrite); ++entry) {
                 const int day = write * static_cast<int>(protocol::kMaxClaimsPerWrite) + entry;
                 const std::string country{static_cast<char>('A' + day / 744 % 26), static_cast<char>('A' + day % 2)};
                 values.mutable_map()[twoDigits(day / 62 % 12 + 1) + "/" + twoDigits(day / 2 % 31 + 1) + "/" + country +
                                      "/" + uid] = "gpg en";
             }
             return std::pair{"/server/join/2010", values};
         },
         1'500},
        // As deep as a league's tree goes, for a write moves only a few counters.
        {"league counters",
         [](const std::string&, int write) {
             Variant values;
             for (int entry = 0; entry < static_cast<int>(protocol::kMaxCountersPerWrite); ++entry)
                 values.mutable_map()["s" + std::to_string(write) + "/s" + std::to_string(entry) +
                                      "/s19683/s19683/s19683/s19683/s19683/s19683/s19683/c"] = 1;
             return std::pair{"/league_infinite/li1", values};
         },
         1'000},
    };
    Bystanders bystanders(deployment);
    TestClient& attacker = player();
    const size_t databaseBefore = databaseBytes(deployment);
    const size_t logBefore = deployment.server().log().size();
    for (const OutsideKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int refused = 0;
        std::string refusal;
        for (int write = 0; write < kind.writes; ++write) {
            const auto [base, values] = kind.make(attacker.uid(), write);
            const auto future = attacker.at(base).UpdateChildren(values);
            if (attacker.await(future) == kErrorTooLarge) {
                ++refused;
                refusal = future.error_message();
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_THAT(refusal, HasSubstr("outside its own record, past its quota of " +
                                       std::to_string(protocol::kDefaultOutsideQuotaBytes) + " bytes"));
    }
    const size_t databaseAdded = databaseBytes(deployment) - std::min(databaseBefore, databaseBytes(deployment));
    const size_t logAdded = deployment.server().log().size() - logBefore;
    std::printf("the database grew by %zu bytes, the log by %zu\n", databaseAdded, logAdded);
    EXPECT_LE(databaseAdded, 16u << 20);
    EXPECT_LE(logAdded, 16u << 10);

    // Nor does a write of more values outside the record than the game writes at once cost the others a long wait.
    Variant many;
    for (int entry = 0; entry <= static_cast<int>(protocol::kMaxValuesOutsideRecordPerWrite); ++entry)
        many.mutable_map()["s0/s" + std::to_string(entry) + "/c"] = 1;
    const auto tooMany = attacker.at("/league_rank/li2").UpdateChildren(many);
    EXPECT_EQ(attacker.await(tooMany), kErrorTooLarge);
    EXPECT_THAT(tooMany.error_message(), HasSubstr("values outside the writer's own record"));

    // The player may still save in its own record, and change what it holds outside it.
    EXPECT_EQ(attacker.set(attacker.home() + "/gold", "1"), 0);
    EXPECT_EQ(attacker.set("/server/log/shop/" + attacker.uid() + "/260100_120000", R"("x")"), 0);
    bystanders.expectUnhurt(250ms, kHonestMax, kServerPeakMb);
}

// Nodes outside the record hold only what the game writes there: join logs of a date, a country and a way of signing
// in; logs of a category and a time; and counters that the game has made with a first step up.
TEST_F(HostileWrites, NodesOutsideTheRecordHaveTheShapeThatTheGameWrites)
{
    TestClient& attacker = player();
    const std::string uid = attacker.uid();
    const std::pair<std::string, std::string> refused[] = {
        {"/server/join/26/03/04/KR/" + uid, R"("gpg en")"},
        {"/server/join/2026/13/04/KR/" + uid, R"("gpg en")"},
        {"/server/join/2026/03/00/KR/" + uid, R"("gpg en")"},
        {"/server/join/2026/03/04/kr/" + uid, R"("gpg en")"},
        {"/server/join/2026/03/04/KOR/" + uid, R"("gpg en")"},
        {"/server/join/2026/03/04/KR/" + uid, R"("pad en")"},
        {"/server/join/2026/03/04/KR/" + uid, R"("gpg english")"},
        {"/server/log/" + std::string(protocol::kMaxLogCategoryBytes + 1, 'c') + "/" + uid + "/260304_120000",
         R"("x")"},
        {"/server/log/sh-op/" + uid + "/260304_120000", R"("x")"},
        {"/server/log/shop/" + uid + "/1", R"("x")"},
        {"/server/log/shop/" + uid + "/260304-120000", R"("x")"},
        {"/league_rank/li0/s4/c", "0"},
        {"/league_rank/li0/s4/s1/c", "2"},
    };
    for (const auto& [path, json] : refused)
        EXPECT_NE(attacker.set(path, json), 0) << path << " = " << json;
    EXPECT_EQ(attacker.set("/league_rank/li0/s4/c", "1"), 0);
    EXPECT_EQ(attacker.set("/league_rank/li0/s4/c", "1"), 0);
    EXPECT_EQ(attacker.set("/league_rank/li0/s4/c", "0"), 0);
    EXPECT_EQ(attacker.set("/league_rank/li0/s4/c", "0"), 0);
}

// Writes of a client id that it makes up each time: the account keeps the receipts of its newest writers only.
TEST_F(HostileWrites, AnAccountKeepsTheReceiptsOfItsNewestWritersOnly)
{
    constexpr int kWriters = 200;
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    const std::string uid = protocol::deviceUserId(secret);
    Attacker attacker(deployment.url(), "127.0.0.7");
    const size_t link = attacker.open().value();
    ASSERT_EQ(attacker.signIn(link, secret), 0);
    for (int writer = 0; writer < kWriters; ++writer) {
        const protocol::WriteStamp stamp{protocol::randomDigits(16), 1};
        attacker.send(link, {static_cast<uint64_t>(10 + writer),
                             protocol::Update{stamp, "/users/" + uid, Variant::Map{{"w", int64_t{writer}}}}});
        EXPECT_EQ(attacker.answer(link).value().error, 0);
    }
    const auto sql = service::SqlConnection::open(deployment.databaseFile());
    int64_t receipts = 0;
    sql->begin(service::SqlConnection::Access::Read);
    sql->run("SELECT count(*) FROM receipts WHERE writer >= $1 AND writer < $2", {uid + ' ', uid + '!'},
             [&](const service::SqlRow& row) { receipts = row.integer(0); });
    sql->commit();
    EXPECT_EQ(receipts, protocol::kMaxReceiptsPerAccount);
}

// Many free accounts of a few addresses of one network writing texts of a kilobyte, on a server of its own or spread
// over the two servers of one database, whose quota for each account is 20,000 bytes, and whose networks have the
// share of two addresses.
class ManyAccounts : public testing::TestWithParam<Topology> {
protected:
    static constexpr int64_t kQuota = 20'000;
    static constexpr size_t kText = 1'000;

    // With `quota`, the option of the quota, set to kQuota, and the options `besides`.
    Deployment deploy(const char* quota, std::vector<std::string> besides = {}) const
    {
        std::vector<std::string> options{quota, std::to_string(kQuota), "--addresses-per-network", "2"};
        options.insert(options.end(), besides.begin(), besides.end());
        return Deployment(GetParam(), std::move(options));
    }
    size_t servers() const { return GetParam() == Topology::TwoServersOnPostgres ? 2 : 1; }
};

const auto kServersOfManyAccounts = testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres);
const auto nameOfServers = [](const testing::TestParamInfo<Topology>& info) { return nameOf(info.param); };

// Many free accounts of one address, then of another address of the same network, then of a third, each write five
// new log entries, spread over every server of one database. The accounts of an address stop together at so many
// accounts' quotas, those of a network at its share of addresses, though each account stays within its own; an
// account of another network writes as ever.
class OutsideBytesOfManyAccounts : public ManyAccounts {};

INSTANTIATE_TEST_SUITE_P(, OutsideBytesOfManyAccounts, kServersOfManyAccounts, nameOfServers);

TEST_P(OutsideBytesOfManyAccounts, StopAtTheShareOfTheirAddressAndOfTheirNetwork)
{
    constexpr int kAccounts = 14;
    constexpr int kWritesEach = 3;
    constexpr int kEntries = 5;
    constexpr int64_t kAddressShare = kQuota * static_cast<int64_t>(protocol::kOutsideQuotasPerAddress);
    Deployment deployment = deploy("--outside-quota");
    const size_t servers = this->servers();

    // Makes the accounts of an address, and answers the bytes that their writes were let add and the last refusal.
    const auto fill = [&](const std::string& address, int accounts) {
        std::vector<std::unique_ptr<Attacker>> attackers;
        for (size_t server = 0; server < servers; ++server)
            attackers.push_back(std::make_unique<Attacker>(deployment.url(server), address));
        int64_t added = 0;
        std::string refusal;
        for (int account = 0; account < accounts; ++account) {
            Attacker& attacker = *attackers[account % servers];
            const size_t link = attacker.open().value();
            attacker.send(link, {1, protocol::SignInWithDevice{protocol::randomDigits(protocol::kSecretLength)}});
            const auto signedIn = attacker.answer(link);
            if (!signedIn || signedIn->error != 0) {
                ADD_FAILURE() << "no account from " << address;
                break;
            }
            const std::string base = "/server/log/shop/" + signedIn->value.child("uid").text();
            for (int write = 0; write < kWritesEach; ++write) {
                Variant values;
                int64_t bytes = 0;
                for (int entry = 0; entry < kEntries; ++entry) {
                    const std::string key = "2601" + twoDigits(write + 1) + "_1200" + twoDigits(entry);
                    values.mutable_map()[key] = std::string(kText, 'l');
                    bytes += static_cast<int64_t>(base.size() + 1 + key.size() + kText);
                }
                attacker.send(link, {2 + static_cast<uint64_t>(write),
                                     protocol::Update{{"c" + std::to_string(account), write + 1}, base, values}});
                const auto written = attacker.answer(link);
                if (written && written->error == 0)
                    added += bytes;
                else if (written && written->error == kErrorTooLarge)
                    refusal = written->message;
                else
                    ADD_FAILURE() << "a write from " << address << " failed otherwise";
            }
        }
        return std::pair{added, refusal};
    };
    // What one write adds, within a few bytes: what the quotas may leave unused.
    constexpr int64_t kWrite = kEntries * (kText + 64);

    const auto [first, firstRefusal] = fill("127.0.23.1", kAccounts);
    EXPECT_LE(first, kAddressShare);
    EXPECT_GT(first, kAddressShare - kWrite);
    EXPECT_THAT(firstRefusal, HasSubstr("the accounts of this address would hold"));
    EXPECT_THAT(firstRefusal, HasSubstr("past their quota of " + std::to_string(kAddressShare) + " bytes"));

    // The figures hold over the servers' restarts, and a server that has the store to itself keeps one row of each
    // however often it starts.
    const auto [secondBefore, secondRefusalBefore] = fill("127.0.23.2", kAccounts / 2);
    for (size_t server = 0; server < servers; ++server)
        deployment.restartServer(server);
    const auto [secondAfter, secondRefusal] = fill("127.0.23.2", kAccounts - kAccounts / 2);
    const int64_t second = secondBefore + secondAfter;
    EXPECT_LE(second, kAddressShare);
    EXPECT_GT(second, kAddressShare - kWrite);
    if (GetParam() == Topology::SocketOnSqlite) {
        const auto sql = service::SqlConnection::open(deployment.databaseFile());
        sql->begin(service::SqlConnection::Access::Read);
        for (const std::string source : {"127.0.23.2", "127.0.23.0/24"}) {
            int64_t rows = 0;
            sql->run("SELECT count(*) FROM outside_source_usage WHERE source = $1", {source},
                     [&](const service::SqlRow& row) { rows = row.integer(0); });
            EXPECT_EQ(rows, 1) << source;
        }
        sql->commit();
    }
    Bystanders bystanders(deployment);
    const auto [third, thirdRefusal] = fill("127.0.23.3", kAccounts);
    EXPECT_LE(first + second + third, 2 * kAddressShare);
    EXPECT_THAT(thirdRefusal, HasSubstr("the accounts of this network would hold"));

    // An account of another network is untouched, and so are the players who only save.
    const auto [elsewhere, elsewhereRefusal] = fill("127.0.24.1", 1);
    EXPECT_GE(elsewhere, kWritesEach * kEntries * static_cast<int64_t>(kText));
    EXPECT_EQ(elsewhereRefusal, "");
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// Accounts made one after another from one address, each writing into its own record through the servers in turn.
class RecordWriters {
public:
    struct Account {
        // Its links, one on each server where it signed in on every one.
        std::vector<std::pair<Attacker*, size_t>> links;
        std::string home;
        int64_t serial = 0;
    };

    RecordWriters(const Deployment& deployment, size_t servers, const std::string& address) : _address(address)
    {
        for (size_t server = 0; server < servers; ++server)
            _attackers.push_back(std::make_unique<Attacker>(deployment.url(server), address));
    }

    // A new account, signed in on the next server, or on every one with the first of them next.
    Account& add(bool onEveryServer = false)
    {
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        Account& account = _accounts.emplace_back(Account{{}, "/users/" + protocol::deviceUserId(secret)});
        for (size_t server = 0; server < (onEveryServer ? _attackers.size() : 1); ++server) {
            Attacker& attacker = *_attackers[(_accounts.size() - 1 + server) % _attackers.size()];
            const size_t link = attacker.open().value();
            if (attacker.signIn(link, secret) != 0)
                throw std::runtime_error("no account from " + _address);
            account.links.emplace_back(&attacker, link);
        }
        return account;
    }

    Account& operator[](size_t account) { return _accounts.at(account); }

    // Answers the write's error, and keeps the message of one that was refused as too large.
    int update(Account& account, const std::string& base, Variant values, size_t through = 0)
    {
        ++account.serial;
        const auto [attacker, link] = account.links.at(through % account.links.size());
        attacker->send(link, {static_cast<uint64_t>(account.serial),
                              protocol::Update{{"filler", account.serial}, base, std::move(values)}});
        const auto answer = attacker->answer(link);
        if (!answer)
            return -1;
        if (answer->error == kErrorTooLarge)
            refusal = answer->message;
        return answer->error;
    }

    std::string refusal;

private:
    std::string _address;
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::deque<Account> _accounts;
};

// Many free accounts of one address, then of two more addresses of the same network, each filling its own record as
// far as its quota lets it, spread over every server of one database. The accounts of an address stop together at so
// many accounts' record quotas, and those of a network at its share of addresses, though each account stays within
// its own: an account that rewrites what it holds costs its address nothing more, and one that removes it gives it
// back, over restarts too. An account of another network fills its record as ever.
class RecordBytesOfManyAccounts : public ManyAccounts {};

INSTANTIATE_TEST_SUITE_P(, RecordBytesOfManyAccounts, kServersOfManyAccounts, nameOfServers);

TEST_P(RecordBytesOfManyAccounts, StopAtTheShareOfTheirAddressAndOfTheirNetwork)
{
    constexpr int kAccounts = 12;
    constexpr int kMostWrites = 6;
    constexpr int kEntries = 4;
    constexpr int64_t kAddressShare = kQuota * static_cast<int64_t>(protocol::kRecordQuotasPerAddress);
    // Room outside the record for no log entry at all.
    constexpr int64_t kOutsideQuota = 500;
    Deployment deployment = deploy("--record-quota", {"--outside-quota", std::to_string(kOutsideQuota)});
    const size_t servers = this->servers();
    Bystanders bystanders(deployment);

    // A write of the account's, and the bytes that it puts into the record.
    const auto pile = [&](const RecordWriters::Account& account, int write) {
        Variant values;
        int64_t bytes = 0;
        for (int entry = 0; entry < kEntries; ++entry) {
            const std::string key = "w" + std::to_string(write) + "e" + std::to_string(entry);
            values.mutable_map()[key] = std::string(kText, 'r');
            bytes += static_cast<int64_t>(account.home.size() + std::string_view("/pile/").size() + key.size() + kText);
        }
        return std::pair{std::move(values), bytes};
    };
    // Each new account writes until it is refused, and the bytes that the accounts were let add are answered.
    const auto fill = [&](RecordWriters& writers, int accounts) {
        int64_t added = 0;
        for (int number = 0; number < accounts; ++number) {
            RecordWriters::Account& account = writers.add();
            for (int write = 0; write < kMostWrites; ++write) {
                auto [values, bytes] = pile(account, write);
                const int error = writers.update(account, account.home + "/pile", std::move(values));
                EXPECT_TRUE(error == 0 || error == kErrorTooLarge) << error;
                if (error != 0)
                    break;
                added += bytes;
            }
        }
        return added;
    };
    // What one write adds, within a few bytes: what the quotas may leave unused.
    constexpr int64_t kWrite = kEntries * (kText + 64);
    const std::string addressRefusal = "past the record quota of this address, " + std::to_string(kAddressShare);
    const std::string networkRefusal = "past the record quota of this network, " + std::to_string(2 * kAddressShare);

    RecordWriters first(deployment, servers, "127.0.23.1");
    // Writes into the record that the outside quota refuses, for the log entry beside them, count nothing.
    RecordWriters::Account& mixer = first.add();
    for (int write = 0; write < 40; ++write) {
        const std::string uid = mixer.home.substr(std::string_view("/users/").size());
        const Variant values = Variant::Map{
            {"users/" + uid + "/mixed/k" + std::to_string(write), std::string(kText, 'm')},
            {"server/log/shop/" + uid + "/2601" + twoDigits(write % 28 + 1) + "_120000", std::string(kText, 'l')}};
        EXPECT_EQ(first.update(mixer, "", values), kErrorTooLarge);
    }
    EXPECT_THAT(first.refusal, HasSubstr("outside its own record"));
    const int64_t firstAdded = fill(first, kAccounts);
    EXPECT_LE(firstAdded, kAddressShare);
    EXPECT_GT(firstAdded, kAddressShare - kWrite);
    EXPECT_THAT(first.refusal, HasSubstr(addressRefusal));
    // The first account that filled its record writes again what it holds, which takes no more room; then it removes
    // all four writes of it, which leaves room for three more of another account of its address.
    EXPECT_EQ(first.update(first[1], first[1].home + "/pile", pile(first[1], 0).first), 0);
    EXPECT_EQ(first.update(first[1], first[1].home, Variant::Map{{"pile", Variant()}}), 0);
    RecordWriters::Account& later = first.add();
    for (int write = 0; write < 3; ++write)
        EXPECT_EQ(first.update(later, later.home + "/pile", pile(later, write).first), 0) << "write " << write;

    RecordWriters second(deployment, servers, "127.0.23.2");
    const int64_t secondAdded = fill(second, kAccounts);
    EXPECT_LE(secondAdded, kAddressShare);
    EXPECT_GT(secondAdded, kAddressShare - kWrite);
    RecordWriters third(deployment, servers, "127.0.23.3");
    const int64_t thirdAdded = fill(third, kAccounts);
    EXPECT_LT(thirdAdded, 2 * kWrite);
    EXPECT_THAT(third.refusal, HasSubstr(networkRefusal));

    // An account of another network is untouched, and so are the players who only save.
    RecordWriters elsewhere(deployment, servers, "127.0.24.1");
    EXPECT_GT(fill(elsewhere, 1), kQuota - kWrite);
    EXPECT_THAT(elsewhere.refusal, HasSubstr("past its quota of " + std::to_string(kQuota) + " bytes"));
    std::printf("the records took %lld, %lld and %lld bytes from the three addresses\n",
                static_cast<long long>(firstAdded), static_cast<long long>(secondAdded),
                static_cast<long long>(thirdAdded));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);

    // What the accounts of the network hold is counted in the database, and servers that start again find it.
    for (size_t server = 0; server < servers; ++server)
        deployment.restartServer(server);
    RecordWriters restarted(deployment, servers, "127.0.23.1");
    EXPECT_LT(fill(restarted, 2), kWrite);
    EXPECT_THAT(restarted.refusal, HasSubstr(networkRefusal));
}

// How the accounts of a shape fill their records.
enum class Filling {
    // With new values, each at a path of its own.
    NewValues,
    // With values that each grow large through one server, shrink through the other and grow again through the first,
    // which did not write what it replaces then.
    RegrownThroughTheOtherServer,
};

struct RecordShape {
    const char* name;
    Filling filling;
    // The addresses of one network, one after the other, whose accounts fill their records.
    int addresses;
    // The quota that the last of them is refused by.
    const char* refusedBy;
};

constexpr RecordShape kRecordShapes[] = {
    {"NewValuesOfAnAddress", Filling::NewValues, 1, "address"},
    {"NewValuesOfANetwork", Filling::NewValues, 3, "network"},
    {"RegrownValuesOfAnAddress", Filling::RegrownThroughTheOtherServer, 1, "address"},
    {"RegrownValuesOfANetwork", Filling::RegrownThroughTheOtherServer, 3, "network"},
};

void PrintTo(const RecordShape& shape, std::ostream* out)
{
    *out << shape.name;
}

class RecordBytesOfShapes : public testing::TestWithParam<std::tuple<Topology, RecordShape>> {};

INSTANTIATE_TEST_SUITE_P(RecordBytesOfManyAccounts, RecordBytesOfShapes,
                         testing::Combine(testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                                          testing::ValuesIn(kRecordShapes)),
                         [](const auto& info) {
                             return nameOf(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// The accounts of an address, made one after another and each filling its record until refused, hold no more than the
// address's share together, whichever server wrote what their writes replace; and those of a network no more than its
// share. What they hold is followed here write by write, from the writes that were let through.
TEST_P(RecordBytesOfShapes, StopAtTheirShare)
{
    constexpr int64_t kQuota = 20'000;
    constexpr int kMostAccounts = 12;
    constexpr int kMostValues = 40;
    constexpr size_t kLarge = 3'000;
    constexpr size_t kSmall = 10;
    constexpr int64_t kAddressShare = kQuota * static_cast<int64_t>(protocol::kRecordQuotasPerAddress);
    constexpr int64_t kNetworkShare = 2 * kAddressShare;
    // What one value may hold, path included.
    constexpr int64_t kValue = kLarge + 64;
    const auto [topology, shape] = GetParam();
    Deployment deployment(topology, {"--record-quota", std::to_string(kQuota), "--addresses-per-network", "2"});
    const size_t servers = topology == Topology::TwoServersOnPostgres ? 2 : 1;
    Bystanders bystanders(deployment);

    const bool isRegrown = shape.filling == Filling::RegrownThroughTheOtherServer;
    int64_t networkHeld = 0;
    std::string refusal;
    for (int address = 0; address < shape.addresses; ++address) {
        RecordWriters writers(deployment, servers, "127.0.25." + std::to_string(address + 1));
        int64_t addressHeld = 0;
        for (int number = 0; number < kMostAccounts; ++number) {
            RecordWriters::Account& account = writers.add(isRegrown);
            int64_t held = 0;
            // Writes the value through the link, and answers whether it was let through.
            std::map<std::string, int64_t> values;
            const auto write = [&](const std::string& key, size_t size, size_t through) {
                const int error = writers.update(account, account.home + "/pile",
                                                 Variant::Map{{key, std::string(size, 'r')}}, through);
                EXPECT_TRUE(error == 0 || error == kErrorTooLarge) << error;
                if (error != 0)
                    return false;
                const auto bytes =
                    static_cast<int64_t>(account.home.size() + std::string_view("/pile/").size() + key.size() + size);
                held += bytes - std::exchange(values[key], bytes);
                return true;
            };
            for (int value = 0; value < kMostValues; ++value) {
                const std::string key = "v" + std::to_string(value);
                if (!write(key, kLarge, 0) || (isRegrown && (!write(key, kSmall, 1) || !write(key, kLarge, 0))))
                    break;
            }
            EXPECT_LE(held, kQuota) << account.home;
            addressHeld += held;
            // An account that was let write nothing shows that the address or network has no room left.
            if (held == 0)
                break;
        }
        refusal = writers.refusal;
        EXPECT_LE(addressHeld, kAddressShare) << "address " << address;
        networkHeld += addressHeld;
        std::printf("the accounts of address %d hold %lld bytes\n", address, static_cast<long long>(addressHeld));
        // The first addresses of a network take their own shares whole.
        if (address + 1 < shape.addresses || shape.addresses == 1)
            EXPECT_GT(addressHeld, kAddressShare - kValue) << "address " << address;
    }
    EXPECT_LE(networkHeld, kNetworkShare);
    if (shape.addresses > 1)
        EXPECT_GT(networkHeld, kNetworkShare - 2 * kValue);
    EXPECT_THAT(refusal, HasSubstr(std::string("past the record quota of this ") + shape.refusedBy + ", " +
                                   std::to_string(std::string_view(shape.refusedBy) == "address" ? kAddressShare
                                                                                                 : kNetworkShare)));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// Accounts replacing the same four texts, random and so incompressible, back to back: no record ever holds more than
// its four texts, so no quota refuses them, but each write brings the store as much again of old rows and log, which
// PostgreSQL's autovacuum never caught up with (one account of texts of 256 KiB: 76 MB a second on one server). What
// they may write is held to the share of the bound that holds them, over time, on each server that they write
// through, and the database grows by about that much; the owner still saves.
enum class WrittenBound { Account, Address, Network, All };

// So many networks of so many addresses, each with so many accounts, each writing through every server texts of this
// many bytes, four a write, until the bound refuses them.
struct WrittenBytesAttack {
    WrittenBound bound;
    int networks = 1;
    int addresses = 1;
    int accounts = 1;
    size_t textBytes = protocol::kMaxTextBytes - 64;
};

// The attacks that one deployment serves at once, each from networks of its own.
struct WrittenBytesShape {
    const char* name;
    std::vector<WrittenBytesAttack> attacks;
};

// The shares of the attacks of more than one account are small, so that they are reached within a second: an
// account's 32 KiB a second, its address's two accounts' share, and a network two addresses' share; all accounts
// together 1 MiB, where their own shares are lifted.
constexpr size_t kSmallShare = 32 * 1024;
constexpr size_t kSmallInAll = 1024 * 1024;

const WrittenBytesShape kWrittenBytesShapes[] = {
    {"OneAccount", {{WrittenBound::Account}}},
    {"AccountsOfOneAddressBesideAddressesOfOneNetwork",
     {{WrittenBound::Address, 1, 1, 6}, {WrittenBound::Network, 1, 6, 2}}},
    {"FortyNetworks", {{WrittenBound::All, 40, 1, 1, 16 * 1024}}},
};

class WrittenBytesOfShapes : public testing::TestWithParam<Topology> {};

INSTANTIATE_TEST_SUITE_P(HostileWrites, WrittenBytesOfShapes,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

// What the databases of the cluster take on its disk.
int64_t clusterBytes(const PostgresCluster& cluster)
{
    const std::string url = cluster.url() + "?passfile=" + cluster.passwordFile();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(url.c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(connection.get(), "SELECT sum(pg_database_size(datname))::bigint FROM pg_database"), PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    return std::stoll(PQgetvalue(result.get(), 0, 0));
}

// What an SQLite database takes on its disk, its log included.
int64_t fileBytes(const std::string& database)
{
    int64_t bytes = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        if (std::error_code error; std::filesystem::exists(database + suffix, error))
            bytes += static_cast<int64_t>(std::filesystem::file_size(database + suffix));
    return bytes;
}

// Each shape has servers and a database of its own, on PostgreSQL in one cluster.
TEST_P(WrittenBytesOfShapes, HoldTheDatabasesGrowthToTheirShare)
{
    using namespace std::chrono;
    // Within the sign-ins that a new player a second may make from its address in a minute.
    constexpr auto kMostAttack = 20s;
    constexpr size_t kTexts = 4;
    // What the database takes for each byte written, its indexes, pages and old rows beside the values, and besides.
    constexpr double kGrowthPerByte = 2;
    constexpr int64_t kGrowthBesides = 16'000'000;
    constexpr const char* kRefusals[] = {
        "the writes of its account bring more than ", "the writes of the accounts of its address bring more than ",
        "the writes of the accounts of its network bring more than ", "the writes of all accounts bring more than "};
    const bool isShared = GetParam() == Topology::TwoServersOnPostgres;
    const size_t servers = isShared ? 2 : 1;
    const std::unique_ptr<PostgresCluster> cluster = isShared ? Deployment::makeCluster() : nullptr;
    std::mt19937_64 random(7);
    int firstNetwork = 31;
    for (const WrittenBytesShape& shape : kWrittenBytesShapes) {
        SCOPED_TRACE(shape.name);
        const WrittenBound firstBound = shape.attacks.front().bound;
        std::vector<std::string> settings;
        const auto setting = [&](const char* name, size_t value) {
            settings.insert(settings.end(), {name, std::to_string(value)});
        };
        if (firstBound == WrittenBound::All) {
            setting("--written-bytes-per-account", size_t{1} << 40);
            setting("--written-bytes-per-address", size_t{1} << 40);
            setting("--written-bytes-in-all", kSmallInAll);
        } else if (firstBound != WrittenBound::Account) {
            setting("--written-bytes-per-account", kSmallShare);
            setting("--written-bytes-per-address", 2 * kSmallShare);
            setting("--addresses-per-network", 2);
        }
        Deployment deployment = isShared ? Deployment(*cluster, settings) : Deployment(GetParam(), settings);
        const auto databaseBytes = [&] {
            return isShared ? clusterBytes(*cluster) : fileBytes(deployment.databaseFile());
        };

        struct Writer {
            Writer(std::shared_ptr<protocol::Transport> transport, size_t attack)
                : client(std::move(transport)), attack(attack)
            {
            }
            TestClient client;
            size_t attack;
            std::optional<firebase::Future<void>> inFlight;
        };
        struct OfAttack {
            std::vector<std::string> texts;
            double perSecond = 0;
            seconds lasts{};
            std::string named;
            size_t writers = 0;
            int64_t writtenBytes = 0;
            int made = 0;
            int refused = 0;
            bool isNamed = false;
            std::set<std::string> refusals;
        };
        std::vector<OfAttack> ofAttacks(shape.attacks.size());
        std::list<Writer> writers;
        for (size_t index = 0; index < shape.attacks.size(); ++index) {
            const WrittenBytesAttack& attack = shape.attacks[index];
            OfAttack& of = ofAttacks[index];
            of.texts.assign(2 * kTexts, std::string(attack.textBytes, ' '));
            for (std::string& text : of.texts)
                for (char& c : text)
                    c = static_cast<char>('!' + random() % 90);
            switch (attack.bound) {
            case WrittenBound::Account: of.perSecond = protocol::kDefaultWrittenBytesPerAccount; break;
            case WrittenBound::Address: of.perSecond = 2 * kSmallShare; break;
            case WrittenBound::Network: of.perSecond = 4 * kSmallShare; break;
            case WrittenBound::All: of.perSecond = kSmallInAll; break;
            }
            // The attack goes on past its burst, until its bound refuses it, which a sanitized server comes to later;
            // the small shares are past theirs within a second. That of all accounts lasts as long as an account's, so
            // that the honest player meets it with as many saves as it meets the others' attacks: in two seconds of
            // many networks' writes it made a few dozen, whose 99th percentile was their slowest.
            of.lasts = attack.bound == WrittenBound::Account || attack.bound == WrittenBound::All ? 4s : 2s;
            of.named = kRefusals[static_cast<int>(attack.bound)] + std::to_string(static_cast<size_t>(of.perSecond)) +
                       " bytes a second";
            for (int network = 0; network < attack.networks; ++network, ++firstNetwork)
                for (int address = 0; address < attack.addresses; ++address)
                    for (int account = 0; account < attack.accounts; ++account) {
                        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                        const std::string from =
                            "127.0." + std::to_string(firstNetwork) + "." + std::to_string(address + 1);
                        for (size_t server = 0; server < servers; ++server, ++of.writers)
                            writers
                                .emplace_back(std::make_shared<LocalSocketTransport>(deployment.url(server), from),
                                              index)
                                .client.signIn(secret);
                    }
        }

        std::list<Bystanders> bystanders;
        for (size_t server = 0; server < servers; ++server)
            bystanders.emplace_back(deployment, server);
        SigningIn signingIn(deployment);
        const int64_t before = databaseBytes();
        const auto began = steady_clock::now();
        for (bool isWriting = true; isWriting; std::this_thread::sleep_for(1ms)) {
            isWriting = false;
            for (Writer& writer : writers) {
                OfAttack& of = ofAttacks[writer.attack];
                const WrittenBytesAttack& attack = shape.attacks[writer.attack];
                writer.client.runUntil([] { return true; });
                if (writer.inFlight && writer.inFlight->status() == firebase::kFutureStatusComplete) {
                    ASSERT_TRUE(writer.inFlight->error() == 0 || writer.inFlight->error() == kErrorTooLarge)
                        << writer.inFlight->error_message();
                    if (writer.inFlight->error() == 0) {
                        ++of.made;
                        of.writtenBytes += static_cast<int64_t>(kTexts * attack.textBytes);
                    } else {
                        ++of.refused;
                        const std::string refusal = writer.inFlight->error_message();
                        of.isNamed = of.isNamed || refusal.find(of.named) != std::string::npos;
                        of.refusals.insert(refusal);
                    }
                    writer.inFlight.reset();
                }
                const auto now = steady_clock::now();
                if (!writer.inFlight && (now < began + of.lasts || !of.isNamed) && now < began + kMostAttack) {
                    Variant values;
                    for (size_t text = 0; text < kTexts; ++text)
                        values.mutable_map()["t" + std::to_string(text)] =
                            of.texts[(of.made + of.refused + text) % of.texts.size()];
                    writer.inFlight = writer.client.at(writer.client.home() + "/big").UpdateChildren(values);
                }
                isWriting = isWriting || writer.inFlight;
            }
        }
        const double seconds = duration<double>(steady_clock::now() - began).count();
        const int64_t grown = databaseBytes() - before;
        const milliseconds slowestSignIn = signingIn.stop();
        int64_t shares = 0;
        std::string figures;
        for (size_t index = 0; index < shape.attacks.size(); ++index) {
            const WrittenBytesAttack& attack = shape.attacks[index];
            const OfAttack& of = ofAttacks[index];
            SCOPED_TRACE(of.named);
            // Each server counts what is written through it: a budget's burst and what fills it meanwhile, or all
            // together's overrun and one whole more each quarter, and a write of each network at once.
            const double ofEachServer = attack.bound == WrittenBound::All
                                            ? of.perSecond * (protocol::kWrittenOverrunOfAll + 1) * (seconds + 0.25) +
                                                  static_cast<double>(attack.networks * kTexts * attack.textBytes)
                                            : of.perSecond * (protocol::kWrittenByteBurstSeconds + seconds);
            const auto share = static_cast<int64_t>(static_cast<double>(servers) * ofEachServer);
            shares += share;
            char line[256];
            std::snprintf(line, sizeof line,
                          "\n  %d writes of %zu KiB made and %d refused, %.1f MB written of a share of %.1f MB",
                          of.made, kTexts * attack.textBytes / 1024, of.refused,
                          static_cast<double>(of.writtenBytes) / 1e6, static_cast<double>(share) / 1e6);
            figures += line;
            EXPECT_LE(of.writtenBytes, share + static_cast<int64_t>(of.writers * kTexts * attack.textBytes));
            EXPECT_GT(of.refused, 0);
            EXPECT_TRUE(of.isNamed) << of.named << " is not among " << testing::PrintToString(of.refusals);
        }
        for (const Bystanders& bystander : bystanders)
            figures += "\n  " + bystander.summary();
        std::printf("%s on %s in %.1f s; the database grew %.1f MB; sign-in at most %lld ms%s\n", shape.name,
                    nameOf(GetParam()).c_str(), seconds, static_cast<double>(grown) / 1e6,
                    static_cast<long long>(slowestSignIn.count()), figures.c_str());
        EXPECT_LE(grown, static_cast<int64_t>(kGrowthPerByte * static_cast<double>(shares)) + kGrowthBesides);
        // The owners' own saves are made all the same, once their share has filled again for them: that of all
        // accounts together in the next quarter, for the networks that wrote past theirs in this one are refused.
        if (firstBound == WrittenBound::All)
            std::this_thread::sleep_for(protocol::kWrittenShareOfAllTime);
        for (size_t index = 0; index < shape.attacks.size(); ++index) {
            TestClient& owner = std::ranges::find(writers, index, &Writer::attack)->client;
            EXPECT_EQ(owner.set(owner.home() + "/gold", "1"), 0) << ofAttacks[index].named;
        }
        EXPECT_LE(slowestSignIn, 2s);
        for (Bystanders& bystander : bystanders)
            bystander.expectUnhurt();
    }
}

} // namespace
