// Free accounts of a few addresses of one network fill their records, or what they may hold outside them, until the
// network's share is spent, on SQLite and through two servers of one database. A newcomer of the same network still
// saves, within what an address that holds little may add past the share, while the crowd's addresses that hold more
// are refused. What all networks hold together is held to the database's whole, past which the refusal falls on the
// network that holds most.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <functional>

using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;
using firebase::database::kErrorTooLarge;
using testing::HasSubstr;

namespace {

constexpr int64_t kQuota = 20'000;
// What an address that holds little may hold past its network's share.
constexpr int64_t kFirst = kQuota / static_cast<int64_t>(kQuotaPartsOfAFirst);
const std::string kNetworkRefusal = "past the record quota of this network";
const std::string kNetworkOutsideRefusal = "the accounts of this network would hold";

// An account of its own link, from an address of the attacker's choosing, on one server.
struct Account {
    Account(Deployment& deployment, size_t server, const std::string& address)
        : attacker(std::make_unique<Attacker>(deployment.url(server), address)), link(attacker->open().value())
    {
        const std::string secret = randomDigits(kSecretLength);
        home = "/users/" + deviceUserId(secret);
        EXPECT_EQ(attacker->signIn(link, secret), 0);
    }

    Answer write(const std::string& base, Variant values)
    {
        attacker->send(link, {++serial, Update{{"save", static_cast<int64_t>(serial)}, base, std::move(values)}});
        return attacker->answer(link).value_or(Answer::failure(-1, "no answer"));
    }
    // Sets one value of `bytes` in the record, and answers the answer.
    Answer save(const std::string& key, size_t bytes)
    {
        return write(home, Variant::Map{{key, std::string(bytes, 's')}});
    }
    // Writes so many log entries of `bytes` each, as the game keeps them outside the record.
    Answer log(int entries, size_t bytes)
    {
        Variant values;
        for (int entry = 0; entry < entries; ++entry, ++logged)
            values.mutable_map()["2601" + twoDigits(logged / 3600 % 28 + 1) + "_" + twoDigits(logged / 60 % 60) +
                                 twoDigits(logged % 60) + "00"] = std::string(bytes, 'l');
        return write("/server/log/shop/" + home.substr(std::string_view("/users/").size()), values);
    }
    static std::string twoDigits(int number)
    {
        return std::string(1, char('0' + number / 10)) + char('0' + number % 10);
    }

