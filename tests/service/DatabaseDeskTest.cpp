#include "service/database/DatabaseDesk.h"
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "service/Session.h"
#include "service/store/StoreWorker.h"
#include "service/support/Deployment.h"
#include "service/support/EndingsOfOneHash.h"
#include "service/support/ProcessorTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using firebase::Variant;
using service::Session;

namespace {

// A link's far end that keeps every encoded body that it is sent, as a link that takes nothing in keeps them queued,
// and the answers by their ids.
class KeepingPeer final : public service::Peer {
public:
    void send(std::string bytes) override { keep(bytes, nullptr); }
    void send(std::string head, std::shared_ptr<const std::string> body) override
    {
        keep(head + *body, std::move(body));
    }
    void hangUp(const std::string&) override {}
    size_t queuedBytes() const override { return _queued; }
    // Takes in what it is sent and keeps no copy of it, as a link that reads; or, from then on, takes nothing in, and
    // all that it is sent stays queued on its link.
    void startTakingIn() { _mode = Mode::TakesIn; }
    void stopTakingIn() { _mode = Mode::Holds; }
    // Takes in all that it holds, and from then on keeps every body that it is sent again, as at first.
    void takeInAndKeep()
    {
        _queued = 0;
        _mode = Mode::Keeps;
    }

    std::map<uint64_t, protocol::Answer> answers() const
    {
        const std::lock_guard lock(_mutex);
        return _answers;
    }
    // The highest id answered, or 0.
    uint64_t lastAnswered() const
    {
        const std::lock_guard lock(_mutex);
        return _answers.empty() ? 0 : _answers.rbegin()->first;
    }
    std::map<uint64_t, const std::string*> bodies() const
    {
        const std::lock_guard lock(_mutex);
        return _bodies;
    }

private:
    void keep(const std::string& bytes, std::shared_ptr<const std::string> body)
    {
        const protocol::Reply reply = protocol::decodeReply(bytes);
        const auto& answer = std::get<protocol::Answer>(reply.body);
        const std::lock_guard lock(_mutex);
        _answers[answer.id] = answer;
        if (_mode == Mode::TakesIn)
            return;
        if (_mode == Mode::Holds)
            _queued += bytes.size();
        if (body)
            _bodies[answer.id] = body.get();
        _kept.push_back(std::move(body));
    }

    mutable std::mutex _mutex;
    std::map<uint64_t, protocol::Answer> _answers;
    std::map<uint64_t, const std::string*> _bodies;
    std::vector<std::shared_ptr<const std::string>> _kept;
    enum class Mode { Keeps, TakesIn, Holds };
    std::atomic<Mode> _mode = Mode::Keeps;
    std::atomic<size_t> _queued = 0;
};

// A desk over a scratch database, its large answers encoded apart, and links to it signed in as one account or another,
// all from one address.
class Links {
public:
    Links()
    {
        Variant pile;
        for (int i = 0; i < kPileValues; ++i)
            pile.mutable_map()["v" + std::to_string(i)] = int64_t{i};
        _desk.writeUnchecked("/users/mina/pile", pile);
        Variant best;
        for (int i = 0; i < kEntries; ++i)
            best.mutable_map()["u" + std::to_string(i)] =
                Variant::Map{{"score", int64_t{i}}, {"nick", "Nick"}, {"data", "1"}};
        _desk.writeUnchecked("/ranking/ri1/best", best);
    }
    ~Links()
    {
        _encoder->stop();
        _worker.stop();
    }

    // Enough values to be encoded apart, few enough to be read in one part.
    static constexpr int kPileValues = 3'000;
    // More than the index of the scores serves in one list, so that it is read whole and cut.
    static constexpr int kEntries = 1'400;
    static constexpr uint32_t kTop = 1'200;

    // Its answers count for its account and network, if `isCounted`, as those of the server's links do.
    KeepingPeer& link(const std::string& uid, bool isCounted = false)
    {
        const auto& peer = _peers.emplace_back(std::make_shared<KeepingPeer>());
        const auto& session = _links.emplace_back(
            std::make_shared<Session>(peer, "10.0.0.1", _encoder, isCounted ? _held : nullptr, "10.0.0.0/24"));
        session->setUser(uid, uid);
        return *peer;
    }

