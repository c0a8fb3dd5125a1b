#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

// A sanitized server takes several times as long for each row, so its costly writes are smaller.
constexpr int kRowShare = kIsSanitized ? 4 : 1;

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInTime = 2s;
constexpr double kServerPeakMb = 512;
constexpr auto kAttackTime = 4s;
// Rounds of a costly crowd after its first, which its figure is the median of.
constexpr int kLaterRounds = 3;
// Small reads before each costly write, which make what an account's jobs cost look small.
constexpr int kCheapReads = 4;

// A crowd of free accounts: so many of each of a few addresses of one network, each signed in on a link of its own.
struct Crowd {
    const char* name;
    std::vector<std::string> addresses;
    int accountsPerAddress;
};

std::vector<std::string> addressesOf(const std::string& network, int count)
{
    std::vector<std::string> addresses;
    for (int host = 1; host <= count; ++host)
        addresses.push_back(network + "." + std::to_string(host));
    return addresses;
}

// As many changes as a write may hold rows for, each opening a chain as deep as a path may go.
protocol::Update costlyWrite(const std::string& home)
{
    std::string chain;
    for (int level = 0; level < 28; ++level)
        chain += "/k";
    Variant values;
    for (int change = 0; change < 1'600 / kRowShare; ++change)
        values.mutable_map()[std::to_string(change) + chain] = int64_t{1};
    return protocol::Update{{protocol::randomDigits(8), 1}, home + "/deep", values};
}

// The links of a crowd, which send their requests all at once, round after round, and wait for all the answers.
class CrowdAttack {
public:
    CrowdAttack(const std::string& url, const Crowd& crowd)
    {
        for (const std::string& address : crowd.addresses) {
            Attacker& attacker = *_attackers.emplace_back(std::make_unique<Attacker>(url, address));
            for (int account = 0; account < crowd.accountsPerAddress; ++account) {
                const std::string secret = protocol::randomDigits(protocol::kSecretLength);
                const size_t link = attacker.open().value();
                if (attacker.signIn(link, secret) != 0)
                    throw std::runtime_error("an account of the crowd could not sign in from " + address);
                _links.push_back({&attacker, link, "/users/" + protocol::deviceUserId(secret)});
            }
        }
    }

    using Round = std::function<std::vector<protocol::Request::Body>(const std::string& home)>;

    // Sends what `round` makes for each link's account, on all the links, and waits for all the answers, round after
    // round until `isDone`. Answers how many of the last requests of the rounds succeeded; each round's time is kept.
    int run(const std::function<bool()>& isDone, const Round& round)
    {
        int succeeded = 0;
        while (!isDone()) {
            const auto began = std::chrono::steady_clock::now();
            size_t sent = 0;
            for (const Link& link : _links) {
                std::vector<protocol::Request::Body> requests = round(link.home);
                sent = requests.size();
                for (protocol::Request::Body& request : requests)
                    link.attacker->send(link.number, {++_lastId, std::move(request)});
            }
            for (const Link& link : _links) {
                for (size_t answer = 1; answer <= sent; ++answer) {
                    const std::optional<protocol::Answer> told = link.attacker->answer(link.number);
                    succeeded += answer == sent && told && told->error == 0;
                }
            }
            _rounds.push_back(std::chrono::steady_clock::now() - began);
        }
        return succeeded;
    }
    int run(std::chrono::milliseconds time, const Round& round)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        return run([until] { return std::chrono::steady_clock::now() >= until; }, round);
    }