    std::unique_ptr<Attacker> attacker;
    size_t link;
    std::string home;
    uint64_t serial = 1;
    int logged = 0;
};

class HostileNeighbourRecords : public testing::TestWithParam<Topology> {};

INSTANTIATE_TEST_SUITE_P(, HostileNeighbourRecords,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

TEST_P(HostileNeighbourRecords, ANewcomerSavesBesideTheFullShareOfItsNetwork)
{
    const size_t servers = GetParam() == Topology::TwoServersOnPostgres ? 2 : 1;
    Deployment deployment(GetParam(), {"--record-quota", std::to_string(kQuota), "--addresses-per-network", "2"});
    Bystanders bystanders(deployment);

    // Two addresses, as many as the network's share, fill the records of the accounts that their share holds, each
    // nearly to its quota, through the servers in turn.
    std::vector<std::unique_ptr<Account>> crowd;
    for (int address = 1; address <= 2; ++address)
        for (size_t account = 0; account < kRecordQuotasPerAddress; ++account) {
            crowd.push_back(
                std::make_unique<Account>(deployment, account % servers, "127.0.91." + std::to_string(address)));
            const Answer answer = crowd.back()->save("pile", kQuota - 200);
            ASSERT_EQ(answer.error, 0) << answer.message;
        }
    // A third address of the crowd takes what is left of the share, a little at a time, and then what it may hold
    // past it, until it is refused for the network.
    Account third(deployment, servers - 1, "127.0.91.3");
    int64_t thirdHeld = 0;
    std::string refusal;
    for (size_t bytes = 800; bytes >= 8 && thirdHeld < 2 * kQuota;) {
        const Answer answer = third.save("k" + std::to_string(third.serial), bytes);
        if (answer.error == 0) {
            thirdHeld += static_cast<int64_t>(bytes);
            continue;
        }
        EXPECT_EQ(answer.error, kErrorTooLarge) << answer.message;
        refusal = answer.message;
        bytes /= 2;
    }
    EXPECT_THAT(refusal, HasSubstr(kNetworkRefusal));
    EXPECT_LE(thirdHeld, 2 * 200 * static_cast<int64_t>(kRecordQuotasPerAddress) + kFirst);
    // The crowd's full addresses are refused even a few bytes more.
    const Answer more = crowd.front()->save("more", 20);
    EXPECT_EQ(more.error, kErrorTooLarge);

    // A newcomer of the network saves as the game does, and again larger, within what it may hold past the share;
    // past that, it too is refused, naming the network's share.
    Account newcomer(deployment, servers - 1, "127.0.91.200");
    const Answer first = newcomer.save("progress", 300);
    EXPECT_EQ(first.error, 0) << first.message;
    const Answer again = newcomer.save("progress", kFirst / 2);
    EXPECT_EQ(again.error, 0) << again.message;
    const Answer past = newcomer.save("inventory", kFirst);
    EXPECT_EQ(past.error, kErrorTooLarge);
    EXPECT_THAT(past.message, HasSubstr(kNetworkRefusal));
    // A player of another network saves as ever.
    Account elsewhere(deployment, 0, "127.0.92.1");
    const Answer other = elsewhere.save("pile", kQuota - 200);
    EXPECT_EQ(other.error, 0) << other.message;
    bystanders.expectUnhurt();
}

TEST_P(HostileNeighbourRecords, ANewcomerLogsBesideTheFullShareOfItsNetworkOutsideRecords)
{
    const size_t servers = GetParam() == Topology::TwoServersOnPostgres ? 2 : 1;
    Deployment deployment(GetParam(), {"--outside-quota", std::to_string(kQuota), "--addresses-per-network", "2"});
    Bystanders bystanders(deployment);

    // Two addresses, as many as the network's share, write as many log entries from each account as their share
    // holds, each account nearly to its quota, through the servers in turn.
    std::vector<std::unique_ptr<Account>> crowd;
    for (int address = 1; address <= 2; ++address)
        for (size_t account = 0; account < kOutsideQuotasPerAddress; ++account) {
            crowd.push_back(
                std::make_unique<Account>(deployment, account % servers, "127.0.93." + std::to_string(address)));
            const Answer answer = crowd.back()->log(18, kMaxLogBytes - 24);
            ASSERT_EQ(answer.error, 0) << answer.message;
        }
    // A third address of the crowd takes what is left of the share, a little at a time, until it is refused for the
    // network.
    Account third(deployment, servers - 1, "127.0.93.3");
    std::string refusal;
    for (size_t bytes = 800; bytes >= 8;) {
        const Answer answer = third.log(1, bytes);
        if (answer.error == 0)
            continue;
        EXPECT_EQ(answer.error, kErrorTooLarge) << answer.message;
        refusal = answer.message;
        bytes /= 2;
    }
    EXPECT_THAT(refusal, HasSubstr(kNetworkOutsideRefusal));
    EXPECT_EQ(crowd.front()->log(1, 20).error, kErrorTooLarge);

    // A newcomer of the network logs as the game does, within what it may hold past the share; past that, it too is
    // refused, naming the network's share.
    Account newcomer(deployment, servers - 1, "127.0.93.200");
    const Answer first = newcomer.log(1, 300);
    EXPECT_EQ(first.error, 0) << first.message;
    const Answer past = newcomer.log(2, kFirst / 2);
    EXPECT_EQ(past.error, kErrorTooLarge);
    EXPECT_THAT(past.message, HasSubstr(kNetworkOutsideRefusal));
    // A player of another network logs as ever.
    Account elsewhere(deployment, 0, "127.0.94.1");
    const Answer other = elsewhere.log(18, kMaxLogBytes - 24);
    EXPECT_EQ(other.error, 0) << other.message;
    bystanders.expectUnhurt();
}

// One network fills the database's whole through the servers in turn; past it, that network is refused, naming the
// whole, in and outside records, while a network within an even share of it, a newcomer address of the full network,
// a write that frees bytes, and the honest players' saves are all made, and what the full network held stays.
TEST_P(HostileNeighbourRecords, TheDatabasesWholeRefusesTheNetworkHoldingMost)
{
    const size_t servers = GetParam() == Topology::TwoServersOnPostgres ? 2 : 1;
    constexpr int64_t kWhole = 6 * (kQuota - 200) + 1'000;
    Deployment deployment(GetParam(),
                          {"--record-quota", std::to_string(kQuota), "--database-bytes", std::to_string(kWhole)});
    Bystanders bystanders(deployment);
    const std::string kWholeRefusal = "past an even share of what all may hold there";

    std::vector<std::unique_ptr<Account>> crowd;
    for (size_t account = 0; account < 6; ++account) {
        crowd.push_back(std::make_unique<Account>(deployment, account % servers, "127.0.95.1"));
        const Answer answer = crowd.back()->save("pile", kQuota - 200);
        ASSERT_EQ(answer.error, 0) << answer.message;
    }
    struct Case {
        const char* what;
        std::function<Answer()> write;
        bool isMade;
    };
    Account seventh(deployment, servers - 1, "127.0.95.1");
    Account otherNetwork(deployment, 0, "127.0.96.1");
    Account newcomer(deployment, servers - 1, "127.0.95.200");
    const Case cases[] = {
        {"the full network's next save", [&] { return seventh.save("pile", kQuota - 200); }, false},
        {"the full network's log", [&] { return crowd[1]->log(1, 800); }, false},
        {"a network within its share", [&] { return otherNetwork.save("pile", kQuota / 2); }, true},
        {"a newcomer address of the full network", [&] { return newcomer.save("progress", 300); }, true},
        {"a rewrite that adds nothing", [&] { return crowd[0]->save("pile", kQuota - 200); }, true},
        {"a write that frees bytes", [&] { return crowd[2]->save("pile", 100); }, true},
    };
    for (const Case& test : cases) {
        const Answer answer = test.write();
        if (test.isMade)
            EXPECT_EQ(answer.error, 0) << test.what << ": " << answer.message;
        else {
            EXPECT_EQ(answer.error, kErrorTooLarge) << test.what;
            EXPECT_THAT(answer.message, HasSubstr(kWholeRefusal)) << test.what;
            EXPECT_THAT(answer.message, HasSubstr(std::to_string(kWhole))) << test.what;
        }
    }
    bystanders.expectUnhurt();
}

} // namespace