    void read(size_t link, uint64_t id, protocol::Read read) { _desk.serve(_links.at(link), id, std::move(read)); }
    void listen(size_t link, uint64_t id, protocol::Read read)
    {
        _desk.serve(_links.at(link), id, protocol::Listen{std::move(read)});
    }
    void write(size_t link, uint64_t id, protocol::Update update)
    {
        _desk.serve(_links.at(link), id, std::move(update));
    }

    // Until every link has its answers of the ids up to `lastId`.
    void awaitAnswers(uint64_t lastId) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto isAnswered = [&] {
            return std::ranges::all_of(_peers, [&](const auto& peer) { return peer->lastAnswered() >= lastId; });
        };
        while (!isAnswered() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(isAnswered());
    }

    // Until what each link holds for its answers, counted as if it had read its copy itself, is given back.
    void awaitGivenBack() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto isGivenBack = [&] {
            return std::ranges::all_of(_links, [](const auto& link) { return link->bytesInFlight() == 0; });
        };
        while (!isGivenBack() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(isGivenBack());
    }

    service::DatabaseDesk& desk() { return _desk; }
    service::StoreWorker& worker() { return _worker; }
    service::HeldAnswers& held() { return *_held; }

private:
    Deployment _scratch{Topology::Embedded};
    service::Environment _environment;
    const std::shared_ptr<service::AnswerEncoder> _encoder = std::make_shared<service::AnswerEncoder>();
    service::StoreWorker _worker{_scratch.folder() + "/own.sqlite", _environment};
    service::DatabaseDesk _desk{_worker, _environment, _encoder};
    const std::shared_ptr<service::HeldAnswers> _held =
        std::make_shared<service::HeldAnswers>(protocol::kMaxAccountBytesInFlight, protocol::kMaxNetworkBytesInFlight);
    std::vector<std::shared_ptr<KeepingPeer>> _peers;
    std::vector<service::SessionPtr> _links;
};

} // namespace

// A whole cut to its limit keeps the children that a listener's view of it would show, in any order and at any limit,
// and a whole that is not cut, a plain value or a failure is answered as it stands.
TEST(DatabaseDesk, AWholeCutToItsLimitIsWhatAViewOfItShows)
{
    Variant entries;
    const int64_t scores[] = {7, 3, 9, 3, 1};
    for (size_t entry = 0; entry < std::size(scores); ++entry)
        entries.mutable_map()["u" + std::to_string(entry)] =
            Variant::Map{{"score", scores[entry]}, {"deep", Variant::Map{{"at", int64_t{10} - scores[entry]}}}};
    entries.mutable_map()["plain"] = std::string("no score");
    struct Case {
        Variant whole;
        const char* orderedBy;
        size_t limit;
    };
    const Case cases[] = {
        {entries, "score", 1},   {entries, "score", 3},     {entries, "score", 100}, {entries, "", 2},
        {entries, "deep/at", 2}, {entries, "missing", 2},   {entries, "score", 0},   {Variant(), "score", 2},
        {Variant::Map{}, "", 3}, {std::string("x"), "", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.orderedBy) + " to " + std::to_string(test.limit));
        const service::DatabaseDesk::View view{
            std::make_shared<const protocol::Answer>(protocol::Answer::success(test.whole)), test.orderedBy,
            test.limit};
        const protocol::Answer expected = view.answer();
        const protocol::Answer cut =
            service::cutOwned(protocol::Answer::success(test.whole), test.orderedBy, test.limit);
        EXPECT_EQ(cut.error, expected.error);
        EXPECT_EQ(cut.value, expected.value);
    }
    const protocol::Answer failure = protocol::Answer::failure(firebase::database::kErrorPermissionDenied, "denied");
    const protocol::Answer cutFailure = service::cutOwned(failure, "score", 1);
    EXPECT_EQ(cutFailure.error, failure.error);
    EXPECT_EQ(cutFailure.message, failure.message);
}

