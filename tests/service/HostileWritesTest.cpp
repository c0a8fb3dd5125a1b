#include "platform/protocol/Errors.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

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

} // namespace
