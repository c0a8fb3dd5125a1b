#include "service/Session.h"
#include "service/Service.h"
#include "service/database/DatabaseDesk.h"
#include "service/relay/Room.h"
#include "service/store/StoreWorker.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using service::AnswerEncoder;
using service::HeldAnswers;
using service::Session;

namespace {

struct Poster {
    std::string owner;
    AnswerEncoder::Source from;
};

// Where the honest task ran among all those posted at once behind a task that holds the thread, counted from 1.
size_t turnOfHonest(const std::vector<Poster>& attackers, const Poster& honest)
{
    AnswerEncoder encoder;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    encoder.post([released] { released.wait(); }, "someone", {"10.200.0.1", "10.200.0.0/24"});

    std::vector<std::string> ran;
    for (const Poster& attacker : attackers)
        encoder.post([&ran] { ran.push_back("attacker"); }, attacker.owner, attacker.from);
    encoder.post([&ran] { ran.push_back("honest"); }, honest.owner, honest.from);
    release.set_value();
    encoder.stop();

    EXPECT_EQ(ran.size(), attackers.size() + 1);
    return static_cast<size_t>(std::ranges::find(ran, "honest") - ran.begin()) + 1;
}

} // namespace

// Free accounts on one address, or addresses of one network, each with a large answer waiting to be encoded: an
// account of another address or network has its turn after a task of each, not after one of each account.
TEST(AnswerEncoder, ManyAccountsOfOneAddressOrNetworkTakeTheTurnsOfOne)
{
    constexpr int kAttackers = 20;
    struct Case {
        const char* name;
        bool isSpreadOverAddresses;
        Poster honest;
    };
    const Case cases[] = {
        {"one address, honest elsewhere", false, {"honest", {"10.9.0.1", "10.9.0.0/24"}}},
        {"one network, honest elsewhere", true, {"honest", {"10.9.0.1", "10.9.0.0/24"}}},
        {"one address, honest beside it", false, {"honest", {"10.0.0.200", "10.0.0.0/24"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Poster> attackers;
        for (int account = 0; account < kAttackers; ++account) {
            const std::string address =
                test.isSpreadOverAddresses ? "10.0.0." + std::to_string(account + 1) : "10.0.0.1";
            attackers.push_back({"bot" + std::to_string(account), {address, "10.0.0.0/24"}});
        }
        EXPECT_LE(turnOfHonest(attackers, test.honest), 2u);
    }
}

namespace {

// Writes down, in one list for all its links, which link was sent something, in the order sent.
struct SendOrder {
    std::mutex mutex;
    std::vector<std::string> sent;
};

class OrderedPeer final : public service::Peer {
public:
    OrderedPeer(std::shared_ptr<SendOrder> order, std::string name) : _order(std::move(order)), _name(std::move(name))
    {
    }
    void send(std::string) override
    {
        const std::lock_guard lock(_order->mutex);
        _order->sent.push_back(_name);
    }
    void hangUp(const std::string&) override {}

private:
    std::shared_ptr<SendOrder> _order;
    std::string _name;
};

// A store's desk over a scratch database that hands its answers to an encoder of its own, and links that listen
// through it, each with a peer that writes down when it is sent something. The encoder can be held behind a task, so
// that the values of many listeners wait for it together and the order that it sends them in can be read.
class ListeningLinks {
public:
    // A link signed in as `uid`, from `address` of `network`, that listens to `path`.
    void listen(const std::string& uid, const std::string& address, const std::string& network, const std::string& path)
    {
        const auto& peer = _peers.emplace_back(std::make_shared<OrderedPeer>(_order, uid));
        const auto& link = _links.emplace_back(std::make_shared<Session>(peer, address, _encoder, nullptr, network));
        link->setUser(uid, uid);
        _desk.serve(link, 1, protocol::Listen{{.path = path, .orderedBy = {}}});
    }

    // Until the store's thread has committed nothing for a while: the rounds that it was given have been read, and
    // their values wait for the encoder.
    void settle() const
    {
        for (uint64_t last = UINT64_MAX; last != _worker.commitCount();) {
            last = _worker.commitCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(300 * kSanitizedTimeFactor));
        }
    }

    // What is posted to the encoder from now on waits behind a task of another network until release().
    void holdEncoder()
    {
        _encoder->post([released = _release.get_future().share()] { released.wait(); }, "someone",
                       {"10.200.0.1", "10.200.0.0/24"});
    }

    // Forgets what was sent until now, lets the encoder go through what waits, and stops it and the store. Answers
    // the links that were sent something meanwhile, in the order sent.
    std::vector<std::string> release()
    {
        {
            const std::lock_guard lock(_order->mutex);
            _order->sent.clear();
        }
        _release.set_value();
        _encoder->stop();
        // Its threads call into the desk, so it ends first.
        _worker.stop();
        const std::lock_guard lock(_order->mutex);
        return _order->sent;
    }

    service::DatabaseDesk& desk() { return _desk; }
    size_t count() const { return _links.size(); }

private:
    Deployment _scratch{Topology::Embedded};
    service::Environment _environment;
    const std::shared_ptr<AnswerEncoder> _encoder = std::make_shared<AnswerEncoder>();
    service::StoreWorker _worker{_scratch.folder() + "/own.sqlite", _environment};
    service::DatabaseDesk _desk{_worker, _environment, _encoder};
    std::promise<void> _release;
    const std::shared_ptr<SendOrder> _order = std::make_shared<SendOrder>();
    std::vector<std::shared_ptr<OrderedPeer>> _peers;
    std::vector<service::SessionPtr> _links;
};

// A link of the account `uid` signed in from `address`, of that address's /24, whose requests and answers `held`
// counts.
std::shared_ptr<Session> signedInLink(const std::shared_ptr<HeldAnswers>& held, const std::string& address,
                                      const std::string& uid)
{
    const std::string network = address.substr(0, address.rfind('.')) + ".0/24";
    auto session = std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held, network);
    session->setUser(uid, "token");
    return session;
}

// 40 networks each with 2.5 MiB waiting take the whole of the requests past 96 MiB: an even share among 41 is 2.3 MiB.
std::vector<std::shared_ptr<Session>> crowdPastTheWholeOfRequests(const std::shared_ptr<HeldAnswers>& held)
{
    std::vector<std::shared_ptr<Session>> crowd;
    for (int network = 0; network < 40; ++network) {
        crowd.push_back(
            signedInLink(held, "10.1." + std::to_string(network) + ".1", "crowd" + std::to_string(network)));
        crowd.back()->admit(1, 1'000, 5 * 1024 * 1024 / 2);
    }
    return crowd;
}

} // namespace

// Free accounts of a few networks, each listening to its own record, and then an honest player of another network:
// the first values of all their listeners wait for the encoder together, and the honest one's is encoded after one of
// each network, not after one of each account.
TEST(AnswerEncoder, ListenersOfManyAccountsOfOneNetworkTakeTheTurnsOfOne)
{
    constexpr int kNetworks = 3;
    constexpr int kAddressesPerNetwork = 4;
    constexpr int kAccountsPerAddress = 3;
    ListeningLinks links;

    links.holdEncoder();
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 1; address <= kAddressesPerNetwork; ++address)
            for (int account = 0; account < kAccountsPerAddress; ++account) {
                const std::string uid =
                    "bot" + std::to_string(network) + '_' + std::to_string(address) + '_' + std::to_string(account);
                links.listen(uid, "10.0." + std::to_string(network) + '.' + std::to_string(address),
                             "10.0." + std::to_string(network) + ".0/24", "/users/" + uid);
            }
    links.settle();
    links.listen("honest", "10.9.0.1", "10.9.0.0/24", "/users/honest");
    links.settle();
    const std::vector<std::string> sent = links.release();

    ASSERT_EQ(sent.size(), links.count());
    const auto turn = std::ranges::find(sent, "honest") - sent.begin() + 1;
    EXPECT_LE(turn, kNetworks + 1);
}

// A shared record that links of many networks listen to, among them the links of a network whose many free accounts
// each have a value waiting for the encoder: the shared record's new value is encoded in a turn of its own, not in the
// turns of whichever of its listeners' networks comes first, so that an honest listener of another network does not
// wait for a value of each of those accounts.
TEST(AnswerEncoder, ASharedRecordsValueTakesNoListenersNetworksTurns)
{
    constexpr int kBots = 24;
    ListeningLinks links;
    // The bots' links to the shared record come first, so that one of them is first among its listeners whatever
    // order they are held in.
    for (int bot = 0; bot < kBots; ++bot)
        links.listen("shared" + std::to_string(bot), "10.0.0.1", "10.0.0.0/24", "/server/notice");
    links.listen("honest", "10.9.0.1", "10.9.0.0/24", "/server/notice");
    links.settle();

    links.holdEncoder();
    for (int bot = 0; bot < kBots; ++bot)
        links.listen("bot" + std::to_string(bot), "10.0.0.1", "10.0.0.0/24", "/users/bot" + std::to_string(bot));
    links.settle();
    links.desk().writeUnchecked("/server/notice/text", "hello");
    links.settle();
    const std::vector<std::string> sent = links.release();

    const auto honest = std::ranges::find(sent, "honest");
    ASSERT_NE(honest, sent.end());
    const auto botsBefore =
        std::count_if(sent.begin(), honest, [](const std::string& name) { return name.starts_with("bot"); });
    EXPECT_LE(botsBefore, 2);
}

// Links that sign in as one account after another, two at a time so that their account is counted: what is kept of
// their counts is no more than for the accounts that have links now, however many they have left.
TEST(HeldAnswers, ForgetsTheAccountsThatLinksHaveLeft)
{
    constexpr int kAccounts = 50;
    const auto held = std::make_shared<HeldAnswers>(1024, 4096);
    const std::string address = "10.0.0.1";
    const std::string network = "10.0.0.0/24";
    const auto first = std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held, network);
    const auto second = std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held, network);
    for (int account = 0; account < kAccounts; ++account) {
        const std::string uid = "account" + std::to_string(account);
        first->setUser(uid, "first");
        second->setUser(uid, "second");
        EXPECT_FALSE(first->isFull());
    }
    // One account and one network.
    EXPECT_LE(held->countsKept(), 2u);
    first->setUser({}, {});
    second->setUser({}, {});
    EXPECT_LE(held->countsKept(), 1u);
}

// The requests that wait count for the account that their link is signed in as now, and for no account, address or
// network once their link has left it.
TEST(HeldAnswers, CountsTheRequestsThatWaitWhereTheirLinkIsNow)
{
    using protocol::kMaxOpenRequestBytes;
    using protocol::kMaxOpenRequestBytesPerAccount;
    // What a link may have unanswered, as it holds that once decoded: half the account's.
    constexpr size_t kHalf = kMaxOpenRequestBytesPerAccount / 2;
    const auto held = std::make_shared<HeldAnswers>(1024, 4096);
    const auto link = [&](const std::string& address, const std::string& uid) {
        return signedInLink(held, address, uid);
    };
    // Two links of an account, each within what one address and one network may have, are together past the account's.
    auto first = link("10.0.0.1", "one");
    first->admit(1, kMaxOpenRequestBytes, kHalf);
    auto second = link("10.0.1.1", "one");
    second->admit(1, kMaxOpenRequestBytes, kHalf);
    second->admit(2, 1);
    // Of the same network as the second, which it keeps while the second leaves.
    const auto third = link("10.0.1.2", "one");
    EXPECT_TRUE(held->refusesRequest(*third));

    first->setUser("two", "token");
    EXPECT_EQ(held->refusesRequest(*third), std::nullopt);
    first->setUser("one", "token");
    EXPECT_TRUE(held->refusesRequest(*third));
    first.reset();
    EXPECT_EQ(held->refusesRequest(*third), std::nullopt);

    // What a link that has gone held no longer counts for its address or network.
    second.reset();
    const auto after = link("10.0.1.1", "three");
    after->admit(1, kMaxOpenRequestBytes, kHalf);
    after->admit(2, kMaxOpenRequestBytes, kHalf);
    EXPECT_EQ(held->refusesRequest(*after), std::nullopt);
    // Nor does a link that leaves an address take the counts of the others there with it.
    link("10.0.1.1", "four").reset();
    after->admit(3, 1);
    EXPECT_THAT(held->refusesRequest(*after).value_or(""), testing::HasSubstr("one address"));
}

// A network is weighed by what closing its links would give back: its requests that wait behind another of their
// link's, not a link's oldest, which the store takes up next, nor one that it has begun; what a write copied to be made
// in slices holds again counts until it is answered, and is then given back with it.
TEST(HeldAnswers, WeighsANetworkByTheRequestsThatClosingItsLinksWouldGiveBack)
{
    const auto held = std::make_shared<HeldAnswers>(1 << 30, 1 << 30);
    const auto freed = [&] {
        const auto byNetwork = held->openBytesFreedByClosing();
        const auto of = byNetwork.find("10.0.0.0/24");
        return of == byNetwork.end() ? 0 : of->second;
    };
    auto session = std::make_shared<Session>(std::weak_ptr<service::Peer>(), "10.0.0.1", nullptr, held, "10.0.0.0/24");
    session->setUser("one", "token");
    session->admit(1, 100, 1'000);
    EXPECT_EQ(freed(), 0u);
    session->admit(2, 100, 2'000);
    session->admit(3, 100, 3'000);
    EXPECT_EQ(freed(), 5'000u);
    session->beginOpenRequest(1, true);
    EXPECT_EQ(held->openBytesOfAll(), 6'900u);
    session->beginOpenRequest(1, true);
    EXPECT_EQ(held->openBytesOfAll(), 6'900u);
    EXPECT_EQ(freed(), 5'000u);
    // Its answer gives back the copy too; the one behind it is taken up next.
    session->forgetOpenRequest(1);
    EXPECT_EQ(held->openBytesOfAll(), 5'000u);
    EXPECT_EQ(freed(), 3'000u);
    session->beginOpenRequest(3);
    EXPECT_EQ(freed(), 0u);
    session->forgetOpenRequest(2);
    session->forgetOpenRequest(3);
    EXPECT_EQ(held->openBytesOfAll(), 0u);
    EXPECT_EQ(freed(), 0u);

    // A copy counted as its write is admitted, behind another, counts from then on, and not again once begun.
    session->admit(4, 100, 1'000);
    session->admit(5, 100, 2'000);
    EXPECT_EQ(session->countCopy(5), std::nullopt);
    EXPECT_EQ(held->openBytesOfAll(), 4'900u);
    EXPECT_EQ(freed(), 3'900u);
    session->forgetOpenRequest(4);
    session->beginOpenRequest(5, true);
    EXPECT_EQ(held->openBytesOfAll(), 3'900u);
    session->forgetOpenRequest(5);
    EXPECT_EQ(held->openBytesOfAll(), 0u);
    // Refused once its copy is counted, it gives the copy back with itself; a link that goes while the store makes
    // one in slices gives back all that it held, the copy once.
    session->admit(6, 100, 2'000);
    EXPECT_EQ(session->countCopy(6), std::nullopt);
    session->refuse(6, protocol::Answer::failure(1, "refused"));
    EXPECT_EQ(held->openBytesOfAll(), 0u);
    session->admit(7, 100, 1'000);
    session->admit(8, 100, 2'000);
    EXPECT_EQ(session->countCopy(8), std::nullopt);
    session->forgetOpenRequest(7);
    session->beginOpenRequest(8, true);
    EXPECT_EQ(held->openBytesOfAll(), 3'900u);
    session.reset();
    EXPECT_EQ(held->openBytesOfAll(), 0u);
    EXPECT_EQ(freed(), 0u);
}

// A household's one large save after another, each its link's oldest and copied to be made in slices, while the links'
// memory weighs the networks on another thread: neither the save nor its copy is ever seen as what closing the link
// would give back, not even between being counted and being counted as taken up, where a household's link was once
// let go of for it beside many stalled links of other networks.
TEST(HeldAnswers, ALinksOldestRequestIsNeverWeighedAsGivenBackByClosingIt)
{
    const auto held = std::make_shared<HeldAnswers>(1 << 30, 1 << 30);
    const auto session =
        std::make_shared<Session>(std::weak_ptr<service::Peer>(), "10.0.0.1", nullptr, held, "10.0.0.0/24");
    session->setUser("household", "token");
    std::atomic<bool> isWeighing = false;
    std::atomic<bool> isSaving = true;
    std::jthread saving([&] {
        // The saves begin once the networks are being weighed, so that the two go on together, for a tenth of a
        // second: the weighing finds its way between two steps of a save only as the threads are scheduled.
        while (!isWeighing)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        for (uint64_t id = 1; id <= 1'000'000 && std::chrono::steady_clock::now() < end; ++id) {
            session->admit(id, 100, 1'000'000);
            session->beginOpenRequest(id, true);
            session->forgetOpenRequest(id);
        }
        isSaving = false;
    });
    int weighed = 0;
    isWeighing = true;
    while (isSaving)
        weighed += held->openBytesFreedByClosing().contains("10.0.0.0/24");
    EXPECT_EQ(weighed, 0);
    EXPECT_EQ(held->openBytesOfAll(), 0u);
}

// Past what the requests of all links that wait may hold, a household's one large save, which holds several times its
// bytes once decoded and more than an even share of the whole, goes on, and so do the small saves of a player of its
// network beside it, before and after the store copies it; a second large one of that network is refused. Once the
// large one ends, answered or with its link, it no longer counts as the network's largest.
TEST(HeldAnswers, PastTheWholeOfTheRequestsAHouseholdsLargeSaveAndTheSmallOnesBesideItGoOn)
{
    constexpr size_t kMiB = 1024 * 1024;
    const std::string kRefusal = "bytes of requests unanswered for all links";
    for (const bool isLeaving : {false, true}) {
        SCOPED_TRACE(isLeaving ? "its link leaves" : "it is answered");
        const auto held = std::make_shared<HeldAnswers>(1024, 4096);
        const auto link = [&](const std::string& address, const std::string& uid) {
            return signedInLink(held, address, uid);
        };
        const auto crowd = crowdPastTheWholeOfRequests(held);
        auto household = link("10.0.0.5", "household");
        household->admit(1, 170'000, 3 * kMiB);
        EXPECT_EQ(held->refusesRequest(*household), std::nullopt);
        const auto player = link("10.0.0.1", "player");
        player->admit(1, 200, 2'000);
        EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        household->beginOpenRequest(1, true);
        player->admit(2, 200, 2'000);
        EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        player->admit(3, 170'000, 3 * kMiB);
        EXPECT_THAT(held->refusesRequest(*player).value_or(""), testing::HasSubstr(kRefusal));
        player->refuse(3, protocol::Answer::failure(1, "refused"));
        // Nor may a write that would be within it pass with the copy that the store will make of it.
        player->admit(3, 200, 700 * 1024);
        EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        EXPECT_THAT(player->countCopy(3).value_or(""), testing::HasSubstr(kRefusal));
        player->refuse(3, protocol::Answer::failure(1, "refused"));

        if (isLeaving)
            household.reset();
        else
            household->answer(1, protocol::Answer::success());
        // Three of 900 KiB are past an even share, and two of them more than one request's bytes beside the largest.
        for (uint64_t id = 4; id < 6; ++id) {
            player->admit(id, 200, 900 * 1024);
            EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        }
        player->admit(6, 200, 900 * 1024);
        EXPECT_THAT(held->refusesRequest(*player).value_or(""), testing::HasSubstr(kRefusal));
    }
}

// Requests of one weight are counted apart however they end: while one of two alike still waits it is its network's
// largest, and once all end, answered or with their links, none is, however many a link held when it left.
TEST(HeldAnswers, RequestsOfOneWeightAreEachTheLargestWhileTheyWait)
{
    constexpr size_t kMiB = 1024 * 1024;
    const std::string kRefusal = "bytes of requests unanswered for all links";
    for (const bool isOnOneLink : {true, false}) {
        SCOPED_TRACE(isOnOneLink ? "on one link, one answered and two left with it" : "on two links, which leave");
        const auto held = std::make_shared<HeldAnswers>(1024, 4096);
        const auto crowd = crowdPastTheWholeOfRequests(held);
        auto first = signedInLink(held, "10.0.0.5", "household");
        auto second = isOnOneLink ? first : signedInLink(held, "10.0.0.6", "household");
        first->admit(1, 170'000, 3 * kMiB);
        second->admit(2, 170'000, 3 * kMiB);
        if (isOnOneLink)
            first->answer(1, protocol::Answer::success());
        else
            first.reset();
        const auto player = signedInLink(held, "10.0.0.1", "player");
        player->admit(1, 200, 2'000);
        EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        if (isOnOneLink)
            second->admit(3, 170'000, 3 * kMiB);
        first.reset();
        second.reset();
        for (uint64_t id = 2; id < 4; ++id) {
            player->admit(id, 200, 900 * 1024);
            EXPECT_EQ(held->refusesRequest(*player), std::nullopt);
        }
        player->admit(4, 200, 900 * 1024);
        EXPECT_THAT(held->refusesRequest(*player).value_or(""), testing::HasSubstr(kRefusal));
    }
}

// Past what the requests of all links may hold, the even share is that of the networks with requests waiting: quiet
// networks signed in beside them, asking nothing, leave it as it is.
TEST(HeldAnswers, QuietNetworksLeaveTheEvenShareOfTheRequestsAsItIs)
{
    constexpr size_t kMiB = 1024 * 1024;
    const auto held = std::make_shared<HeldAnswers>(1024, 4096);
    std::vector<std::shared_ptr<Session>> links;
    for (int network = 0; network < 400; ++network)
        links.push_back(
            signedInLink(held, "10." + std::to_string(2 + network / 250) + "." + std::to_string(network % 250) + ".1",
                         "quiet" + std::to_string(network)));
    // 40 networks each with 2.5 MiB waiting take the whole past 96 MiB: an even share among 41 is 2.3 MiB.
    for (int network = 0; network < 40; ++network) {
        links.push_back(
            signedInLink(held, "10.1." + std::to_string(network) + ".1", "crowd" + std::to_string(network)));
        links.back()->admit(1, 1'000, 5 * kMiB / 2);
    }
    const auto player = signedInLink(held, "10.0.0.1", "player");
    for (uint64_t id = 1; id <= 2; ++id) {
        player->admit(id, 200, 1'100 * 1024);
        EXPECT_EQ(held->refusesRequest(*player), std::nullopt) << id;
    }
    player->admit(3, 200, 1'100 * 1024);
    EXPECT_THAT(held->refusesRequest(*player).value_or(""),
                testing::HasSubstr("bytes of requests unanswered for all links"));
}

// Past what all links together may hold of answers, the links of a network that holds more than an even share of it
// wait, and those of a network that holds little go on; once the answers are let go of, all go on.
TEST(HeldAnswers, PastTheWholeOfAllLinksTheNetworksThatHoldMostWait)
{
    constexpr size_t kWhole = 1'000;
    const auto held = std::make_shared<HeldAnswers>(kWhole * 10, kWhole * 10, 1, kWhole);
    const auto link = [&](const std::string& address, const std::string& uid) {
        return signedInLink(held, address, uid);
    };
    std::vector<std::shared_ptr<Session>> bots;
    for (int bot = 0; bot < 3; ++bot) {
        bots.push_back(link("10.0.0." + std::to_string(bot + 1), "bot" + std::to_string(bot)));
        bots.back()->holdAnswers(kWhole / 2);
    }
    const auto honest = link("10.9.0.1", "honest");
    honest->holdAnswers(10);
    for (const auto& bot : bots)
        EXPECT_TRUE(bot->isFull());
    EXPECT_FALSE(honest->isFull());

    for (const auto& bot : bots)
        bot->letGoOfAnswers(kWhole / 2);
    // A count of all links holds for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& bot : bots)
        EXPECT_FALSE(bot->isFull());
}

// The requests that wait for the store have wholes of their own and are given back only as the store runs them: however
// far past the shares of answers they come, of an account, a network and all links, they keep no link waiting, and a
// large read still finds room; answers past the whole still do.
TEST(HeldAnswers, RequestsThatWaitKeepNoLinkWaitingForAnswersRoom)
{
    constexpr size_t kWhole = 1'000;
    const auto held = std::make_shared<HeldAnswers>(kWhole, kWhole, 1, kWhole);
    std::vector<std::shared_ptr<Session>> writers;
    for (int network = 0; network < 4; ++network) {
        writers.push_back(signedInLink(held, "10." + std::to_string(network) + ".0.1", "w" + std::to_string(network)));
        // Each far past the answers' shares and together past their whole, within a link's own budget.
        for (uint64_t id = 1; id <= 3; ++id)
            writers.back()->admit(id, kWhole, kWhole);
    }
    for (const auto& writer : writers)
        EXPECT_FALSE(writer->isFull());
    EXPECT_TRUE(writers[0]->hasRoomForRead(kWhole / 4, false));

    writers[0]->holdAnswers(2 * kWhole);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(writers[0]->isFull());
    EXPECT_FALSE(writers[1]->isFull());
}

// A large read begins only while all links together have room for it, however little its own network holds, and one
// begun counts at once: reads that begin together do not each find the same room. A read larger than half the whole
// waits only for half of it.
TEST(HeldAnswers, ALargeReadBeginsOnlyWhereAllLinksHaveRoomForIt)
{
    constexpr size_t kWhole = 1'000;
    const auto held = std::make_shared<HeldAnswers>(kWhole * 10, kWhole * 10, 1, kWhole);
    std::vector<std::shared_ptr<Session>> links;
    for (int network = 0; network < 4; ++network) {
        const std::string address = "10." + std::to_string(network) + ".0.1";
        links.push_back(std::make_shared<Session>(std::weak_ptr<service::Peer>(), address, nullptr, held,
                                                  "10." + std::to_string(network) + ".0.0/24"));
        links.back()->setUser("reader" + std::to_string(network), "token");
        links.back()->holdAnswers(kWhole / 5);
    }
    const auto newcomer =
        std::make_shared<Session>(std::weak_ptr<service::Peer>(), "10.9.0.1", nullptr, held, "10.9.0.0/24");
    newcomer->setUser("newcomer", "token");
    // Every network is within its share, and the whole has room for a fifth more.
    for (const auto& link : links)
        EXPECT_FALSE(link->isFull());
    EXPECT_FALSE(newcomer->hasRoomForRead(kWhole / 4, false));
    EXPECT_TRUE(newcomer->hasRoomForRead(kWhole / 10, true));
    EXPECT_FALSE(links[0]->hasRoomForRead(kWhole / 10 + 1, true));
    EXPECT_TRUE(links[0]->hasRoomForRead(kWhole / 10, true));
    EXPECT_FALSE(newcomer->isFull());

    for (const auto& link : links)
        link->letGoOfAnswers(kWhole / 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(newcomer->hasRoomForRead(kWhole * 4, false));
}

// The oldest large read that found no room is kept room for: a smaller one that comes after it, which the whole has
// room for alone, waits until the oldest has begun, and then begins where the whole has room for it too; one that
// leaves the line, or is let go of, keeps nothing for itself.
TEST(HeldAnswers, TheOldestReadThatFoundNoRoomIsKeptRoomFor)
{
    constexpr size_t kWhole = 1'000;
    const auto held = std::make_shared<HeldAnswers>(kWhole * 10, kWhole * 10, 1, kWhole);
    const auto link = [&](int network) {
        const std::string prefix = "10." + std::to_string(network) + ".0.";
        auto session =
            std::make_shared<Session>(std::weak_ptr<service::Peer>(), prefix + "1", nullptr, held, prefix + "0/24");
        session->setUser("reader" + std::to_string(network), "token");
        return session;
    };
    const auto stream = link(0);
    const auto large = link(1);
    const auto later = link(2);
    const auto recount = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    stream->holdAnswers(600);
    const auto largeLine = large->lineForRead();
    const auto laterLine = later->lineForRead();
    // Weighed as half the whole, it waits for 500 of it.
    EXPECT_FALSE(large->hasRoomForRead(kWhole * 2, true, largeLine.get()));
    EXPECT_FALSE(later->hasRoomForRead(300, true, laterLine.get()));
    stream->letGoOfAnswers(200);
    recount();
    EXPECT_FALSE(later->hasRoomForRead(200, true, laterLine.get()));
    EXPECT_TRUE(large->hasRoomForRead(kWhole * 2, true, largeLine.get()));
    large->holdAnswers(500);
    stream->letGoOfAnswers(400);
    recount();
    EXPECT_TRUE(later->hasRoomForRead(300, true, laterLine.get()));

    // A read that leaves the line, or is let go of, keeps no room.
    later->holdAnswers(300);
    auto gone = large->lineForRead();
    EXPECT_FALSE(large->hasRoomForRead(400, false, gone.get()));
    large->letGoOfAnswers(500);
    recount();
    EXPECT_FALSE(stream->hasRoomForRead(400, false));
    gone.reset();
    EXPECT_TRUE(stream->hasRoomForRead(400, false));
    later->holdAnswers(300);
    recount();
    EXPECT_FALSE(large->hasRoomForRead(kWhole * 2, false, largeLine.get()));
    EXPECT_FALSE(stream->hasRoomForRead(400, false));
    largeLine->leave();
    EXPECT_TRUE(stream->hasRoomForRead(400, false));
}

namespace {

// A link's far end that holds what it was sent, and has taken in nothing of it since a given time.
class WaitingPeer final : public service::Peer {
public:
    WaitingPeer(size_t queued, std::chrono::steady_clock::time_point since) : _queued(queued), _since(since) {}
    void send(std::string) override {}
    void hangUp(const std::string&) override {}
    size_t queuedBytes() const override { return _queued; }
    std::chrono::steady_clock::time_point waitingSince() const override { return _since; }

private:
    const size_t _queued;
    const std::chrono::steady_clock::time_point _since;
};

} // namespace

// What links that have taken in nothing for a while hold is not counted on to come back: a read in the line that it
// leaves no room for keeps none, and a later read that the whole has room for now begins beside it, while room is
// kept for the oldest read behind it that it does leave room for. What links that take in hold comes back, and the
// oldest read is kept room for beside it as before.
TEST(HeldAnswers, AReadThatWaitsOnSilentLinksKeepsNoRoomFromThoseBehindIt)
{
    constexpr size_t kWhole = 1'000;
    const auto now = std::chrono::steady_clock::now();
    struct Case {
        const char* name;
        std::chrono::steady_clock::time_point holderWaitsSince;
        // What the second read in the line weighs; none where it is not in the line.
        size_t second;
        bool isNewcomerLet;
    };
    const Case cases[] = {
        {"a holder that takes in", now, 0, false},
        {"a holder that has not taken in since just now", now - protocol::kSilentLinkAfter / 2, 0, false},
        {"a silent holder", now - protocol::kSilentLinkAfter * 2, 0, true},
        {"a silent holder, and a smaller read behind the first that it leaves room for",
         now - protocol::kSilentLinkAfter * 2, 300, false},
        {"a silent holder, and a read behind the first that it leaves no room for either",
         now - protocol::kSilentLinkAfter * 2, 450, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto held = std::make_shared<HeldAnswers>(kWhole * 10, kWhole * 10, 1, kWhole);
        std::vector<std::shared_ptr<service::Peer>> peers;
        const auto link = [&](int network, size_t queued, std::chrono::steady_clock::time_point since) {
            const std::string prefix = "10." + std::to_string(network) + ".0.";
            peers.push_back(std::make_shared<WaitingPeer>(queued, since));
            auto session = std::make_shared<Session>(peers.back(), prefix + "1", nullptr, held, prefix + "0/24");
            session->setUser("reader" + std::to_string(network), "token");
            return session;
        };
        const auto holder = link(0, 600, test.holderWaitsSince);
        const auto reader = link(1, 200, now);
        const auto large = link(2, 0, {});
        const auto second = link(3, 0, {});
        const auto newcomer = link(4, 0, {});
        const auto largeLine = large->lineForRead();
        const auto secondLine = second->lineForRead();
        // Weighed as half the whole, it waits for 300 of it beside the 800 held.
        EXPECT_FALSE(large->hasRoomForRead(kWhole * 2, true, largeLine.get()));
        if (test.second > 0)
            EXPECT_FALSE(second->hasRoomForRead(test.second, true, secondLine.get()));
        EXPECT_EQ(newcomer->hasRoomForRead(100, true), test.isNewcomerLet);
    }
}

// A request answered at once, as a relay hello is, or before one that waits for the store, gives back what it held
// itself and not what the one that still waits holds; nor does one that shares its id with it. Once all are answered,
// nothing is left counted, and nothing is given back twice.
TEST(HeldAnswers, GivesBackWhatEachAnsweredRequestHeld)
{
    using protocol::kMaxOpenRequestBytesPerAccount;
    struct Case {
        const char* name;
        uint64_t lightId;
    };
    for (const Case& test : {Case{"ids of their own", 2}, Case{"one id for both", 1}}) {
        SCOPED_TRACE(test.name);
        const auto held = std::make_shared<HeldAnswers>(1024, 4096);
        const auto session =
            std::make_shared<Session>(std::weak_ptr<service::Peer>(), "10.0.0.1", nullptr, held, "10.0.0.0/24");
        session->setUser("one", "token");
        // All that one address may have waiting, and a small request behind it that is answered first.
        session->admit(1, 100, kMaxOpenRequestBytesPerAccount);
        for (int light = 0; light < 3; ++light) {
            session->admit(test.lightId, 10);
            session->answer(test.lightId, protocol::Answer::success());
        }
        session->admit(3, 10);
        EXPECT_THAT(held->refusesRequest(*session).value_or(""), testing::HasSubstr("one address"));
        session->refuse(3, protocol::Answer::failure(1, "refused"));

        session->answer(1, protocol::Answer::success());
        session->admit(4, 100, kMaxOpenRequestBytesPerAccount);
        EXPECT_EQ(held->refusesRequest(*session), std::nullopt);
        EXPECT_EQ(session->openRequestBytes(), 100u);
    }
}

namespace {

// The links' memory as a transport keeps it, holding what the test sets, besides the requests that wait.
class FixedLinkMemory final : public service::LinkMemory {
public:
    FixedLinkMemory(size_t whole, size_t ofAll, size_t ofNetwork) : _whole(whole), _ofAll(ofAll), _ofNetwork(ofNetwork)
    {
    }

    size_t whole() const override { return _whole; }
    size_t heldByAll() const override { return _ofAll; }
    size_t heldByNetwork(const std::string&) override { return _ofNetwork; }

private:
    const size_t _whole;
    const size_t _ofAll;
    const size_t _ofNetwork;
};

} // namespace

// Past the whole of the links' memory, the newest request of a network whose links and requests hold more than an
// even share of it is refused, naming the bound and its setting, unless what the network has waiting but for its
// largest request is within one request's bytes, as with a household's one large save and the small saves of its other
// devices beside it; an eighth past the whole, that network is refused too.
TEST(HeldAnswers, PastTheLinksMemoryANetworkOfMoreThanAnEvenShareIsRefusedNamingTheBound)
{
    constexpr size_t kMiB = 1024 * 1024;
    constexpr size_t kWhole = 64 * kMiB;
    struct Case {
        const char* name;
        // What all links and the network's links hold besides the requests, and what each request that waits on the
        // network's one link holds once decoded, the last the one that is asked about.
        size_t ofAll;
        size_t ofNetwork;
        std::vector<size_t> requests;
        // Empty where the request goes on.
        std::string refusal;
    };
    const std::string pastTheWhole =
        "more than " + std::to_string(kWhole) + " bytes of links' memory in all (--send-budget)";
    const Case cases[] = {
        {"within the whole", kWhole - 4 * kMiB, 40 * kMiB, {kMiB, kMiB, kMiB}, ""},
        {"past it, of more than an even share", kWhole, 40 * kMiB, {kMiB, kMiB, kMiB}, pastTheWhole},
        {"past it, of an even share", kWhole, 10 * kMiB, {kMiB, kMiB, kMiB}, ""},
        {"past it, of one request", kWhole, 40 * kMiB, {kMiB}, ""},
        {"past it, of one request and one more", kWhole, 40 * kMiB, {kMiB, kMiB}, ""},
        {"past it, a small save beside a large one", kWhole, 40 * kMiB, {4 * kMiB, 2'000}, ""},
        {"past it, a small save beside a large one and more than a request",
         kWhole,
         40 * kMiB,
         {4 * kMiB, kMiB, 2'000},
         pastTheWhole},
        {"an eighth past it, of one request",
         kWhole + kWhole / 8,
         40 * kMiB,
         {kMiB},
         "more than " + std::to_string(kWhole + kWhole / 8) +
             " bytes of links' memory in all (an eighth past --send-budget)"},
    };
    for (const Case& test : cases) {
        FixedLinkMemory memory(kWhole, test.ofAll, test.ofNetwork);
        const auto held = std::make_shared<HeldAnswers>(1024, 4096);
        held->shareLinkMemory(memory);
        const auto link = [&](const std::string& address, const std::string& uid) {
            return signedInLink(held, address, uid);
        };
        const auto household = link("10.0.0.1", "household");
        // The share is among the networks with requests waiting.
        const auto other = link("10.9.0.1", "other");
        other->admit(1, 1, 1);
        uint64_t id = 0;
        for (const size_t bytes : test.requests)
            household->admit(++id, std::min(bytes, kMiB), bytes);
        const std::optional<std::string> refusal = held->refusesRequest(*household);
        if (test.refusal.empty())
            EXPECT_EQ(refusal, std::nullopt) << test.name;
        else
            EXPECT_THAT(refusal.value_or(""), testing::HasSubstr(test.refusal)) << test.name;
    }
}

namespace {

// A link's far end that keeps what it is sent queued, each body as the socket's queue keeps it, until it takes it in.
class QueueingPeer final : public service::Peer {
public:
    void send(std::string bytes) override { send(std::move(bytes), nullptr); }
    void send(std::string head, std::shared_ptr<const std::string> body) override
    {
        const std::lock_guard lock(_mutex);
        _queued += head.size() + (body ? body->size() : 0);
        _heads += head.size();
        _kept.push_back(std::move(body));
    }
    void hangUp(const std::string&) override {}
    size_t queuedBytes() const override { return _queued; }

    // What it holds but for the bodies.
    size_t heads() const { return _heads; }
    void takeIn()
    {
        std::vector<std::shared_ptr<const std::string>> taken;
        {
            const std::lock_guard lock(_mutex);
            taken.swap(_kept);
            _queued = 0;
            _heads = 0;
        }
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<const std::string>> _kept;
    std::atomic<size_t> _queued = 0;
    std::atomic<size_t> _heads = 0;
};

// A link of its own far end, signed in as `uid`.
struct QueuedLink {
    std::shared_ptr<QueueingPeer> peer = std::make_shared<QueueingPeer>();
    std::shared_ptr<Session> session;

    QueuedLink(const std::shared_ptr<HeldAnswers>& held, const std::string& uid, const std::string& network)
        : session(std::make_shared<Session>(peer, network + "1", nullptr, held, network))
    {
        session->setUser(uid, "token");
    }
    void hear(uint64_t id, const Session::Body& body) { session->fillWithAnswer(session->reserve(0), id, body); }
};

} // namespace

// One encoded copy that links of several accounts and networks hold, some twice, as one value's listeners and one
// record's readers do, counts once for each account and each network that holds it and once for all, and each link
// still counts it whole for itself. What an account holds of it goes back as its last link takes it in or leaves, and
// moves with a link that signs in as another; a newer copy counts for itself.
TEST(HeldAnswers, ACopyThatManyLinksHoldCountsOnceForEachAccountAndNetwork)
{
    constexpr size_t kCopyBytes = 3'000'000;
    const auto held =
        std::make_shared<HeldAnswers>(protocol::kMaxAccountBytesInFlight, protocol::kMaxNetworkBytesInFlight);
    const auto copy = std::make_shared<const std::string>(kCopyBytes, 'x');
    const std::string near = "10.0.0.0/24";
    const std::string far = "10.9.0.0/24";
    std::vector<QueuedLink> own;
    for (int link = 0; link < 8; ++link)
        own.emplace_back(held, "own", near);
    QueuedLink neighbour(held, "neighbour", near);
    QueuedLink stranger(held, "stranger", far);
    for (QueuedLink* link : {&neighbour, &stranger})
        link->hear(2, copy);
    for (QueuedLink& link : own) {
        link.hear(2, copy);
        link.hear(3, copy);
    }
    const auto heads = [](const std::vector<QueuedLink*>& links) {
        size_t bytes = 0;
        for (const QueuedLink* link : links)
            bytes += link->peer->heads();
        return bytes;
    };
    std::vector<QueuedLink*> ownLinks;
    for (QueuedLink& link : own)
        ownLinks.push_back(&link);
    std::vector<QueuedLink*> nearLinks = ownLinks;
    nearLinks.push_back(&neighbour);
    std::vector<QueuedLink*> all = nearLinks;
    all.push_back(&stranger);

    EXPECT_EQ(own[0].session->bytesInFlight(), own[0].peer->heads() + 2 * kCopyBytes);
    EXPECT_EQ(held->heldByAccount("own"), heads(ownLinks) + kCopyBytes);
    EXPECT_EQ(held->heldByAccount("neighbour"), heads({&neighbour}) + kCopyBytes);
    EXPECT_EQ(held->heldByNetwork(near), heads(nearLinks) + kCopyBytes);
    EXPECT_EQ(held->heldByNetwork(far), heads({&stranger}) + kCopyBytes);
    EXPECT_EQ(held->heldByAll(), heads(all) + kCopyBytes);
    for (QueuedLink& link : own)
        EXPECT_FALSE(link.session->isFull()) << "the account holds the copy once, within its share";

    // A newer copy counts besides, until the older is taken in.
    const auto newer = std::make_shared<const std::string>(kCopyBytes / 2, 'y');
    own[0].hear(4, newer);
    EXPECT_EQ(held->heldByAccount("own"), heads(ownLinks) + kCopyBytes + kCopyBytes / 2);
    for (size_t link = 1; link < own.size(); ++link)
        own[link].peer->takeIn();
    EXPECT_EQ(held->heldByAccount("own"), heads(ownLinks) + kCopyBytes + kCopyBytes / 2) << "one link holds both";
    own[0].peer->takeIn();
    EXPECT_EQ(held->heldByAccount("own"), 0u);
    EXPECT_EQ(held->heldByNetwork(near), heads({&neighbour}) + kCopyBytes);

    // A link that signs in as another account takes what it holds with it.
    neighbour.session->setUser("own", "token");
    EXPECT_EQ(held->heldByAccount("own"), heads({&neighbour}) + kCopyBytes);
    neighbour.session->setUser("neighbour", "token");
    EXPECT_EQ(held->heldByAccount("own"), 0u);

    // Gone with its link, whatever its far end still has queued, and taken in by the other.
    neighbour.session.reset();
    stranger.peer->takeIn();
    EXPECT_EQ(held->heldByNetwork(near), 0u);
    EXPECT_EQ(held->heldByNetwork(far), 0u);
    EXPECT_EQ(held->heldByAll(), 0u);
    neighbour.peer->takeIn();
    EXPECT_EQ(held->heldByAll(), 0u);
}

// A small copy, as most listened values are, counts whole for each link that holds it: the share of one would cost
// the server more for each message than the copy itself, which a link of many small values would hold uncounted.
TEST(HeldAnswers, ASmallCopyCountsWholeForEachLink)
{
    const auto held =
        std::make_shared<HeldAnswers>(protocol::kMaxAccountBytesInFlight, protocol::kMaxNetworkBytesInFlight);
    const auto copy = std::make_shared<const std::string>(protocol::kMinBytesOfCopyCountedOnce - 1, 'x');
    std::vector<QueuedLink> links;
    for (int link = 0; link < 3; ++link) {
        links.emplace_back(held, "own", "10.0.0.0/24");
        links.back().hear(2, copy);
        links.back().hear(3, copy);
    }
    size_t each = 0;
    for (const QueuedLink& link : links)
        each += link.session->bytesInFlight();
    EXPECT_EQ(each, 6 * copy->size() + links[0].peer->heads() * 3);
    EXPECT_EQ(held->heldByAccount("own"), each);
    EXPECT_EQ(held->heldByAll(), each);
    for (QueuedLink& link : links)
        link.peer->takeIn();
    EXPECT_EQ(held->heldByAll(), 0u);
}

// Links of one account hear one copy and take it in on their own threads, while others count what the account holds:
// once all is taken in, nothing is left counted.
TEST(HeldAnswers, ACopyTakenInOnManyThreadsIsGivenBackWhole)
{
    const auto held =
        std::make_shared<HeldAnswers>(protocol::kMaxAccountBytesInFlight, protocol::kMaxNetworkBytesInFlight);
    const auto copy = std::make_shared<const std::string>(100'000, 'x');
    std::vector<QueuedLink> links;
    for (int link = 0; link < 4; ++link)
        links.emplace_back(held, "own", "10.0.0.0/24");
    std::atomic<bool> isDone = false;
    std::thread counting([&] {
        while (!isDone) {
            EXPECT_LE(held->heldByAccount("own"), protocol::kMaxAccountBytesInFlight);
            links[0].session->isFull();
        }
    });
    {
        std::vector<std::jthread> hearing;
        for (QueuedLink& link : links) {
            hearing.emplace_back([&link, &copy] {
                for (uint64_t id = 1; id <= 300; ++id) {
                    link.hear(id, copy);
                    if (id % 3 == 0)
                        link.peer->takeIn();
                }
                link.peer->takeIn();
            });
        }
    }
    isDone = true;
    counting.join();
    EXPECT_EQ(held->heldByAccount("own"), 0u);
    EXPECT_EQ(held->heldByAll(), 0u);
}

namespace {

class RecordingPeer final : public service::Peer {
public:
    void send(std::string bytes) override { sent += bytes.size(); }
    void hangUp(const std::string& reason) override { hungUpBecause = reason; }

    size_t sent = 0;
    std::string hungUpBecause;
};

} // namespace

// A link whose answer waits for the encoder meanwhile is sent events, which wait behind it: what waits so is held to
// what the link may have queued, and the link is hung up on past it, as it is when its socket's queue is full. So are
// the relay's messages, whose places in the link's order are taken first and filled later.
TEST(Session, WhatWaitsBehindAnAnswerBeingEncodedIsBounded)
{
    constexpr size_t kEventBytes = 1024 * 1024;
    constexpr size_t kEvents = 2 * protocol::kMaxLinkQueuedBytes / kEventBytes;
    const std::vector<std::pair<const char*, void (*)(const std::shared_ptr<Session>&, std::string)>> ways = {
        {"sent",
         [](const std::shared_ptr<Session>& session, std::string bytes) { session->sendEncoded(std::move(bytes)); }},
        {"delivered",
         [](const std::shared_ptr<Session>& session, std::string bytes) {
             service::Deliveries out;
             out.add(session, std::make_shared<const std::string>(std::move(bytes)));
         }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        const auto peer = std::make_shared<RecordingPeer>();
        const auto session = std::make_shared<Session>(peer, "10.0.0.1");
        const Session::SlotPtr beingEncoded = session->reserve(0);
        for (size_t event = 0; event < kEvents && !session->isClosed(); ++event)
            way(session, std::string(kEventBytes, 'e'));

        EXPECT_TRUE(session->isClosed());
        EXPECT_THAT(peer->hungUpBecause, testing::HasSubstr("does not take in what it is sent"));
        EXPECT_LE(session->bytesInFlight(), protocol::kMaxLinkQueuedBytes);
        EXPECT_EQ(peer->sent, 0u);
        session->fill(beingEncoded, {});
        EXPECT_EQ(session->bytesInFlight(), 0u);
    }
}

namespace {

class TellingPeer final : public service::Peer {
public:
    void send(std::string bytes) override { sent.push_back(std::move(bytes)); }
    void hangUp(const std::string&) override {}

    std::vector<std::string> sent;
};

} // namespace

// The relay takes each message's place in its link's order under its lock and fills it once the lock is let go: a
// message given later, by another room's turn or sent straight to the link, waits for the places taken before it, and
// a place taken for a link that closes meanwhile is still filled, so that nothing after it waits for good.
TEST(Deliveries, KeepTheOrderOfTheirPlacesAndLeaveNoneUnfilled)
{
    const auto message = [](const char* text) { return std::make_shared<const std::string>(text); };
    const auto peer = std::make_shared<TellingPeer>();
    const auto session = std::make_shared<Session>(peer, "10.0.0.1");
    {
        service::Deliveries first;
        first.add(session, message("event"));
        {
            service::Deliveries second;
            second.add(session, message("leave"));
        }
        session->sendEncoded("room left");
        EXPECT_TRUE(peer->sent.empty());
    }
    EXPECT_THAT(peer->sent, testing::ElementsAre("event", "leave", "room left"));

    const auto closingPeer = std::make_shared<TellingPeer>();
    const auto closing = std::make_shared<Session>(closingPeer, "10.0.0.2");
    {
        service::Deliveries out;
        out.add(closing, message("event"));
        closing->hangUp("gone");
    }
    closing->sendEncoded("after");
    EXPECT_TRUE(closingPeer->sent.empty());
    EXPECT_EQ(closing->bytesInFlight(), 0u);
}

// What the thread that tells every answer leaves to the encoder: many values, or a few of large texts, which cost it
// as much to encode. Answered with a node of 500 texts of 2 KB, the swaps of 40 networks each held that thread some
// 15 ms under ThreadSanitizer while an honest save's answer waited behind all of them, up to 1.2 s.
TEST(Session, AnswersOfManyValuesOrManyBytesAreEncodedApart)
{
    const auto texts = [](size_t count, size_t bytes, bool inList = false) {
        firebase::Variant value;
        for (size_t index = 0; index < count; ++index) {
            if (inList)
                value.mutable_vector().emplace_back(std::string(bytes, 'x'));
            else
                value.mutable_map()["v" + std::to_string(index)] = std::string(bytes, 'x');
        }
        return protocol::Answer::success(std::move(value));
    };
    struct Case {
        const char* what;
        protocol::Answer answer;
        bool isLarge;
    };
    const Case cases[] = {
        {"one small value", protocol::Answer::success(int64_t{1}), false},
        {"as many values as are told in turn", texts(protocol::kMinValuesEncodedApart, 1), false},
        {"one value more", texts(protocol::kMinValuesEncodedApart + 1, 1), true},
        {"a text of as many bytes as are told in turn", texts(1, protocol::kMinBytesEncodedApart - 2), false},
        {"a few texts of more bytes", texts(8, protocol::kMinBytesEncodedApart / 4), true},
        {"a list of texts of more bytes", texts(8, protocol::kMinBytesEncodedApart / 4, true), true},
        {"500 texts of 2 KB", texts(500, 2'000), true},
    };
    for (const Case& one : cases)
        EXPECT_EQ(Session::isLarge(one.answer), one.isLarge) << one.what;
}

namespace {

// A peer that never takes in what it is sent, so that the store holds back its link's requests.
class StalledPeer final : public service::Peer {
public:
    void send(std::string bytes) override { sent.push_back(std::move(bytes)); }
    void hangUp(const std::string& reason) override { hungUpBecause = reason; }
    size_t queuedBytes() const override { return 2 * protocol::kMaxLinkBytesInFlight; }

    std::vector<std::string> sent;
    std::string hungUpBecause;
};

} // namespace

// A request refused as it comes is answered before those that wait for the store: the bytes given back are its own, so
// that a large write still waiting stays counted however many small requests are refused behind it.
TEST(Session, ARequestRefusedAtOnceGivesBackItsOwnBytes)
{
    Deployment scratch(Topology::Embedded);
    service::Service service({scratch.folder() + "/own.sqlite"});
    const auto peer = std::make_shared<StalledPeer>();
    const auto session = service.open(peer, "10.0.0.1");
    session->setUser("someone", "digest");

    firebase::Variant values;
    for (int value = 0; value < 10'000; ++value)
        values.mutable_map()["key" + std::to_string(value)] = std::string(40, 'v');
    const std::string write =
        protocol::encode(protocol::Request{1, protocol::Update{{"c", int64_t{1}}, "/users/someone/p", values}});
    service.receive(session, write);
    ASSERT_EQ(session->openRequestBytes(), write.size());
    // Each refused before any work, for a path that no path may be.
    for (uint64_t id = 2; id < 40; ++id) {
        service.receive(session, protocol::encode(protocol::Request{id, protocol::Read{"/a#b", {}, 0}}));
        EXPECT_EQ(session->openRequestBytes(), write.size()) << "after refusal " << id;
    }
    EXPECT_EQ(peer->sent.size(), 38u);
    EXPECT_TRUE(peer->hungUpBecause.empty()) << peer->hungUpBecause;
    service.close(*session);
}
