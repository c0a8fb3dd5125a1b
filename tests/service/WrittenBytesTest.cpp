#include "service/database/WrittenBytes.h"
#include "platform/protocol/Limits.h"
#include "service/Environment.h"
#include "service/accounts/ByteBudgets.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace protocol;
using service::WrittenBytes;
using testing::HasSubstr;

namespace {

// One write asked for, or what an earlier one took given back, after `laterMs` more of the clock.
struct Step {
    const char* uid;
    const char* address;
    const char* network;
    size_t bytes;
    // What a refusal says, or nothing where the write is let through.
    const char* refusal = nullptr;
    // Where it is not -1, the step gives back what that earlier step took instead.
    int giveBackOf = -1;
    int64_t laterMs = 0;
};

struct Case {
    const char* name;
    // Bytes a second of an account, of an address (a network holds 8 addresses' share), and of all accounts, whose
    // quarter of a second holds a quarter of it.
    size_t perAccount;
    size_t perAddress;
    size_t inAll;
    std::vector<Step> steps;
};

constexpr size_t kLots = size_t{1} << 40;
// What a share of 1,000 bytes a second may write at once.
constexpr size_t kBurstOf1000 = 1'000 * kWrittenByteBurstSeconds;
constexpr int64_t kQuarter = kWrittenShareOfAllTime.count();

const Case kCases[] = {
    {"an account writes its burst at once, then what fills again; another of its address writes all the same",
     kDefaultWrittenBytesPerAccount,
     kLots,
     kLots,
     {{"solo", "10.0.0.1", "10.0.0", kDefaultWrittenBytesPerAccount* kWrittenByteBurstSeconds},
      {"solo", "10.0.0.1", "10.0.0", 100'000, "the writes of its account bring more than 262144 bytes a second"},
      {"sibling", "10.0.0.1", "10.0.0", 100'000},
      {"solo", "10.0.0.1", "10.0.0", 100'000, nullptr, -1, 400}}},
    {"each bound is named: the address's, then the network's",
     kLots,
     1'000,
     kLots,
     {{"a", "10.0.0.1", "10.0.0", kBurstOf1000},
      {"b", "10.0.0.1", "10.0.0", 1, "the writes of the accounts of its address bring more than 1000 bytes a second"},
      {"c", "10.0.0.2", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.3", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.4", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.5", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.6", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.7", "10.0.0", kBurstOf1000},
      {"c", "10.0.0.8", "10.0.0", kBurstOf1000},
      {"d", "10.0.0.9", "10.0.0", 10, "the writes of the accounts of its network bring more than 8000 bytes a second"},
      {"e", "10.0.1.1", "10.0.1", 10}}},
    {"what a refused write took comes back to its budgets exactly",
     1'000,
     kLots,
     kLots,
     {{"solo", "10.0.0.1", "10.0.0", kBurstOf1000 / 2},
      {"solo", "10.0.0.1", "10.0.0", kBurstOf1000 / 4},
      {"solo", "10.0.0.1", "10.0.0", kBurstOf1000 / 4, nullptr, 1},
      {"solo", "10.0.0.1", "10.0.0", kBurstOf1000 / 2},
      {"solo", "10.0.0.1", "10.0.0", 1, "the writes of its account"}}},
    // A quarter holds 1,000 bytes of all, and twice that at most.
    {"past the whole, the network that wrote most is refused, never a newcomer; past twice it, all past an even share",
     kLots,
     kLots,
     4'000,
     {{"heavy", "10.0.0.1", "10.0.0", 1'000},
      {"heavy", "10.0.0.1", "10.0.0", 1, "the writes of all accounts bring more than 4000 bytes a second"},
      {"saver", "10.0.1.1", "10.0.1", 400},
      {"other", "10.0.2.1", "10.0.2", 500},
      {"other", "10.0.2.1", "10.0.2", 200, "while they all write 2 times as much"},
      {"heavy", "10.0.0.1", "10.0.0", 1'000, nullptr, -1, kQuarter}}},
    {"a write given back within its quarter no longer counts there, and no longer holds the most of it",
     kLots,
     kLots,
     4'000,
     {{"gone", "10.0.2.1", "10.0.2", 500},
      {"one", "10.0.1.1", "10.0.1", 300},
      {"three", "10.0.3.1", "10.0.3", 300},
      {"four", "10.0.4.1", "10.0.4", 300},
      {"gone", "10.0.2.1", "10.0.2", 500, nullptr, 0},
      {"one", "10.0.1.1", "10.0.1", 150, "the most of any network"}}},
    // Three networks share the quarter, so each an even share of 333 bytes, and two of them bring it to twice the
    // whole; "home" makes a large write in two quarters in a row, as a household's full save about every other quarter
    // may, and "saver" small ones beside them: what their network left of its shares of the quarters before counts
    // toward the present one, and what it spends past its share there comes out of it.
    {"a network within its shares makes large writes in two quarters in a row, and its small ones; one past is refused",
     kLots,
     kLots,
     4'000,
     {{"heavy", "10.0.1.1", "10.0.1", 1'000},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"saver", "10.0.0.1", "10.0.0", 10},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"home", "10.0.0.2", "10.0.0", 500},
      {"crowd", "10.0.2.1", "10.0.2", 500},
      {"saver", "10.0.0.1", "10.0.0", 10},
      {"crowd", "10.0.2.1", "10.0.2", 10, "while they all write 2 times as much"},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"home", "10.0.0.2", "10.0.0", 450},
      {"saver", "10.0.0.1", "10.0.0", 10},
      {"saver", "10.0.0.1", "10.0.0", 30, "while they all write 2 times as much"},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"saver", "10.0.0.1", "10.0.0", 350},
      {"saver", "10.0.0.1", "10.0.0", 10, "while they all write 2 times as much"}}},
    // What a network leaves of its shares gathers through the quarters of a second, those that it writes nothing in
    // among them, up to three shares beside the present one; a network that has written nothing for a second carries
    // nothing.
    {"what a network leaves of its shares gathers for a second, three shares at most, and then is forgotten",
     kLots,
     kLots,
     4'000,
     {{"heavy", "10.0.1.1", "10.0.1", 1'000},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"saver", "10.0.0.1", "10.0.0", 10},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"saver", "10.0.0.1", "10.0.0", 1'333},
      {"saver", "10.0.0.1", "10.0.0", 1, "the writes of all accounts bring more than 4000 bytes a second"},
      {"heavy", "10.0.1.1", "10.0.1", 1'000, nullptr, -1, 5 * kQuarter},
      {"crowd", "10.0.2.1", "10.0.2", 1'000},
      {"saver", "10.0.0.1", "10.0.0", 10},
      {"saver", "10.0.0.1", "10.0.0", 330, "while they all write 2 times as much"}}},
    {"a write given back in a later quarter takes nothing from that quarter",
     kLots,
     kLots,
     4'000,
     {{"one", "10.0.1.1", "10.0.1", 500},
      {"two", "10.0.2.1", "10.0.2", 500},
      {"one", "10.0.1.1", "10.0.1", 600, nullptr, -1, kQuarter},
      {"two", "10.0.2.1", "10.0.2", 300},
      {"one", "10.0.1.1", "10.0.1", 500, nullptr, 0},
      {"one", "10.0.1.1", "10.0.1", 200, "the most of any network"}}},
};

TEST(WrittenBytes, HoldsEachShareAndGivesBackExactlyWhatARefusedWriteTook)
{
    for (const Case& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        int64_t now = 1'000'000;
        service::Environment environment;
        environment.now = [&] { return now; };
        environment.writtenBytesPerAccount = testCase.perAccount;
        environment.writtenBytesPerAddress = testCase.perAddress;
        environment.writtenBytesInAll = testCase.inAll;
        WrittenBytes written(environment);
        std::vector<WrittenBytes::Admitted> admitted(testCase.steps.size());
        for (size_t index = 0; index < testCase.steps.size(); ++index) {
            const Step& step = testCase.steps[index];
            SCOPED_TRACE(index);
            now += step.laterMs;
            if (step.giveBackOf >= 0) {
                written.giveBack(admitted.at(step.giveBackOf));
                continue;
            }
            const std::optional<std::string> refusal =
                written.admit(step.uid, step.address, step.network, step.bytes, &admitted[index]);
            if (!step.refusal) {
                EXPECT_EQ(refusal, std::nullopt);
                continue;
            }
            EXPECT_TRUE(refusal);
            if (refusal)
                EXPECT_THAT(*refusal, HasSubstr(step.refusal));
        }
    }
}

// A turn whose whole is 1,000 and whose overrun is twice that, where "heavy" has spent 600 and "light" 500: past the
// whole, the network that holds the most is refused, and a network that has spent nothing yet in the turn never is,
// however large its first spend, though past the overrun it is refused as every network past an even share is.
TEST(SharesOfTurn, ANetworkThatHasSpentNothingInTheTurnIsNeverTheMost)
{
    using Past = service::SharesOfTurn<std::string>::Past;
    struct Row {
        const char* name;
        const char* network;
        double cost;
        Past past;
        // What the network spends first, within the turn.
        double spentFirst = 0;
    };
    const Row kRows[] = {
        {"a newcomer within an even share", "new", 300, Past::None},
        {"a newcomer past an even share", "new", 400, Past::None},
        {"a newcomer past the most of any network", "new", 700, Past::None},
        {"a newcomer past twice the whole", "new", 1'000, Past::TheOverrun},
        {"a newcomer let past the most, at its next spend", "new", 1, Past::TheMost, 700},
        {"the network that has spent the most", "heavy", 1, Past::TheMost},
        {"a network that has spent something, stepping past the most", "light", 200, Past::TheMost},
        {"a network that has spent something, within the most", "light", 50, Past::None},
    };
    constexpr double kWhole = 1'000;
    constexpr int kOverrun = 2;
    constexpr int64_t kTurnMs = 250;
    constexpr int64_t kNow = 1'000 * kTurnMs;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        service::SharesOfTurn<std::string> shares;
        const auto spend = [&](const std::string& network, double cost) {
            EXPECT_EQ(shares.check(network, network + ".1", network, cost, kWhole, kOverrun, kTurnMs, kNow),
                      Past::None);
            shares.spend(network, network + ".1", network, cost);
        };
        spend("heavy", 600);
        spend("light", 500);
        if (row.spentFirst > 0)
            spend(row.network, row.spentFirst);
        EXPECT_EQ(shares.check(row.network, std::string(row.network) + ".1", row.network, row.cost, kWhole, kOverrun,
                               kTurnMs, kNow),
                  row.past);
    }
}

// Networks that come one after another in a quarter, each writing, or making the relay send, as much as it is let,
// quarter after quarter, with an honest newcomer's save of 300 bytes at the end of each quarter. A quarter that follows
// one of fewer networks (the first, or each after a quarter of one network) may bring them past the overrun by the
// whole times about ln 40; every other stays within the overrun and one whole more, which an even share among the
// quarter's networks alone did not hold them to (4.76 times the whole each); one network alone takes the whole and
// what it carries. What the networks carry into a quarter is what they left of the wholes of the quarters of the
// second before it, one whole at most of each: a quarter, with the quarters of little before it, stays within its own
// bound and one whole more for each quarter since the last in which they wrote as much as they were let, three at
// most.
enum class Owner { Writes, Relay };

struct ComingShape {
    const char* name;
    Owner owner;
    // What is written in each quarter, repeated: 'F' every network writes as much as it is let, 'L' each writes one
    // chunk, to carry the rest of its share, and 'O' one network alone writes as much as it is let.
    const char* quarters;
};

constexpr ComingShape kComingShapes[] = {
    {"writes", Owner::Writes, "F"},
    {"writes between quarters of one network", Owner::Writes, "FO"},
    {"writes between quarters of little", Owner::Writes, "LF"},
    {"writes after three quarters of little", Owner::Writes, "LLLF"},
    {"writes after two quarters of little and one of one network", Owner::Writes, "LLOF"},
    {"relay events", Owner::Relay, "F"},
};

TEST(WrittenBytes, HoldsNetworksThatComeOneAfterAnotherToTheOverrunAndOneWholeMore)
{
    constexpr int kNetworks = 40;
    constexpr size_t kChunk = 1'000;
    constexpr size_t kInAll = 4'000'000;
    constexpr int kMostChunks = 100'000;
    constexpr int kMostCarried = static_cast<int>(kWrittenShareCarriedTime / kWrittenShareOfAllTime) - 1;
    for (const ComingShape& shape : kComingShapes) {
        SCOPED_TRACE(shape.name);
        const bool isRelay = shape.owner == Owner::Relay;
        const int64_t turn = isRelay ? kRelayShareOfAllTime.count() : kWrittenShareOfAllTime.count();
        const int overrun = isRelay ? kRelayOverrunOfAll : kWrittenOverrunOfAll;
        const double whole = static_cast<double>(kInAll) * static_cast<double>(turn) / 1000;
        int64_t now = 1'000'000 * turn;
        service::Environment environment;
        environment.now = [&] { return now; };
        environment.writtenBytesPerAccount = kLots;
        environment.writtenBytesPerAddress = kLots;
        environment.writtenBytesInAll = kInAll;
        WrittenBytes written(environment);
        service::SharesOfTurn<std::string> sent;
        const auto isLet = [&](const std::string& one, const std::string& address, const std::string& network,
                               size_t bytes) {
            if (!isRelay)
                return written.admit(one, address, network, bytes) == std::nullopt;
            const auto cost = static_cast<double>(bytes);
            if (sent.check(network, address, one, cost, whole, overrun, turn, now) != decltype(sent)::Past::None)
                return false;
            sent.spend(network, address, one, cost);
            return true;
        };
        const std::string_view quarters = shape.quarters;
        int networksBefore = 0;
        // The quarters since the last in which every network wrote as much as it was let, whose wholes the networks
        // may carry, and what they wrote in those of little.
        int carried = 0;
        double ofWholeOfLittle = 0;
        for (int quarter = 0; quarter < 8; ++quarter, now += turn) {
            SCOPED_TRACE(quarter);
            const char kind = quarters[static_cast<size_t>(quarter) % quarters.size()];
            const int networks = kind == 'O' ? 1 : kNetworks;
            const bool isLittle = kind == 'L';
            const int mostChunks = isLittle ? 1 : kMostChunks;
            size_t bytesLet = 0;
            for (int network = 0; network < networks; ++network) {
                const std::string name = "10.0." + std::to_string(network);
                int chunks = 0;
                for (; chunks < mostChunks && isLet("heavy" + std::to_string(network), name + ".1", name, kChunk);
                     ++chunks)
                    bytesLet += kChunk;
                EXPECT_LT(chunks, isLittle ? 2 : kMostChunks);
            }
            EXPECT_TRUE(isLet("saver", "10.1.0.1", "10.1.0", 300));
            const double ofWhole = static_cast<double>(bytesLet) / whole;
            std::printf("%s, quarter %d: %d networks wrote %.2f times the whole\n", shape.name, quarter, networks,
                        ofWhole);
            if (networks == 1) {
                EXPECT_GE(ofWhole, 1.0);
                EXPECT_LE(ofWhole, 1.0 + static_cast<double>(carried) / kNetworks);
            } else if (isLittle) {
                EXPECT_LT(ofWhole, 1.0);
            } else {
                const double bound = networksBefore < networks ? overrun + std::log(kNetworks) : overrun + 1.0;
                EXPECT_LE(ofWholeOfLittle + ofWhole, bound + carried);
                EXPECT_GE(ofWhole, overrun);
            }
            networksBefore = networks;
            carried = kind == 'F' ? 0 : std::min(carried + 1, kMostCarried);
            ofWholeOfLittle = isLittle ? ofWholeOfLittle + ofWhole : kind == 'F' ? 0 : ofWholeOfLittle;
        }
    }
}

} // namespace
