// Links of many networks that come, bring a large message and go at once, again and again, or that read large lists,
// while an honest player saves beside them: what the server holds for them is let go of as they go or are answered,
// and given back to the system.
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

// The addresses of each of 40 networks, 8 of each, take turns to open a link, send a message as large as a request may
// be, of bytes that are no request, and hang up, the next as soon as one has. The server holds each message, within its
// send budget, until the decoder's thread has had it. Its allocator took them, once a few had been freed, from pools
// that it kept rather than from the system, and kept each pool as large as it had grown: the server grew to 680 to 710
// MB while what it held stayed within its budget, and stayed there after the links had gone. Large blocks now go back
// to the system as they are freed: the server stays near 250 MB, and falls back to about 80 MB once the links have
// gone, where it kept 300 to 410 MB.
TEST(HostileGoneLinks, LargeMessagesOfLinksThatHangUpGiveTheirMemoryBack)
{
    constexpr int kNetworks = 40;
    // Under the sanitizers each network comes from one address: there the shape is tried for its races and its use of
    // memory, not for the server's size, which ThreadSanitizer's shadow makes several times as large, and 320 links
    // copying 1 MiB each under AddressSanitizer leave the machine too busy to time the honest player.
    constexpr int kAddresses = kIsSanitized ? 1 : kDefaultAddressesPerNetwork;
    constexpr auto kAttack = 6s;
    constexpr size_t kSavesForP99 = 200;
    // What the server may still hold once the links have gone and their messages have been decoded.
    constexpr double kServerMbAfter = 128;
    Deployment deployment(Topology::SocketOnSqlite);
    std::vector<std::unique_ptr<Attacker>> attackers;
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 1; address <= kAddresses; ++address)
            attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.90." + std::to_string(network) + '.' +
                                                                                 std::to_string(address)));
    const std::string message(kMaxRequestBytes, 'x');
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::atomic<size_t> sent = 0;
    // On a busy machine each save of the honest player waits longer, so that fewer than a hundred come in the attack's
    // time, and their p99 is the slowest of them (97 saves at load 14 to 19 with ten busy loops beside, one of 530 ms):
    // the attack then goes on until the honest player has made enough for a p99, or for twice its time.
    std::atomic<bool> isOver = false;
    std::thread ending([&, until = steady_clock::now() + kAttack] {
        while (steady_clock::now() < until ||
               (bystanders.figures().saves < kSavesForP99 && steady_clock::now() < until + kAttack))
            std::this_thread::sleep_for(50ms);
        isOver = true;
    });
    // One thread for each network, its addresses sending by turns. A thread for each address kept the machine's
    // processors busy copying on the attack's side, and on a busy machine the honest player's p99 came to its bound
    // and past it (228 to 334 ms); from one thread a network still sends more than the server can decode, and the
    // server grew to 355 to 500 MB with the pools kept.
    std::vector<std::thread> threads;
    for (int network = 0; network < kNetworks; ++network)
        threads.emplace_back([&, network] {
            for (int turn = 0; !isOver; turn = (turn + 1) % kAddresses) {
                Attacker& attacker = *attackers[static_cast<size_t>(network * kAddresses + turn)];
                if (const std::optional<size_t> link = attacker.open()) {
                    attacker.sendBytes(*link, message);
                    attacker.close(*link);
                    ++sent;
                }
            }
        });
    ending.join();
    for (std::thread& thread : threads)
        thread.join();
    const milliseconds signIn = signingIn.stop();
    std::printf("%zu messages of 1 MiB from links that hung up; sign-in at most %lld ms; %s\n", sent.load(),
                static_cast<long long>(signIn.count()), bystanders.summary().c_str());
    EXPECT_GT(sent, attackers.size() * 5);
    const HonestBounds bounds;
    EXPECT_LE(signIn, bounds.signIn);
    bystanders.expectUnhurt(bounds);
    // Once the links have gone, what their messages took goes back to the system as the decoder lets go of them. A
    // sanitized server keeps freed memory aside for a while on purpose, and is not weighed here.
    if (kIsSanitized)
        return;
    const pid_t server = deployment.server().pid();
    double mbAfter = 0;
    for (const auto until = steady_clock::now() + 5s; steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
        mbAfter = static_cast<double>(MemorySampler::residentKb(server)) / 1024;
        if (mbAfter <= kServerMbAfter)
            break;
    }
    std::printf("once the links had gone, the server held %.0f MB\n", mbAfter);
    EXPECT_LE(mbAfter, kServerMbAfter);
}

namespace {

// Links of many networks read a large list whole, in orders and to limits of their own, so that no read is shared and
// every one is read in parts. Each read is made of hundreds of thousands of small blocks, freed once it is answered;
// the allocator kept the pools that they grew to: 160 links reading a best list of 60,000 entries left the server at
// 207 MB once every read had been answered, 47 MB before. Or they write as many values as a write may have into their
// own records instead: decoded, and copied by the store to be made in slices, each is made of small blocks too, freed
// into the pools of the threads that decoded and copied it, which nothing gave back while no large answer was encoded:
// 8 links of networks of their own each writing twice left the server at 156 MB once answered, 62 MB before.
struct LargeReadShape {
    const char* name;
    // The operator's best list, read by an account on each link; or the own record of one account of each network,
    // read by all of that account's links.
    bool isBestList;
    int entries;
    int networks;
    int linksPerNetwork;
    const char* orderedBy;
    // Each link writes `entries` values into its account's record in place of each read.
    bool isWrite = false;
};

class HostileLargeReads : public testing::TestWithParam<LargeReadShape> {};

// The entries of a list, each with a number, a text and a short text, written in as few writes as may hold them.
void fillList(Deployment& deployment, const std::string& secret, const std::string& path, int entries)
{
    TestClient filler(deployment.transport());
    filler.signIn(secret);
    constexpr int kEntriesPerWrite = 6'000;
    for (int first = 0; first < entries; first += kEntriesPerWrite) {
        Variant values;
        for (int entry = first; entry < std::min(entries, first + kEntriesPerWrite); ++entry)
            values.mutable_map()["u" + std::to_string(entry)] = Variant::Map{
                {"score", int64_t{entry}}, {"nick", "player" + std::to_string(entry % 977)}, {"data", "1 2"}};
        ASSERT_EQ(filler.await(filler.at(path).UpdateChildren(values)), 0);
    }
}

TEST_P(HostileLargeReads, GiveTheirMemoryBackOnceAnswered)
{
    const LargeReadShape& shape = GetParam();
    // Under the sanitizers a read takes several times as long, and the server's size is theirs: there the shape is
    // tried for its races, not for the memory that it keeps.
    const int reads = kIsSanitized ? 1 : 2;
    const int linksPerNetwork = kIsSanitized ? 1 : shape.linksPerNetwork;
    // The reads take their turns of the store, four at a time: the last is answered after all the others.
    constexpr auto kAnswerTime = 60s;
    // Room for what a quiet server's pools keep besides what it held before, the lists among it.
    constexpr double kKeptMb = 24;
    // What the writes bring to the store a second is not what this measures.
    const std::vector<std::string> settings{"--sign-ups-per-address", "1000"};
    Deployment deployment(Topology::SocketOnSqlite, shape.isWrite ? withoutWrittenBytesBound(settings) : settings);
    if (shape.isBestList)
        fillList(deployment, Deployment::kOperatorSecret, "/ranking/ri0/best", shape.entries);
    std::vector<std::unique_ptr<Attacker>> attackers;
    struct Link {
        Attacker* attacker;
        size_t link;
        std::string path;
    };
    std::vector<Link> links;
    for (int network = 0; network < shape.networks; ++network) {
        auto& attacker = attackers.emplace_back(
            std::make_unique<Attacker>(deployment.url(), "127.91." + std::to_string(network) + ".1"));
        const std::string owner = randomDigits(kSecretLength);
        const std::string path = shape.isBestList ? "/ranking/ri0/best" : "/users/" + deviceUserId(owner) + "/kids";
        if (!shape.isBestList && !shape.isWrite)
            fillList(deployment, owner, path, shape.entries);
        for (int link = 0; link < linksPerNetwork; ++link) {
            const std::optional<size_t> opened = attacker->open();
            ASSERT_TRUE(opened);
            ASSERT_EQ(attacker->signIn(*opened, shape.isBestList ? randomDigits(kSecretLength) : owner), 0);
            links.push_back({attacker.get(), *opened, path});
        }
    }
    // The values of each write: texts that fill a request of the largest size. Each account's record is written once
    // before, so that the store's pages hold as much of it as they will.
    Variant written;
    if (shape.isWrite) {
        for (int entry = 0; entry < shape.entries; ++entry)
            written.mutable_map()["v" + std::to_string(entry)] =
                std::string(kMaxRequestBytes / static_cast<size_t>(shape.entries) - 24, 'w');
        for (const Link& link : links) {
            link.attacker->send(link.link, {1, Update{{"large", 0}, link.path, written}});
            const std::optional<Answer> answer = link.attacker->answer(link.link, kAnswerTime);
            ASSERT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
        }
    }
    const pid_t server = deployment.server().pid();
    std::this_thread::sleep_for(2 * kQuietBeforeMemoryGiveBack);
    const double beforeMb = MemorySampler::residentKb(server) / 1024.0;

    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::atomic<int> answered = 0;
    std::mutex mutex;
    std::string refusal;
    std::vector<std::thread> threads;
    for (size_t index = 0; index < links.size(); ++index)
        threads.emplace_back([&, index] {
            const Link& link = links[index];
            for (int read = 0; read < reads; ++read) {
                const auto id = static_cast<uint64_t>(2 + read);
                if (shape.isWrite)
                    link.attacker->send(link.link, {id, Update{{"large", int64_t{1 + read}}, link.path, written}});
                else
                    link.attacker->send(link.link,
                                        {id, Read{.path = link.path,
                                                  .orderedBy = shape.orderedBy,
                                                  .limit = static_cast<uint32_t>(1 + index * reads + read)}});
                const std::optional<Answer> answer = link.attacker->answer(link.link, kAnswerTime);
                if (!answer || answer->error != 0) {
                    const std::lock_guard lock(mutex);
                    refusal = answer ? answer->message : "no answer";
                    return;
                }
                ++answered;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const milliseconds signIn = signingIn.stop();
    const HonestPlayer::Figures honest = bystanders.figures();
    const double peakMb = bystanders.peakRssMb();
    bystanders.stop();
    std::this_thread::sleep_for(2 * kQuietBeforeMemoryGiveBack);
    const double afterMb = MemorySampler::residentKb(server) / 1024.0;
    std::printf("%s: %d of %zu answered; sign-in at most %lld ms; honest p99 %.0f ms, max %.0f ms; server %.0f MB "
                "before, %.0f MB at its peak, %.0f MB once all was answered\n",
                shape.name, answered.load(), links.size() * reads, static_cast<long long>(signIn.count()), honest.p99Ms,
                honest.maxMs, beforeMb, peakMb, afterMb);
    EXPECT_EQ(answered, static_cast<int>(links.size()) * reads) << refusal;
    const HonestBounds bounds;
    EXPECT_LE(signIn, bounds.signIn * kSanitizedTimeFactor);
    EXPECT_EQ(honest.failures, 0u) << honest.firstFailure;
    EXPECT_LE(honest.p99Ms, static_cast<double>(bounds.saveP99.count() * kSanitizedTimeFactor));
    EXPECT_LE(honest.maxMs, static_cast<double>(bounds.saveMax.count() * kSanitizedTimeFactor));
    if (!kIsSanitized) {
        EXPECT_LE(peakMb, bounds.serverPeakMb);
        EXPECT_LE(afterMb, beforeMb + kKeptMb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , HostileLargeReads,
    testing::Values(LargeReadShape{"a best list of 60,000 entries by a child's text, 32 links of 16 networks", true,
                                   60'000, 16, 2, "nick"},
                    LargeReadShape{"own records' lists of 20,000 entries by a number, 4 links of each of 6 accounts "
                                   "of networks of their own",
                                   false, 20'000, 6, 4, "score"},
                    LargeReadShape{"writes of 20,000 values into own records, a link of each of 8 accounts of "
                                   "networks of their own",
                                   false, static_cast<int>(kMaxValuesPerWrite), 8, 1, "", true}),
    [](const testing::TestParamInfo<LargeReadShape>& info) { return std::to_string(info.index); });

} // namespace