    // The rounds after the first, which alone makes what the others then write over.
    size_t laterRounds() const { return _rounds.empty() ? 0 : _rounds.size() - 1; }
    // The median of them: a round that the machine slowed does not count for more than its place.
    std::chrono::milliseconds medianLaterRound() const
    {
        if (laterRounds() == 0)
            return {};
        std::vector<std::chrono::steady_clock::duration> later(_rounds.begin() + 1, _rounds.end());
        std::nth_element(later.begin(), later.begin() + later.size() / 2, later.end());
        return std::chrono::duration_cast<std::chrono::milliseconds>(later[later.size() / 2]);
    }

private:
    struct Link {
        Attacker* attacker;
        size_t number;
        std::string home;
    };

    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<Link> _links;
    uint64_t _lastId = 100;
    std::vector<std::chrono::steady_clock::duration> _rounds;
};

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Times `task` again and again on a thread of its own, a pause between, until stopped, and keeps the slowest. Nothing
// else may use what the task uses meanwhile.
class Timing {
public:
    Timing(std::chrono::milliseconds pause, std::function<void()> task)
        : _thread([this, pause, task = std::move(task)] {
              while (!_isDone) {
                  const auto start = std::chrono::steady_clock::now();
                  try {
                      task();
                  } catch (const std::exception& error) {
                      ADD_FAILURE() << error.what();
                      return;
                  }
                  _slowest = std::max(_slowest.load(), since(start));
                  std::this_thread::sleep_for(pause);
              }
          })
    {
    }

    std::chrono::milliseconds stop()
    {
        _isDone = true;
        if (_thread.joinable())
            _thread.join();
        return _slowest;
    }

    ~Timing() { stop(); }

private:
    std::atomic<bool> _isDone = false;
    std::atomic<std::chrono::milliseconds> _slowest{};
    std::thread _thread;
};

// New players sign in beside the attack, one every half second.
Timing signingIn(Deployment& deployment)
{
    return Timing(500ms, [&deployment] { TestClient(deployment.transport()).signIn(); });
}

// The honest side signs new players in often, all from one address of its own.
const std::vector<std::string> kBesideNewPlayers = {"--device-sign-ins-per-address", "600", "--sign-ups-per-address",
                                                    "600"};

const Crowd kOneAddress{"24 accounts of one address", {"127.0.6.1"}, 24};
const Crowd kOneNetwork{"48 accounts of 8 addresses of one network", addressesOf("127.0.7", 8), 6};
// Spread over many addresses, so that turns shared by address alone do not hold it to those of one account.
const Crowd kAcrossOneNetwork{"48 accounts of 24 addresses of one network", addressesOf("127.0.7", 24), 2};
// A player of another network who makes the same writes as each account of the crowd.
const Crowd kRival{"one account of another network", {"127.0.8.1"}, 1};

class HostileCrowds : public testing::TestWithParam<Topology> {};

