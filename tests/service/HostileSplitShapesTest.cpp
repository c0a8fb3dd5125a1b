// Large writes of many networks at once, back to back: whatever waits for the store, every request is answered, and
// the players beside them keep their pace.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Household.h"
#include "support/processes/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;
using std::chrono::steady_clock;

namespace {

// The highest count of open files of each server while it lasts.
class DescriptorSampler {
public:
    explicit DescriptorSampler(Deployment& deployment, size_t servers)
    {
        for (size_t server = 0; server < servers; ++server)
            _pids.push_back(deployment.server(server).pid());
        _peaks.assign(_pids.size(), 0);
        _thread = std::thread([this] {
            while (!_isStopping) {
                for (size_t at = 0; at < _pids.size(); ++at)
                    _peaks[at] = std::max(_peaks[at], filesOpenBy(_pids[at]));
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~DescriptorSampler() { stop(); }
    void stop()
    {
        _isStopping = true;
        if (_thread.joinable())
            _thread.join();
    }
    std::string summary()
    {
        stop();
        std::string text;
        for (const size_t peak : _peaks)
            text += (text.empty() ? "" : ", ") + std::to_string(peak);
        return "descriptors at most " + text;
    }

private:
    std::vector<pid_t> _pids;
    std::vector<size_t> _peaks;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

// Honest players on every server of a deployment, a newcomer signing in every second, and the servers' descriptors.
struct Watch {
    Watch(Deployment& deployment, size_t servers) : signingIn(deployment), descriptors(deployment, servers)
    {
        for (size_t server = 0; server < servers; ++server)
            bystanders.push_back(std::make_unique<Bystanders>(deployment, server));
    }
    void expectUnhurt(const char* shape)
    {
        const auto slowest = signingIn.stop();
        std::string line = std::string(shape) + ": sign-in at most " + std::to_string(slowest.count()) + " ms; " +
                           descriptors.summary();
        for (auto& bystander : bystanders) {
            bystander->stop();
            line += "; " + bystander->summary();
        }
        std::printf("%s\n", line.c_str());
        EXPECT_LE(slowest, HonestBounds{}.signIn * kSanitizedTimeFactor) << line;
        for (auto& bystander : bystanders)
            bystander->expectUnhurt();
    }

    std::vector<std::unique_ptr<Bystanders>> bystanders;
    SigningIn signingIn;
    DescriptorSampler descriptors;
};

std::string address(int network, int host)
{
    return "127.40." + std::to_string(network) + "." + std::to_string(host);
}

// How long the crowd writes, and how many of its addresses do: under a sanitizer fewer networks, whose writes waiting
// still come to more than the whole of answers on their way.
struct Crowd {
    int networks = 40;
    int addressesPerNetwork = 4;
    std::chrono::milliseconds writesFor{2'000};
};

// How long a write may go unanswered before it counts as never answered: the writes that waited for room that only
// running them would free went unanswered for minutes, and under a sanitizer at load a crowd's write may take seconds.
constexpr auto kAnswerWait = std::chrono::seconds(10) * kSanitizedTimeFactor;
constexpr Crowd kCrowd = kIsSanitized ? Crowd{20, 6, 1'000ms} : Crowd{40, 4, 1'000ms};
// Each write is of so many texts, each as large as a text may be less its path, within one request's bytes.
constexpr size_t kTextsPerWrite = protocol::kMaxRequestBytes / protocol::kMaxTextBytes - 1;
constexpr size_t kTextBytes = protocol::kMaxTextBytes - 64;
static_assert(kCrowd.networks * kCrowd.addressesPerNetwork * kTextsPerWrite * kTextBytes >
              protocol::kMaxAnswerBytesOfAllLinks + protocol::kMaxAnswerBytesOfAllLinks / 4);

// Whether the players beside the crowd are held to their pace too, or only to being answered.
enum class Pace { Unchecked, Checked };

void expectAllAnswered(const char* name, int quietNetworks, Pace pace)
{
    SCOPED_TRACE(name);
    Deployment deployment(Topology::SocketOnSqlite);
    // Players of other networks who are signed in and do nothing just now.
    std::vector<std::unique_ptr<SignedInLink>> quiet;
    for (int network = 0; network < quietNetworks; ++network)
        quiet.push_back(std::make_unique<SignedInLink>(
            deployment.url(), "127." + std::to_string(60 + network / 250) + "." + std::to_string(network % 250) + ".1",
            protocol::randomDigits(protocol::kSecretLength)));
    struct Writer {
        std::unique_ptr<SignedInLink> on;
        std::string home;
    };
    std::vector<Writer> writers;
    for (int network = 0; network < kCrowd.networks; ++network)
        for (int host = 1; host <= kCrowd.addressesPerNetwork; ++host) {
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            writers.push_back({std::make_unique<SignedInLink>(deployment.url(), address(network, host), secret),
                               "/users/" + protocol::deviceUserId(secret)});
        }
    // A household's second device, which saves a full inventory.
    HouseholdSaves household(deployment.url(), "127.0.0.2", kAnswerWait * 2);

    std::optional<Watch> watch;
    if (pace == Pace::Checked)
        watch.emplace(deployment, 1);
    household.start();
    std::this_thread::sleep_for(500ms);
    std::atomic<int> made = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> unanswered = 0;
    std::atomic<int> refusedUnnamed = 0;
    std::vector<std::thread> crowd;
    const auto crowdUntil = steady_clock::now() + kCrowd.writesFor;
    for (Writer& writer : writers)
        crowd.emplace_back([&, &writer = writer] {
            Variant texts;
            for (size_t text = 0; text < kTextsPerWrite; ++text)
                texts.mutable_map()["big/t" + std::to_string(text)] = std::string(kTextBytes, 'b');
            // Back to back, each sent once the one before is answered.
            for (int64_t write = 1; steady_clock::now() < crowdUntil; ++write) {
                writer.on->attacker->send(writer.on->link, {static_cast<uint64_t>(write),
                                                            protocol::Update{{"big", write}, writer.home, texts}});
                const auto answer = writer.on->attacker->answer(writer.on->link, kAnswerWait);
                ++(!answer ? unanswered : answer->error == 0 ? made : refused);
                if (!answer)
                    return;
                // A refusal names the bound that it is for.
                if (answer->error != 0 && answer->message.find("more than") == std::string::npos)
                    ++refusedUnnamed;
            }
        });
    for (std::thread& thread : crowd)
        thread.join();
    std::this_thread::sleep_for(500ms);
    household.stop();
    std::printf("%s: %d writes made, %d refused, %d unanswered within %lld s; the household's %s\n", name, made.load(),
                refused.load(), unanswered.load(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kAnswerWait).count()),
                household.summary().c_str());
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(refusedUnnamed, 0);
    EXPECT_GT(made, 0);
    EXPECT_EQ(household.unanswered(), 0u);
    // The household may be refused only for what its own network holds or brings past its share.
    for (const std::string& refusal : household.refusals())
        EXPECT_NE(refusal.find("its network"), std::string::npos) << refusal;
    if (pace == Pace::Unchecked)
        return;
    EXPECT_LE(household.slowestMs(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
    watch->expectUnhurt(name);
}

// Large writes of many networks at once, each within every bound of a request, an account, an address and a network,
// whose bytes waiting for the store come to more than the whole of answers on their way, beside the quiet links of
// many other networks and a household that saves its full inventory every half second: every write is answered, made
// or refused naming its bound, for the requests that wait are held by a whole of their own and never keep themselves
// waiting in that of the answers.
TEST(HostileSplitShapes, LargeWritesOfManyNetworksAtOnceAreAllAnswered)
{
    // With many networks online, each one's even share of the answers' whole is smaller than a full inventory; under
    // a sanitizer, fewer, whose links take long to sign in.
    constexpr int kQuietNetworks = kIsSanitized ? 150 : 400;
    expectAllAnswered("beside quiet networks", kQuietNetworks, Pace::Unchecked);
}

// The same, with the players beside the crowd held to their pace: the household's full save, made in slices, each
// slice a costly job, waits for two of the crowd's costly jobs at most for each, and neither the honest player's small
// saves nor a newcomer's sign-in, of the household's network, count as costly for what the household's slices cost.
// (With the crowd's texts kept in the rows that the tree's searches compare, and the costly jobs taken by what their
// networks had spent alone, the household's saves took 1.3 to 3.5 s at most, and the honest player's 0.5 to 0.65 s.)
TEST(HostileSplitShapes, LargeWritesOfManyNetworksAtOnceKeepOthersPace)
{
    expectAllAnswered("at pace", 0, Pace::Checked);
}

} // namespace

namespace {

// Writes as costly to decode as a message may bring, from the links of many networks, each sent again as soon as it
// is answered: a write one value past a write's bound, refused as it is decoded, and one at the bound, decoded whole
// and refused only for whose record it names. They are sent by another process,
// started for it, so that the attack's own threads take no processor time from this one's honest players.
constexpr const char* kCostlyAttackUrl = "VEXLO_COSTLY_ATTACK_URL";
constexpr const char* kCostlyAttackValues = "VEXLO_COSTLY_ATTACK_VALUES";
constexpr auto kCostlyAttackTime = 3s;
constexpr int kCostlyNetworks = kIsSanitized ? 20 : 40;
constexpr int kCostlyAddressesEach = 4;

} // namespace

// The attacking process's part: signs its links in, says so, and sends until its time is up.
TEST(HostileSplitShapes, DISABLED_CostlyWritesSentFromAnotherProcess)
{
    const char* url = std::getenv(kCostlyAttackUrl);
    const char* valuesSetting = std::getenv(kCostlyAttackValues);
    ASSERT_TRUE(url && valuesSetting);
    const int values = std::atoi(valuesSetting);
    std::vector<std::unique_ptr<SignedInLink>> links;
    for (int network = 0; network < kCostlyNetworks; ++network)
        for (int host = 1; host <= kCostlyAddressesEach; ++host)
            links.push_back(
                std::make_unique<SignedInLink>(url, "127.115." + std::to_string(network) + "." + std::to_string(host),
                                               protocol::randomDigits(protocol::kSecretLength)));
    Variant many;
    for (int value = 0; value < values; ++value)
        many.mutable_map()["v" + std::to_string(value)] = int64_t{value};
    // A record that is not the writer's own, so that nothing of it is stored whatever its count.
    const std::string bytes = protocol::encode({1, protocol::Update{{"many", 1}, "/users/someone", many}});
    std::printf("attack ready\n");
    std::fflush(stdout);
    std::atomic<int> answered = 0;
    std::vector<std::thread> senders;
    const auto until = steady_clock::now() + kCostlyAttackTime;
    for (const auto& link : links)
        senders.emplace_back([&, on = link.get()] {
            while (steady_clock::now() < until && on->attacker->isOpen(on->link)) {
                on->attacker->sendBytes(on->link, bytes);
                if (on->attacker->answer(on->link, 5s))
                    ++answered;
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    std::printf("%d writes answered\n", answered.load());
}

// Beside those writes, a household saves its full inventory, large enough to be decoded where theirs are, and an
// honest player of another network saves small values: both keep their pace. (With each write counted only once
// decoded whole, the household's first save waited 0.45 to 0.63 s, and on two servers of one database every save did.)
TEST(HostileSplitShapes, CostlyWritesOfManyNetworksKeepAHouseholdsPace)
{
    struct Row {
        const char* name;
        size_t values;
    };
    const Row rows[] = {
        {"one value past a write's bound", protocol::kMaxValuesPerWrite + 1},
        {"at a write's bound", protocol::kMaxValuesPerWrite},
    };
    char program[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Deployment deployment(Topology::SocketOnSqlite);
        // Of this process alone, as the builds of one machine may run it at once.
        const std::string log = testing::TempDir() + "costly-writes-attack-" + std::to_string(getpid()) + ".log";
        ChildProcess attack({program, "--gtest_also_run_disabled_tests",
                             "--gtest_filter=HostileSplitShapes.DISABLED_CostlyWritesSentFromAnotherProcess"},
                            log, ChildProcess::User::Same,
                            {std::string(kCostlyAttackUrl) + "=" + deployment.url(),
                             std::string(kCostlyAttackValues) + "=" + std::to_string(row.values)});
        attack.awaitLine("attack ready");
        Bystanders bystanders(deployment);
        HouseholdSaves household(deployment.url(), "127.0.0.2", 20s);
        household.start();
        const int status = attack.wait();
        household.stop();
        household.join();
        bystanders.stop();
        const std::string attackLog = attack.log();
        std::remove(log.c_str());
        std::vector<double> saves = household.savesMs();
        std::ranges::sort(saves);
        ASSERT_FALSE(saves.empty());
        const double p99 = saves[std::min(saves.size() - 1, saves.size() * 99 / 100)];
        const size_t count = attackLog.find(" writes answered");
        const size_t line = count == std::string::npos ? 0 : attackLog.rfind('\n', count) + 1;
        const std::string answered = count == std::string::npos ? "?" : attackLog.substr(line, count - line);
        std::printf("%s: %s writes answered; the household's %s, p99 %.0f ms; %s\n", row.name, answered.c_str(),
                    household.summary().c_str(), p99, bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_EQ(status, 0) << attackLog;
        EXPECT_EQ(household.firstFailure(), "");
        EXPECT_LE(p99, static_cast<double>(HonestBounds{}.saveP99.count() * kSanitizedTimeFactor));
        EXPECT_LE(household.slowestMs(), static_cast<double>(HonestBounds{}.saveMax.count() * kSanitizedTimeFactor));
        bystanders.expectUnhurt();
    }
}