// A read is expected to weigh as much for each row below its path as its first part weighed for each of its rows, the
// rest of the part's bytes once, and never more than half the answers' whole however its first rows were.
TEST(DatabaseDesk, AReadIsExpectedToWeighItsFirstPartsRowsAtMostHalfTheWhole)
{
    constexpr size_t kHalf = protocol::kMaxAnswerBytesOfAllLinks / 2;
    struct Case {
        size_t partBytes;
        size_t scanned;
        size_t rows;
        size_t expected;
    };
    const Case cases[] = {
        {5'000'000, 5'000, 15'000, 15'000'000},
        {5'000'003, 5'000, 15'000, 15'000'003},
        // Fewer rows counted than the part read, as where writes removed some meanwhile.
        {1'000, 10, 4, 1'000},
        {0, 0, 0, 0},
        {7, 0, 0, 7},
        // A first part of large rows before many small ones.
        {5'000 * 256 * 1'024, 5'000, protocol::kMaxValuesPerRead + 1, kHalf},
        {kHalf, 1, 3, kHalf},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.partBytes) + " of " + std::to_string(test.scanned) + " rows of " +
                     std::to_string(test.rows));
        EXPECT_EQ(service::DatabaseDesk::expectedBytesOfRead(test.partBytes, test.scanned, test.rows), test.expected);
    }
}

// Many links of one account read its large record at once, and links of several accounts a best list, while the first
// answer is still held: each value is read and encoded once, and every link is sent that one copy. Each reader's own
// rights are checked, and a write between two reads gives the second a copy of its own, of the new value.
TEST(DatabaseDesk, ReadsOfOneValueWhileItsAnswerIsHeldShareOneCopyOfIt)
{
    Links links;
    const protocol::Read pile{.path = "/users/mina/pile", .orderedBy = {}};
    const protocol::Read top{.path = "/ranking/ri1/best", .orderedBy = "score", .limit = Links::kTop};
    std::vector<KeepingPeer*> own;
    for (int link = 0; link < 6; ++link)
        own.push_back(&links.link("mina"));
    std::vector<KeepingPeer*> others;
    for (const char* uid : {"ari", "bo", "cy"})
        for (int link = 0; link < 2; ++link)
            others.push_back(&links.link(uid));

    for (size_t link = 0; link < own.size(); ++link) {
        links.read(link, 1, pile);
        links.read(link, 2, top);
    }
    for (size_t link = own.size(); link < own.size() + others.size(); ++link) {
        // The record is the owner's alone, whoever holds a copy of it.
        links.read(link, 1, pile);
        links.read(link, 2, top);
    }
    links.awaitAnswers(2);

    std::set<const std::string*> piles;
    std::set<const std::string*> tops;
    for (KeepingPeer* peer : own) {
        const auto answers = peer->answers();
        ASSERT_EQ(answers.at(1).error, 0);
        EXPECT_EQ(answers.at(1).value.map().size(), size_t{Links::kPileValues});
        EXPECT_EQ(answers.at(2).value.map().size(), size_t{Links::kTop});
        piles.insert(peer->bodies().at(1));
        tops.insert(peer->bodies().at(2));
    }
    for (KeepingPeer* peer : others) {
        const auto answers = peer->answers();
        EXPECT_EQ(answers.at(1).error, firebase::database::kErrorPermissionDenied);
        EXPECT_EQ(answers.at(2).value.map().size(), size_t{Links::kTop});
        tops.insert(peer->bodies().at(2));
    }
    EXPECT_EQ(piles.size(), 1u) << "one copy of the record for all of its owner's links";
    EXPECT_EQ(tops.size(), 1u) << "one copy of the best list for every account";
    links.awaitGivenBack();

    // The old copies are still held, but no longer what the store holds.
    links.desk().writeUnchecked("/ranking/ri1/best/u" + std::to_string(Links::kEntries - 1) + "/score", int64_t{-1});
    links.desk().writeUnchecked("/users/mina/pile/v0", "changed");
    links.read(0, 3, pile);
    links.read(0, 4, top);
    links.read(1, 3, pile);
    links.read(1, 4, top);
    for (KeepingPeer* peer : {own[0], own[1]}) {
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             peer->answers().size() < 4 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto answers = peer->answers();
        ASSERT_EQ(answers.size(), 4u);
        EXPECT_EQ(answers.at(3).value.map().at("v0"), Variant("changed"));
        const std::string lowered = "u" + std::to_string(Links::kEntries - 1);
        EXPECT_FALSE(answers.at(4).value.map().contains(lowered)) << "the new list, which the write moved it out of";
        EXPECT_FALSE(piles.contains(peer->bodies().at(3)));
        EXPECT_FALSE(tops.contains(peer->bodies().at(4)));
    }
    EXPECT_EQ(own[0]->bodies().at(3), own[1]->bodies().at(3)) << "the new value is shared in its turn";
    EXPECT_EQ(own[0]->bodies().at(4), own[1]->bodies().at(4));
}

// One device of an account takes in what it is sent, and seven others listen to the same record of 3.5 MB and take
// nothing in, each holding the copies of a value or two that the account counts once, within its share: the device is
// still told the newest value, rather than left out of every round for what the seven would hold if each copy counted
// for each of them.
TEST(DatabaseDesk, ADeviceIsToldTheNewestBesideItsAccountsLinksThatShareCopies)
{
    Links links;
    constexpr int kTexts = 1'000;
    Variant record;
    for (int i = 0; i < kTexts; ++i)
        record.mutable_map()["k" + std::to_string(i)] = std::string(3'500, 'x');
    links.desk().writeUnchecked("/users/mina/big", record);
    std::vector<KeepingPeer*> peers;
    for (size_t link = 0; link < 8; ++link) {
        peers.push_back(&links.link("mina", true));
        peers.back()->startTakingIn();
        links.listen(link, 1, {.path = "/users/mina/big", .orderedBy = {}});
    }
    const auto awaitValue = [](const std::vector<KeepingPeer*>& waiting, const Variant& first) {
        const auto hasIt = [&] {
            return std::ranges::all_of(waiting, [&](const KeepingPeer* peer) {
                const auto answers = peer->answers();
                return answers.contains(1) && answers.at(1).value.map().size() == size_t{kTexts} &&
                       answers.at(1).value.map().at("k0") == first;
            });
        };
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             !hasIt() && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return hasIt();
    };
    ASSERT_TRUE(awaitValue(peers, Variant(std::string(3'500, 'x'))));

    for (size_t link = 1; link < peers.size(); ++link)
        peers[link]->stopTakingIn();
    for (int change = 0; change < 10; ++change) {
        links.desk().writeUnchecked("/users/mina/big/k0", "change " + std::to_string(change));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(awaitValue({peers.front()}, Variant("change 9")));
}

// Links of 24 accounts of one network listen to a shared value, and each keeps the copies that it is sent, as a link
// that has yet to take them in: a new value of 3.5 MB comes to 84 MB if counted once for each account, past the
// network's 64 MiB, but the server holds it once, and each link, account and the network have room for it. Every
// listener is told it in the one round that read it, all of them the one copy, rather than some left out and read
// for again, round after round, for what the network would hold if each account's copy counted apart.
TEST(DatabaseDesk, ListenersOfManyAccountsOfANetworkAreAllToldASharedValueInOneRound)
{
    Links links;
    constexpr size_t kAccounts = 24;
    constexpr int kTexts = 1'000;
    links.desk().writeUnchecked("/ranking/ri9/big", Variant::Map{{"k0", "small"}});
    std::vector<KeepingPeer*> peers;
    for (size_t link = 0; link < kAccounts; ++link) {
        peers.push_back(&links.link("player" + std::to_string(link), true));
        links.listen(link, 1, {.path = "/ranking/ri9/big", .orderedBy = {}});
    }
    links.awaitAnswers(1);
    Variant big;
    for (int i = 0; i < kTexts; ++i)
        big.mutable_map()["k" + std::to_string(i)] = std::string(3'500, 'x');
    ASSERT_GT(kAccounts * kTexts * 3'500, protocol::kMaxNetworkBytesInFlight);
    links.desk().writeUnchecked("/ranking/ri9/big", big);

    const auto told = [&] {
        return static_cast<size_t>(std::ranges::count_if(peers, [](const KeepingPeer* peer) {
            const auto answers = peer->answers();
            return answers.contains(1) && answers.at(1).value.map().size() == size_t{kTexts};
        }));
    };
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         told() < kAccounts && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(told(), kAccounts);
    std::set<const std::string*> copies;
    for (const KeepingPeer* peer : peers)
        copies.insert(peer->bodies().at(1));
    EXPECT_EQ(copies.size(), 1U);
    // The copy counts once for the network that holds it, and once for each account.
    EXPECT_LT(links.held().heldByNetwork("10.0.0.0/24"), 2 * size_t{kTexts} * 3'600);
}

// One link listens at more paths below a node than a write reads one by one, each holding a value, and holds more
// than it may on the way when the node is written so that none of them holds anything: every listener is left out.
// Once the link has room they are all told in one round of the node, each the newest, one copy of the none for all of
// them, rather than in a round and a copy for each path.
TEST(DatabaseDesk, ListenersLeftOutBelowANodeAreToldInOneRoundOnceTheirLinkHasRoom)
{
    Links links;
    constexpr size_t kListened = 4 * protocol::kMaxRoundsBelowChange;
    Variant bag;
    for (size_t i = 0; i < kListened; ++i)
        bag.mutable_map()["i" + std::to_string(i)] = int64_t{1};
    links.desk().writeUnchecked("/users/mina/bag", bag);
    Variant big;
    for (int i = 0; i < 1'000; ++i)
        big.mutable_map()["k" + std::to_string(i)] = std::string(9'000, 'x');
    links.desk().writeUnchecked("/users/mina/big", big);
    KeepingPeer& peer = links.link("mina");
    for (size_t i = 0; i < kListened; ++i)
        links.listen(0, 1 + i, {.path = "/users/mina/bag/i" + std::to_string(i), .orderedBy = {}});
    links.awaitAnswers(kListened);
    peer.stopTakingIn();
    links.read(0, 100, {.path = "/users/mina/big", .orderedBy = {}});
    links.awaitAnswers(100);
    ASSERT_GT(peer.queuedBytes(), protocol::kMaxLinkBytesInFlight);

    links.desk().writeUnchecked("/users/mina/bag", Variant::Map{{"other", int64_t{1}}});
    const auto told = [&] {
        const auto answers = peer.answers();
        return static_cast<size_t>(std::ranges::count_if(
            answers, [](const auto& answer) { return answer.first <= kListened && answer.second.value.is_null(); }));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(told(), 0U) << "a link past its budget is told nothing";
    peer.takeInAndKeep();
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         told() < kListened && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(told(), kListened);
    std::set<const std::string*> copies;
    const auto bodies = peer.bodies();
    for (uint64_t id = 1; id <= kListened; ++id)
        copies.insert(bodies.at(id));
    EXPECT_EQ(copies.size(), 1U);
}

// A batch that fails is undone and its jobs run again, one by one: a read that had read in it reads again, and its
// link and the links that share its copy are answered the value whole, not what the first run had already handed on.
TEST(DatabaseDesk, AReadWhoseBatchFailsIsAnsweredWholeWhenItRunsAgain)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    Links links;
    KeepingPeer& first = links.link("mina");
    KeepingPeer& second = links.link("mina");
    const protocol::Read pile{.path = "/users/mina/pile", .orderedBy = {}};

    // The store's thread is held in another owner's job until the read and a later job of its owner that fails are
    // queued, so that they are taken in one batch, the read first.
    std::promise<void> gate;
    std::promise<void> held;
    links.worker().post({.access = Access::Write,
                         .run =
                             [&held, future = gate.get_future().share()](service::Store&) {
                                 held.set_value();
                                 future.wait();
                                 return AfterCommit();
                             },
                         .owner = "another account"});
    held.get_future().wait();
    links.read(0, 1, pile);
    bool hasFailed = false;
    links.worker().post({.access = Access::Write,
                         .run = [&hasFailed](service::Store&) -> AfterCommit {
                             if (!std::exchange(hasFailed, true))
                                 throw service::StoreError("the disk is full");
                             return AfterCommit();
                         },
                         // The reader's own job, posted after its read, runs after it in the batch.
                         .owner = "mina",
                         .address = "10.0.0.1",
                         .network = "10.0.0.0/24"});
    gate.set_value();
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         first.answers().empty() && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(hasFailed);
    ASSERT_EQ(first.answers().size(), 1u);
    EXPECT_EQ(first.answers().at(1).error, 0);
    EXPECT_EQ(first.answers().at(1).value.map().size(), size_t{Links::kPileValues});

    // A read while that answer is held is given its copy, which is the value too.
    links.read(1, 1, pile);
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         second.answers().empty() && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(second.answers().size(), 1u);
    EXPECT_EQ(second.answers().at(1).value.map().size(), size_t{Links::kPileValues});
    links.awaitGivenBack();
}

// Reads of more than one part from the links of one account at once, each but the first waiting behind another, and a
// small one among them: each is answered whole, and all that they were counted as holding, the estimates of those
// that waited among it, is given back once they are sent.
TEST(DatabaseDesk, ReadsInPartsThatWaitBehindTheirAccountsAreAnsweredWhole)
{
    Links links;
    constexpr int kWideValues = 12'000;
    Variant wide;
    for (int i = 0; i < kWideValues; ++i)
        wide.mutable_map()["w" + std::to_string(i)] = int64_t{i};
    links.desk().writeUnchecked("/ranking/ri2/wide", wide);
    constexpr int kLinks = 3;
    std::vector<KeepingPeer*> peers;
    for (int link = 0; link < kLinks; ++link) {
        peers.push_back(&links.link("mina", true));
        peers.back()->startTakingIn();
    }
    for (int link = 0; link < kLinks; ++link)
        links.read(static_cast<size_t>(link), 1, {.path = "/ranking/ri2/wide"});
    links.read(0, 2, {.path = "/users/mina/pile"});
    links.read(1, 2, {.path = "/ranking/ri2/wide"});
    links.read(2, 2, {.path = "/ranking/ri2/wide"});
    links.awaitAnswers(2);
    for (int link = 0; link < kLinks; ++link) {
        const auto answers = peers[static_cast<size_t>(link)]->answers();
        EXPECT_EQ(answers.at(1).value.map().size(), size_t{kWideValues});
        EXPECT_EQ(answers.at(2).value.map().size(), link == 0 ? size_t{Links::kPileValues} : size_t{kWideValues});
    }
    links.awaitGivenBack();
    EXPECT_EQ(links.held().heldByAll(), 0u);
}

// The last part of a read in parts runs in a batch that fails, and runs again alone: it is answered the value whole,
// all of its parts, rather than what the first run had already handed on. Each part is posted as the one before it is
// told; jobs of the reader's own beside each part hold the store's thread from before the next part is posted until a
// job that follows it is queued, so that the last part shares its batch with a later job of its owner that fails once.
TEST(DatabaseDesk, AReadInPartsWhoseLastBatchFailsIsAnsweredWholeWhenItRunsAgain)
{
    using Access = service::SqlConnection::Access;
    using AfterCommit = service::StoreWorker::AfterCommit;
    constexpr int kValues = static_cast<int>(protocol::kMaxValuesPerPart) + 1'000;
    Links links;
    KeepingPeer& reader = links.link("mina");
    Variant heap;
    for (int i = 0; i < kValues; ++i)
        heap.mutable_map()["v" + std::to_string(i)] = int64_t{i};
    links.desk().writeUnchecked("/users/mina/heap", heap);
    service::StoreWorker& worker = links.worker();

    // Holds the store's thread in a job of its own until opened; returns once it is held.
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
    };
    const auto hold = [&worker](Gate& gate) {
        std::promise<void> held;
        worker.post({.access = Access::Write,
                     .run =
                         [&held, opened = gate.opened](service::Store&) {
                             held.set_value();
                             opened.wait();
                             return AfterCommit();
                         },
                     .owner = "gate"});
        held.get_future().wait();
    };
    // A job of the reader's own, which runs in its place among the read's parts, and then does `then` as it is told.
    const auto beside = [&worker](std::function<void()> then, bool failsOnce = false) {
        worker.post({.access = Access::Write,
                     .run =
                         [then = std::move(then), failsOnce, hasFailed = false](service::Store&) mutable {
                             if (failsOnce && !std::exchange(hasFailed, true))
                                 throw service::StoreError("the disk is full");
                             return AfterCommit(then);
                         },
                     .owner = "mina",
                     .address = "10.0.0.1",
                     .network = "10.0.0.0/24"});
    };
    // The first part is read without a place, and the two others with one: the last shares its batch with the job
    // that fails.
    Gate first;
    Gate second;
    Gate third;
    hold(first);
    beside([&] {
        hold(second);
        beside([&] { hold(third); });
    });
    links.read(0, 1, {.path = "/users/mina/heap", .orderedBy = {}});
    beside([&] {
        beside([&] {
            beside({}, true);
            third.open.set_value();
        });
        second.open.set_value();
    });
    first.open.set_value();

    links.awaitAnswers(1);
    const protocol::Answer answer = reader.answers().at(1);
    EXPECT_EQ(answer.error, 0);
    ASSERT_TRUE(answer.value.is_map());
    EXPECT_EQ(answer.value.map().size(), size_t{kValues});
    links.awaitGivenBack();
}

// A client names itself in each write, and the desk remembers each writer's last receipt, under the account and that
// name. One account writes once as each of many writers whose names share one hash, and once as each of as many of
// ordinary names: those of one hash are answered with about the same work, for the receipts are not kept by a hash.
// The work is the processor time that the whole process takes, which a busy machine that puts its threads aside does
// not stretch; and the writers of each kind come in rounds by turns, so that what the machine does meanwhile falls on
// both alike.
TEST(DatabaseDesk, WritersOfOneHashAreAnsweredInTheirUsualTime)
{
    constexpr size_t kWriters = 20'000;
    constexpr size_t kRounds = 4;
    Links links;
    KeepingPeer& peer = links.link("mina");
    // The writer's name as the desk keys it: the account, a space and the client's own.
    const std::string account = "mina ";
    const std::string own(48 - account.size(), 'c');
    // A writer's name may hold any bytes, kMaxClientIdBytes of them at most: with an ending, it holds 59.
    const std::vector<std::string> endings = endingsOfOneHash(account + own, kWriters);
    const std::hash<std::string> hash;
    ASSERT_TRUE(std::ranges::all_of(endings, [&](const std::string& ending) {
        return hash(account + own + ending) == hash(account + own + endings[0]);
    }));

    uint64_t id = 0;
    // Writes as each writer of a round, and answers the seconds of processor time that it took.
    const auto writeAs = [&](size_t round, const std::function<std::string(size_t)>& client) {
        const auto start = processProcessorTime();
        for (size_t writer = round * kWriters / kRounds; writer < (round + 1) * kWriters / kRounds; ++writer)
            links.write(0, ++id,
                        {{client(writer), 1}, "/users/mina", Variant::Map{{"last", static_cast<int64_t>(writer)}}});
        links.awaitAnswers(id);
        return std::chrono::duration<double>(processProcessorTime() - start).count();
    };
    const auto ofOrdinaryName = [&](size_t writer) { return own + std::to_string(writer); };
    const auto ofTheHash = [&](size_t writer) { return own + endings[writer]; };
    double ordinary = 0;
    double ofOneHash = 0;
    for (size_t round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            ordinary += writeAs(round, ofOrdinaryName);
            ofOneHash += writeAs(round, ofTheHash);
        } else {
            ofOneHash += writeAs(round, ofTheHash);
            ordinary += writeAs(round, ofOrdinaryName);
        }
    }
    std::printf("%zu writes as writers of ordinary names in %.2f s of processor time, of one hash in %.2f s\n",
                kWriters, ordinary, ofOneHash);
    const auto answers = peer.answers();
    ASSERT_EQ(answers.size(), id);
    EXPECT_TRUE(std::ranges::all_of(answers, [](const auto& answer) { return answer.second.error == 0; }));
    EXPECT_LE(ofOneHash, 2 * ordinary + 0.5);
}