// Many free accounts of one address, or of several addresses of one network, each writing what costs the store most
// after reads that cost it nothing. Together they take the turns of one account: a rival of another network who makes
// the same writes waits for about one of theirs for each of its own, where it would wait for one of each account of
// the crowd if they took a turn each (a round of the crowd then takes no longer than the rival's). No batch runs past
// its time for them, so a player of another network who saves small values still saves and signs in quickly, as they
// go before every costly account however the turns are shared.
TEST_P(HostileCrowds, TakeTheTurnsOfOneAccount)
{
    const auto round = [](const std::string& home) {
        std::vector<protocol::Request::Body> requests(kCheapReads, protocol::Read{.path = home + "/none"});
        requests.push_back(costlyWrite(home));
        return requests;
    };
    for (const Crowd& crowd : {kOneAddress, kAcrossOneNetwork}) {
        SCOPED_TRACE(crowd.name);
        Deployment deployment(GetParam(), kBesideNewPlayers);
        CrowdAttack attack(deployment.url(0), crowd);
        CrowdAttack rival(deployment.url(0), kRival);
        Bystanders bystanders(deployment);
        Timing signIns = signingIn(deployment);
        // The crowd's first round makes what the others write over, so it goes on past it for a few rounds more, and
        // the rival as long as the crowd.
        const auto attackEnds = std::chrono::steady_clock::now() + kAttackTime;
        std::atomic<bool> isCrowdDone = false;
        int rivalStored = 0;
        std::thread rivalWrites([&] { rivalStored = rival.run([&] { return isCrowdDone.load(); }, round); });
        const int stored = attack.run(
            [&] { return std::chrono::steady_clock::now() >= attackEnds && attack.laterRounds() >= kLaterRounds; },
            round);
        isCrowdDone = true;
        rivalWrites.join();
        const auto slowestSignIn = signIns.stop();
        const int accounts = static_cast<int>(crowd.addresses.size()) * crowd.accountsPerAddress;
        std::printf("%s: %d costly writes stored, the later rounds' median %lld ms of %zu; the rival's %d, the median "
                    "%lld ms of %zu; sign-in at most %lld ms\n",
                    crowd.name, stored, static_cast<long long>(attack.medianLaterRound().count()), attack.laterRounds(),
                    rivalStored, static_cast<long long>(rival.medianLaterRound().count()), rival.laterRounds(),
                    static_cast<long long>(slowestSignIn.count()));
        EXPECT_GT(stored, 0);
        EXPECT_GT(rivalStored, 0);
        // Sharing the turns of one account, a round of the crowd takes about half as many of the rival's as the crowd
        // has accounts, or more; an eighth leaves room for a busy machine. Taking a turn of each address, or account,
        // it would take one to two. Each side's rounds after its first, which alone makes rows, are weighed by their
        // median, so that one that the machine slowed does not weigh for all.
        ASSERT_GE(rival.laterRounds(), size_t{kLaterRounds});
        EXPECT_GE(attack.medianLaterRound(), rival.medianLaterRound() * (accounts / 8));
        EXPECT_LE(slowestSignIn, kSignInTime);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }
}

// The accounts of one network each reading a large list in parts, one read after another: a place for a read in
// parts that comes free goes to the network that holds fewest, so a reader of another network waits for one place
// only, and not behind every account of the crowd.
TEST_P(HostileCrowds, ShareThePlacesOfReadsInParts)
{
    constexpr int kEntries = 20'000;
    constexpr int kPerWrite = 6'000;
    const std::string list = "/ranking/ri7/best";
    Deployment deployment(GetParam(), kBesideNewPlayers);
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        for (int first = 0; first < kEntries; first += kPerWrite) {
            Variant values;
            for (int entry = first; entry < std::min(kEntries, first + kPerWrite); ++entry)
                values.mutable_map()["u" + std::to_string(entry)] =
                    Variant::Map{{"score", int64_t{entry}}, {"nick", "player"}, {"data", "1 2"}};
            ASSERT_EQ(boss.await(boss.at(list).UpdateChildren(values)), 0);
        }
    }
    // Ordered by a child that is not indexed, so that the store looks at the whole list in parts.
    const auto largeRead = [list] { return protocol::Read{.path = list, .orderedBy = "nick", .limit = 5}; };
    CrowdAttack attack(deployment.url(0), kOneNetwork);
    Bystanders bystanders(deployment);
    TestClient reader(deployment.transport());
    reader.signIn();
    Timing signIns = signingIn(deployment);
    Timing reads(100ms, [&] {
        const auto top = reader.at(list).OrderByChild("nick").LimitToLast(5).GetValue();
        EXPECT_EQ(reader.await(top), 0) << top.error_message();
    });
    const int read =
        attack.run(kAttackTime, [&](const std::string&) { return std::vector<protocol::Request::Body>{largeRead()}; });
    const auto slowestRead = reads.stop();
    const auto slowestSignIn = signIns.stop();
    std::printf("%d reads of the crowd; the honest read at most %lld ms, sign-in at most %lld ms\n", read,
                static_cast<long long>(slowestRead.count()), static_cast<long long>(slowestSignIn.count()));
    EXPECT_GT(read, 0);
    // A sanitized server is there to find races, and its reads take several times as long.
    EXPECT_LE(slowestRead, kHonestMax * kSanitizedTimeFactor);
    EXPECT_LE(slowestSignIn, kSignInTime);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCrowds,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace
