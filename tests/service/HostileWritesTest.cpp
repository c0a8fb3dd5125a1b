#include "platform/protocol/Errors.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/store/SqlConnection.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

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
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

// What the database's files take on disk.
size_t databaseBytes(const Deployment& deployment)
{
    size_t bytes = 0;
    for (const std::string suffix : {"", "-wal"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(deployment.databaseFile() + suffix, error);
        bytes += error ? 0 : size;
    }
    return bytes;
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
};

// Log entries of a kilobyte, join logs of every day and country, and league counters across the tree: as many of
// each as a write holds, write after write. However an account spreads them, it adds no more than its quota outside
// its record, and the refusal names the quota.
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
         }},
        {"join logs",
         [](const std::string& uid, int write) {
             Variant values;
             for (int entry = 0; entry < 12 * 31 * 2; ++entry) {
                 const std::string country{static_cast<char>('A' + write % 26), static_cast<char>('A' + entry % 2)};
                 values.mutable_map()[twoDigits(entry / 62 + 1) + "/" + twoDigits(entry / 2 % 31 + 1) + "/" + country +
                                      "/" + uid] = "gpg en";
             }
             return std::pair{"/server/join/20" + twoDigits(10 + write), values};
         }},
        {"league counters",
         [](const std::string&, int write) {
             Variant values;
             for (int entry = 0; entry < static_cast<int>(protocol::kMaxValuesOutsideRecordPerWrite); ++entry)
                 values.mutable_map()["s" + std::to_string(write) + "/s" + std::to_string(entry) + "/c"] = 1;
             return std::pair{"/league_infinite/li1", values};
         }},
    };
    Bystanders bystanders(deployment);
    TestClient& attacker = player();
    const size_t databaseBefore = databaseBytes(deployment);
    const size_t logBefore = deployment.server().log().size();
    for (const OutsideKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int refused = 0;
        std::string refusal;
        for (int write = 0; write < kWrites; ++write) {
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

} // namespace
