/*
 * Checks the database as a game client sees it: values and paths, access rules, limits,
 * transactions, work offline, listeners and reads under load. Most tests take a player, bound by
 * the rules, and an admin who prepares or inspects what the player may not, and compare error
 * codes or JSON text. Futures and listeners move on only while their client is run, which `await`,
 * `settle` and `runUntil` do, so a test must call one of them before it looks at a result. Two
 * listeners that record what they hear and a transport that loses answers stand in for the game
 * and a bad network.
 */
#include "platform/protocol/Limits.h"
#include "service/support/Bystander.h"
#include "service/support/ContractTest.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <list>
#include <set>
#include <thread>

using namespace firebase;
using namespace firebase::database;
using testing::ElementsAre;
using Verdict = cloud::Connection::Verdict;

namespace {

class DatabaseContract : public ContractTest {};
RUN_ON_EVERY_TOPOLOGY(DatabaseContract);

// Keeps values and errors in one list, in the order they came, so that a test can compare the
// whole history at once, including anything heard too often.
struct RecordingListener : ValueListener {
    void OnValueChanged(const DataSnapshot& snapshot) override { heard.push_back(protocol::toJson(snapshot.value())); }
    void OnCancelled(const Error& error, const char*) override { heard.push_back("error " + std::to_string(error)); }

    std::vector<std::string> heard;
};

// Breaks the link just as every third answer arrives, so that the client never learns how the request ended.
class LossyTransport final : public protocol::Transport {
public:
    explicit LossyTransport(std::shared_ptr<Transport> inner) : _inner(std::move(inner)) {}

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override
    {
        // Each connection gets an observer of its own, so the count of answers starts again at
        // zero after every reconnect.
        return _inner->connect(std::make_shared<Observer>(std::move(observer)));
    }

private:
    struct Observer final : protocol::LinkObserver {
        explicit Observer(std::shared_ptr<LinkObserver> inner) : inner(std::move(inner)) {}

        void onOpened() override { inner->onOpened(); }
        // The first two messages of a link pass. The third is dropped and reported as a closed
        // link, by which time the server has already handled the request.
        void onMessage(std::string bytes) override { ++count < 3 ? inner->onMessage(bytes) : inner->onClosed("lost"); }
        void onClosed(const std::string& reason) override { inner->onClosed(reason); }

        std::shared_ptr<LinkObserver> inner;
        std::atomic<int> count = 0;
    };

    std::shared_ptr<Transport> _inner;
};

// Each value heard, as the counters that its children hold.
struct CountersListener : ValueListener {
    void OnValueChanged(const DataSnapshot& snapshot) override { heard.push_back(countersOf(snapshot.value())); }
    // Negated, an error code cannot be mistaken for a counter, since the counters written are zero
    // or more.
    void OnCancelled(const Error& error, const char*) override { heard.push_back({-error}); }

    // Equal counters fall together in the set, so a node whose children were all written by one
    // write gives exactly one element. Children 4, 4, 5 give {4, 5}, and a node that is no map
    // gives an empty set.
    static std::set<int64_t> countersOf(const Variant& node)
    {
        std::set<int64_t> counters;
        if (node.is_map()) {
            for (const auto& [key, value] : node.map())
                counters.insert(value.int64_value());
        }
        return counters;
    }

    std::vector<std::set<int64_t>> heard;
};

// Lists the keys in the order in which the query returns its children. A failed read gives an
// empty list, which then fails the caller's comparison.
std::vector<std::string> keysOf(TestClient& client, const Query& query)
{
    const auto future = query.GetValue();
    std::vector<std::string> keys;
    if (client.await(future) == 0) {
        for (const DataSnapshot& child : future.result()->children())
            keys.push_back(child.key());
    }
    return keys;
}

TEST_P(DatabaseContract, ValuesKeepTheirKindAndKeysTheirByteOrder)
{
    TestClient& me = player();
    // The values 1, 1.0, true and "1" must come back as four different kinds, and the text under
    // the last key but one holds a zero byte and a byte that is not UTF-8.
    const Variant record = Variant::Map{{"int", 1},
                                        {"real", 1.0},
                                        {"flag", true},
                                        {"text", "1"},
                                        {"empty", ""},
                                        {"Least", INT64_MIN},
                                        {"most", INT64_MAX},
                                        {"tiny", 0.1e-300},
                                        {"한글", std::string("a\0\xff", 3)},
                                        {"int-2", Variant::Map{{"x", false}}}};
    ASSERT_EQ(me.await(me.at(me.home()).SetValue(record)), 0);

    // A slash at the end of a path names the same node as the path without it.
    const auto read = me.at(me.home() + "/").GetValue();
    ASSERT_EQ(me.await(read), 0);
    EXPECT_TRUE(read.result()->value() == record) << protocol::toJson(read.result()->value());
    EXPECT_EQ(read.result()->key_string(), me.uid());
    // The order is that of the bytes: the capital L comes before all small letters, "int" before
    // the longer "int-2", and the Korean key last, as its bytes lie above ASCII.
    EXPECT_THAT(keysOf(me, me.at(me.home())),
                ElementsAre("Least", "empty", "flag", "int", "int-2", "most", "real", "text", "tiny", "한글"));

    // Reading a node that does not exist succeeds, and the snapshot still knows the key that was
    // asked for.
    const auto absent = me.at(me.home() + "/no/such").GetValue();
    ASSERT_EQ(me.await(absent), 0);
    EXPECT_FALSE(absent.result()->exists());
    EXPECT_STREQ(absent.result()->key(), "such");
}

// The game polls its futures once a frame, and one that completed inside the call would be handled out of turn.
TEST_P(DatabaseContract, FuturesCompleteOnlyBetweenFrames)
{
    TestClient& me = player();
    const DatabaseReference home = me.at(me.home());
    const auto abort = [](MutableData*) { return kTransactionResultAbort; };
    // The calls cover those that succeed, those that the server refuses and those that could be
    // refused on the spot, as a bad path could. None may be complete when the call returns.
    const std::pair<const char*, std::function<FutureStatus()>> calls[] = {
        {"write", [&] { return home.SetValue(1).status(); }},
        {"bad path", [&] { return home.Child("a.b").SetValue(1).status(); }},
        {"forbidden", [&] { return me.at("/elsewhere").SetValue(1).status(); }},
        {"read", [&] { return home.GetValue().status(); }},
        {"transaction", [&] { return home.RunTransaction(abort).status(); }},
        {"sign-in offline",
         [&] {
             // This call stands last in the table because the network stays down after it.
             me.app.connection().setNetworkUp(false);
             return me.app.auth().SignInWithEmailAndPassword("ann@example.com", "password1").status();
         }},
    };
    for (const auto& [what, call] : calls) {
        EXPECT_EQ(call(), kFutureStatusPending) << what;
        // Lets the call finish before the next one begins, so that each is judged by itself.
        me.settle();
    }
}

TEST_P(DatabaseContract, UpdatesReplaceTheNodesThatTheyName)
{
    TestClient& me = player();
    // Each step starts from the tree that the step before it left. Writing below a plain value
    // turns it into a map, as "a/b" goes from 1 to {"deep":4}, but a null below one leaves it
    // alone, so "a/c" keeps its 2. A list becomes a map with the keys "0" and "1", and a node that
    // loses its last child goes too, as "a0" does.
    const std::pair<const char*, const char*> steps[] = {
        {R"({"a/b": 1, "a/c": 2, "a0": 3})", R"({"a":{"b":1,"c":2},"a0":3})"},
        {R"({"a/b/deep": 4})", R"({"a":{"b":{"deep":4},"c":2},"a0":3})"},
        {R"({"a/c/none": null})", R"({"a":{"b":{"deep":4},"c":2},"a0":3})"},
        {R"({"a": {"d": [5, 6]}})", R"({"a":{"d":{"0":5,"1":6}},"a0":3})"},
        {R"({"a": 7, "a0": {"e": 8}})", R"({"a":7,"a0":{"e":8}})"},
        {R"({"a0/e": null})", R"({"a":7})"},
        {R"({"a": null})", "null"},
    };
    for (const auto& [update, expected] : steps) {
        ASSERT_EQ(me.update(me.home() + "/", update), 0) << update;
        EXPECT_EQ(me.get(me.home()), expected) << update;
    }
    // Here the update starts at the root, and its key is a whole path down into the player's
    // record.
    ASSERT_EQ(me.update("", R"({")" + me.home() + R"(/from/root": true})"), 0);
    EXPECT_EQ(me.get(me.home()), R"({"from":{"root":true}})");

    // Keys made one after the other must sort in the order they were made, and must be accepted in
    // a path.
    const std::string first = me.at(me.home()).PushChild().key_string();
    EXPECT_LT(first, me.at(me.home()).PushChild().key_string());
    EXPECT_EQ(me.set(me.home() + "/" + first, "1"), 0);
}

TEST_P(DatabaseContract, BestListsEndWithTheHighestScores)
{
    TestClient& boss = admin();
    TestClient& me = player();
    // Scores of several kinds and with ties. A score that is text ranks below every number, even
    // -1, and equal scores are ordered by key, so that "a", "d" and "d-" follow each other at 10.
    ASSERT_EQ(boss.set("/ranking/ri1/best", R"({"a": {"score": 10, "nick": "A"}, "b": {"score": 9}, "c": {"score": 9.5},
        "d": {"score": 10}, "d-": {"score": 10}, "e": {"score": "99"}, "f": {"score": -1}})"),
              0);
    const Query best = me.at("/ranking/ri1/best").OrderByChild("score");
    EXPECT_THAT(keysOf(me, best.LimitToLast(2)), ElementsAre("d", "d-"));
    EXPECT_THAT(keysOf(me, best.LimitToLast(4)), ElementsAre("c", "a", "d", "d-"));
    EXPECT_THAT(keysOf(me, best.LimitToLast(50)), ElementsAre("e", "f", "b", "c", "a", "d", "d-"));

    // The order must follow changes to the scores: "b" rises to 11, "d" is gone and "d-" falls to
    // the bottom with its text, which leaves "a" and "b" as the best two.
    ASSERT_EQ(boss.update("/ranking/ri1/best", R"({"b/score": 11, "d": null, "d-/score": "x"})"), 0);
    const auto top = best.LimitToLast(2).GetValue();
    ASSERT_EQ(me.await(top), 0);
    EXPECT_EQ(protocol::toJson(top.result()->value()), R"({"a":{"nick":"A","score":10},"b":{"score":11}})");
}

TEST_P(DatabaseContract, PlayersMayDoOnlyWhatTheRulesList)
{
    TestClient& boss = admin();
    TestClient& me = player();
    const std::string uid = me.uid();
    // The numbers matter below, where a counter's rule depends on the value it holds: GIFT has 2
    // left, GONE has none, and both counters stand at 5.
    ASSERT_EQ(boss.update("", R"({"users/other/gold": 1, "server/coupon/GIFT/remained_amount": 2,
        "server/coupon/GONE/remained_amount": 0, "ranking/ri1/bucket/bi1": 5, "league_rank/li0/s1/c": 5})"),
              0);
    // The whole tree as the admin sees it, compared again after the refused writes to show that
    // none of them left a trace.
    const std::string before = boss.get("/");

    // A node that holds something readable is not readable for that reason: "/server" is refused
    // though "/server/common" below it is open, and so is "s1" though its "c" is open.
    for (const std::string path : {"/", "/users", "/users/other", "/users/other/gold", "/server", "/server/join",
                                   "/server/log", "/league_rank", "/league_rank/li0/s1", "/elsewhere"})
        EXPECT_EQ(me.get(path), "error 2") << path;
    // Only an error fails here, so a node that is open but empty may answer null.
    for (const std::string path : {"/server/common", "/server/coupon", "/server/mailbox/en", "/server/notice/ko",
                                   "/server/league_rank/cur_season", "/server/league_infinite/si4", "/ranking",
                                   "/league_rank/li0/s1/c", "/league_infinite/li2/s0/s2/s7/c"})
        EXPECT_THAT(me.get(path), testing::Not(testing::StartsWith("error"))) << path;

    // Most of these miss an allowed write by little. A coupon with 2 left may not go to 0, 3 or
    // null, only to 1, and an empty one may not go below zero. A bucket at 5 may not go to 7 or
    // back to 4, and 6.0 is refused because it is not an integer. A counter may not be written
    // through its parent either, even by a step of one.
    const std::pair<std::string, std::string> forbidden[] = {
        {"/", "null"},
        {"/users", R"({")" + uid + R"(": {"gold": 1}})"},
        {"/users/other/gold", "2"},
        {"/users/" + uid + "x/gold", "2"},
        {"/server/common/version", "1"},
        {"/server/coupon/GIFT/item_set", R"("100 9")"},
        {"/server/coupon/GIFT/remained_amount", "0"},
        {"/server/coupon/GIFT/remained_amount", "3"},
        {"/server/coupon/GIFT/remained_amount", "null"},
        {"/server/coupon/GONE/remained_amount", "-1"},
        {"/server/coupon/NEW/remained_amount", "-1"},
        {"/server/join/2026/03/04/KR/other", R"("gpg")"},
        {"/server/join/2026/" + uid, R"("gpg")"},
        {"/server/log/shop/other/1", R"("x")"},
        {"/ranking/ri1/best/other/score", "1"},
        {"/ranking/ri1/best", "null"},
        {"/ranking/ri1/bucket/bi1", "7"},
        {"/ranking/ri1/bucket/bi1", "4"},
        {"/ranking/ri1/bucket/bi1", "6.0"},
        {"/ranking/ri1/bucket/bi1/x", "1"},
        {"/league_rank/li0/s1/c", "7"},
        {"/league_rank/li0/s1/c", "null"},
        {"/league_rank/li0/s1/c/s1/c", "1"},
        {"/league_rank/li0/s2/c", "-1"},
        {"/league_rank/li0/s1", R"({"c": 6})"},
    };
    for (const auto& [path, json] : forbidden)
        EXPECT_EQ(me.set(path, json), kErrorPermissionDenied) << path << " = " << json;
    // The first path is the player's own and the second is not. One forbidden path must sink the
    // whole update, which the comparison of the trees below confirms.
    EXPECT_EQ(me.update("/users", R"({")" + uid + R"(/gold": 1, "other/gold": 0})"), kErrorPermissionDenied);
    EXPECT_EQ(me.await(me.countUp("/users/other/gold")), kErrorPermissionDenied);
    // A client that is not signed in gets nothing, not even what each player may read, nor a step
    // from 5 to 6 that a player may make.
    TestClient& nobody = stranger();
    EXPECT_EQ(nobody.get("/server/common"), "error 2");
    EXPECT_EQ(nobody.set("/ranking/ri1/bucket/bi1", "6"), kErrorPermissionDenied);
    EXPECT_EQ(boss.get("/"), before);

    // The order counts, as these writes really change the tree. The bucket goes from 5 to 6, and a
    // new one starts at 1. The league counter may go down, from 5 to 4, and may be written again
    // with the value it already has.
    const std::pair<std::string, std::string> allowed[] = {
        {"/ranking/ri1/best/" + uid, R"({"score": 1})"},
        {"/server/join/2026/03/04/KR/" + uid, R"("gpg ko")"},
        {"/server/log/shop/" + uid + "/260304_120000", R"("x")"},
        {"/server/coupon/GIFT/remained_amount", "1"},
        {"/ranking/ri1/bucket/bi1", "6"},
        {"/ranking/ri1/bucket/bi2", "1"},
        {"/league_rank/li0/s1/c", "4"},
        {"/league_rank/li0/s1/c", "4"},
        {"/league_rank/li0/s2/c", "null"},
        {"/league_infinite/li1/s0/s3/c", "1"},
    };
    for (const auto& [path, json] : allowed)
        EXPECT_EQ(me.set(path, json), 0) << path << " = " << json;
}

// What the game writes beside the record passes, and so does nothing else that a top list, a log or a counter's
// neighbours would have to carry.
TEST_P(DatabaseContract, WritesBesideTheRecordHoldWhatTheGameWrites)
{
    TestClient& me = player();
    const std::string best = "/ranking/ri5/best/" + me.uid();
    // The nick and the data are exactly as long as is allowed, so that one byte more, as tried
    // below, must be refused.
    const std::string nick(protocol::kMaxNickBytes, 'n');
    const std::string data(protocol::kMaxBestDataBytes, '7');
    EXPECT_EQ(me.update(best, R"({"score": 2147483647, "nick": ")" + nick + R"(", "data": ")" + data + R"("})"), 0);
    EXPECT_EQ(me.set(best, R"({"score": -5, "nick": "미나", "data": "5 12 300 0 0"})"), 0);
    EXPECT_EQ(me.set(best + "/nick", "null"), 0);
    EXPECT_EQ(me.set("/ranking/ri99/best/" + me.uid() + "/score", "0"), 0);
    EXPECT_EQ(me.set("/server/join/2026/03/04/KR/" + me.uid(), R"("email en")"), 0);
    EXPECT_EQ(
        me.set("/server/log/shop/" + me.uid() + "/260304_120000", '"' + std::string(protocol::kMaxLogBytes, 'x') + '"'),
        0);
    EXPECT_EQ(me.set("/ranking/ri33/bucket/bi999", "1"), 0);
    EXPECT_EQ(me.set("/league_infinite/li2/s2/s2/s2/s2/s2/s2/s2/s2/s19683/c", "1"), 0);
    // Taken after the last accepted write to this node, to show at the end that the refused ones
    // changed nothing in it.
    const std::string kept = me.get(best);

    // Many entries go one step past something accepted above: a score of 2147483648, one more byte
    // of text, ri100 after ri99, bi1000 after bi999, or a league path with one part too many.
    // Numbers in names may not start with a zero, so "ri05" is no other way to write "ri5".
    const std::pair<std::string, std::string> refused[] = {
        {best + "/score", "1.5"},
        {best + "/score", "2147483648"},
        {best + "/score", R"("9")"},
        {best + "/nick", '"' + nick + "n\""},
        {best + "/nick", "7"},
        {best + "/data", '"' + data + "7\""},
        {best, R"({"score": 1, "padding": "x"})"},
        {best + "/score/x", "1"},
        {best + "/extra", R"("x")"},
        {best, "3"},
        {"/ranking/ri100/best/" + me.uid() + "/score", "1"},
        {"/ranking/ri05/best/" + me.uid() + "/score", "1"},
        {"/server/join/2026/03/04/KR/" + me.uid(), R"({"method": "gpg"})"},
        {"/server/join/2026/03/04/KR/" + me.uid(), '"' + std::string(protocol::kMaxJoinLogBytes + 1, 'x') + '"'},
        {"/server/log/shop/" + me.uid() + "/260304_120000", '"' + std::string(protocol::kMaxLogBytes + 1, 'x') + '"'},
        {"/server/log/shop/" + me.uid() + "/260304_120000/more", R"("x")"},
        {"/server/log/shop/" + me.uid(), R"({"260304_120000": "x"})"},
        {"/ranking/ri1/bucket/bi1000", "1"},
        {"/ranking/ri1/bucket/bi01", "1"},
        {"/league_rank/li3/s1/c", "1"},
        {"/league_rank/li0/s19684/c", "1"},
        {"/league_rank/li0/s0/s0/s0/s0/s0/s0/s0/s0/s1/s1/c", "1"},
    };
    // Any error will do here, since the reasons for refusing differ from a wrong name to a text
    // that is too long.
    for (const auto& [path, json] : refused)
        EXPECT_NE(me.set(path, json), 0) << path << " = " << json;
    EXPECT_EQ(me.get(best), kept);
    EXPECT_EQ(me.get("/ranking/ri100"), "null");
}

// The quota counts what the record holds, not what was ever sent to it: at the quota, a value may still be changed,
// and what is removed makes room again.
TEST_P(DatabaseContract, ARecordHoldsToItsQuota)
{
    TestClient& me = player();
    const Variant text(std::string(protocol::kMaxTextBytes, 'x'));
    const auto pile = [&](int value) { return me.at(me.home() + "/pile/t" + std::to_string(value)); };
    int written = 0;
    firebase::Future<void> last;
    // The write that fails is not counted, so afterwards `written` is both the number of texts
    // stored and the number of the first one that did not fit, while `last` holds the failure. The
    // limit of 64 ends the loop if no quota applies.
    while (written < 64 && me.await(last = pile(written).SetValue(text)) == 0)
        ++written;
    EXPECT_EQ(last.error(), kErrorTooLarge);
    EXPECT_THAT(last.error_message(), testing::HasSubstr(std::to_string(protocol::kDefaultRecordQuotaBytes)));
    // The texts alone must fill at least nine tenths of the quota without passing it, which leaves
    // a little room for whatever else is counted, or for a last text that did not fit.
    EXPECT_GE(written * protocol::kMaxTextBytes, protocol::kDefaultRecordQuotaBytes * 9 / 10);
    EXPECT_LE(written * protocol::kMaxTextBytes, protocol::kDefaultRecordQuotaBytes);

    // A text of the same length replaces an old one, so the record does not grow and the write
    // passes, while a new text is still refused.
    EXPECT_EQ(me.await(pile(0).SetValue(Variant(std::string(protocol::kMaxTextBytes, 'y')))), 0);
    EXPECT_EQ(me.await(pile(written).SetValue(text)), kErrorTooLarge);
    // Removing one text makes room for just the one that was refused a moment ago.
    EXPECT_EQ(me.set(me.home() + "/pile/t1", "null"), 0);
    EXPECT_EQ(me.await(pile(written).SetValue(text)), 0);
    EXPECT_EQ(me.set(me.home() + "/gold", "5"), 0);
}

TEST_P(DatabaseContract, BadInputGetsAClearErrorAndChangesNothing)
{
    TestClient& me = player();
    // Wraps the number 1 in as many maps as asked: two levels give {"k":{"k":1}}.
    const auto nested = [](int levels) {
        Variant value = 1;
        while (levels-- > 0)
            value = Variant::Map{{"k", value}};
        return value;
    };
    // In the case with three keys, "a" and "a/b" overlap, which is not allowed. The key "a-" sorts
    // between them, because the dash comes before the slash, so a check that compares only
    // neighbours would miss the overlap. Of the nested values, 31 levels make a path too deep,
    // while 100 are refused as too large.
    const std::pair<Variant, Error> cases[] = {
        {Variant::Map{{"a.b", 1}}, kErrorInvalidPath},
        {Variant::Map{{"$uid", 1}}, kErrorInvalidPath},
        {Variant::Map{{"a\n", 1}}, kErrorInvalidPath},
        {Variant::Map{{"a", Variant::Map{{"b/c", 1}}}}, kErrorInvalidPath},
        {Variant::Map{{"a", 1}, {"a-", 1}, {"a/b", 2}}, kErrorInvalidPath},
        {Variant::Map{{std::string(2000, 'k'), 1}}, kErrorInvalidPath},
        {nested(31), kErrorInvalidPath},
        {nested(100), kErrorTooLarge},
        {Variant::Map{{"a", std::nan("")}}, kErrorInvalidValue},
        {Variant::Map{{"a", Variant::FromMutableBlob("x", 1)}}, kErrorInvalidValue},
        {Variant::Map{{"a", std::string(protocol::kMaxTextBytes + 1, 'x')}}, kErrorTooLarge},
        {Variant::Map{{"a", std::string(protocol::kMaxRequestBytes, 'x')}}, kErrorTooLarge},
    };
    for (auto [values, error] : cases) {
        // Each update also carries one valid child. The record must still be empty after all the
        // cases, so this child shows that a bad value keeps the good ones out as well.
        values.mutable_map()["good"] = 1;
        const auto write = me.at(me.home()).UpdateChildren(values);
        EXPECT_EQ(me.await(write), error) << write.error_message();
        EXPECT_STRNE(write.error_message(), "");
    }
    EXPECT_EQ(me.get(me.home() + "/.."), "error 3");
    EXPECT_EQ(me.get(me.home()), "null");
    // One level less than the refused 31 is accepted, so the limit lies exactly between them.
    EXPECT_EQ(me.await(me.at(me.home()).SetValue(nested(30))), 0);
}

TEST_P(DatabaseContract, ConcurrentClientsLoseNoIncrement)
{
    constexpr int kClients = 6;
    constexpr int kEach = 20;
    const std::string counter = "/ranking/ri1/bucket/bi1";
    std::vector<std::jthread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The player is made in the capture, which runs on the test's own thread. The clients are
        // thus created one after the other, and each is then used by its own thread alone.
        threads.emplace_back([&counter, &client = player()] {
            // Nobody keeps the futures.
            for (int n = 0; n < kEach; ++n)
                client.countUp(counter);
            // The increments are only started above, so the client must run until all are done
            // before its thread ends.
            client.settle();
        });
    }
    // Destroying the threads joins them, so every increment is finished before the counter is
    // read.
    threads.clear();

    TestClient& me = player();
    // A transaction that its own function aborts reports that and must leave the counter alone,
    // which has to stand at 6 * 20 = 120.
    EXPECT_EQ(me.await(me.at(counter).RunTransaction([](MutableData*) { return kTransactionResultAbort; })),
              kErrorTransactionAbortedByUser);
    EXPECT_EQ(me.get(counter), std::to_string(kClients * kEach));
}

TEST_P(DatabaseContract, AWriteWhoseAnswerIsLostIsAppliedExactlyOnce)
{
    ASSERT_EQ(admin().set("/server/coupon/GIFT/remained_amount", "5"), 0);
    // This client reaches the server through the transport that loses answers, so it must send
    // some requests again without knowing whether they were applied.
    TestClient me(std::make_shared<LossyTransport>(deployment.transport()));
    me.signIn();
    for (int n = 1; n <= 4; ++n) {
        // A second application would be refused, or would count twice.
        EXPECT_EQ(me.set("/server/coupon/GIFT/remained_amount", std::to_string(5 - n)), 0);
        // A counter has no value of its own to compare a repeated request with, so four increments
        // must end at exactly 4.
        EXPECT_EQ(me.await(me.countUp("/league_rank/li0/s0/c")), 0);
        // A refusal must survive a lost answer too: the client hears that the write was denied,
        // not that the link failed.
        EXPECT_EQ(me.set("/server/common/version", "1"), kErrorPermissionDenied);
    }
    EXPECT_EQ(me.get("/league_rank/li0/s0/c"), "4");
}

TEST_P(DatabaseContract, OfflineWritesWaitInOrder)
{
    TestClient& me = player();
    TestClient& boss = admin();
    // Three ways to be cut off: the game takes the database offline, the network goes down, or the
    // link stays up while each request is held back.
    const std::function<void(bool)> switches[] = {
        [&](bool on) { on ? me.app.database().GoOnline() : me.app.database().GoOffline(); },
        [&](bool on) { me.app.connection().setNetworkUp(on); },
        [&](bool on) { me.app.connection().setFilter([on](auto&) { return on ? Verdict::Send : Verdict::Delay; }); },
    };
    for (const auto& setOnline : switches) {
        ASSERT_EQ(me.set(me.home(), "null"), 0);
        setOnline(false);
        // The second write replaces the whole record and so removes "a", and the third adds "c" to
        // what it left. Only this order ends in {"b":2,"c":3}: were the second write last, "c"
        // would be lost.
        me.at(me.home() + "/a").SetValue(1);
        me.at(me.home()).SetValue(Variant::Map{{"b", 2}});
        const auto last = me.at(me.home() + "/c").SetValue(3);
        const auto read = me.at(me.home()).GetValue();
        // Returns although the writes are still waiting, so a client that is cut off does not
        // block here.
        me.settle();
        EXPECT_EQ(last.status(), kFutureStatusPending);
        EXPECT_EQ(boss.get(me.home()), "null");

        setOnline(true);
        // Coming back online completes nothing by itself, as futures complete only when the client
        // is run.
        EXPECT_EQ(last.status(), kFutureStatusPending);
        // The read was queued after the writes, so its answer must already contain all of them.
        ASSERT_EQ(me.await(read), 0);
        EXPECT_EQ(protocol::toJson(read.result()->value()), R"({"b":2,"c":3})");
    }

    // Now writes fail outright instead of waiting, while reads pass, so that the old value can be
    // seen to have survived.
    me.app.connection().setFilter(
        [](const auto& request) { return request.isWrite() ? Verdict::Fail : Verdict::Send; });
    EXPECT_EQ(me.set(me.home(), "null"), kErrorNetworkError);
    EXPECT_EQ(me.get(me.home() + "/c"), "3");
}

TEST_P(DatabaseContract, ListenersHearOthersWritesAndOutliveTheLink)
{
    TestClient& me = player();
    TestClient& boss = admin();
    RecordingListener mine;
    RecordingListener denied;
    const auto awaitHeard = [&](size_t count) { me.runUntil([&] { return mine.heard.size() >= count; }); };
    me.at(me.home() + "/a").AddValueListener(&mine);
    me.at("/users").AddValueListener(&denied);
    // The first value must arrive before anyone writes, or the listener might begin with a later
    // one than null.
    awaitHeard(1);

    // A write beside the node must not be heard. It goes out before the one that must, so it would
    // show up in the list ahead of it.
    boss.set(me.home() + "/unrelated", "1");
    boss.set(me.home() + "/a/b", "2");
    awaitHeard(2);
    me.app.connection().setNetworkUp(false);
    // Written while the player is cut off. The listener must learn of it once the network is back,
    // without being added again.
    boss.set(me.home(), R"({"a": 3})");
    me.app.connection().setNetworkUp(true);
    awaitHeard(3);
    // Removing a node far above the listener removes its node too, so it hears null.
    boss.set("/users", "null");
    awaitHeard(4);

    me.at(me.home() + "/a").RemoveValueListener(&mine);
    // This write is awaited after the listener was removed, and must not appear in what it heard.
    me.set(me.home() + "/a", "5");
    EXPECT_THAT(mine.heard, ElementsAre("null", R"({"b":2})", "3", "null"));
    // A refused listener hears its error once, and not again after the link comes back.
    EXPECT_THAT(denied.heard, ElementsAre("error 2"));
}

// An update, small or large, reaches the listeners at each node that it changes, above one or below one, however few
// they are beside its changes, and whatever its keys: those that sort before the slash or past the bytes of ASCII,
// and those that begin with another.
TEST_P(DatabaseContract, AnUpdateReachesTheListenersAboveAtAndBelowItsChanges)
{
    TestClient& me = player();
    struct Case {
        const char* listened;
        std::vector<std::string> heard;
    };
    // Each case names a node below the pile and the two values to be heard there, before and after
    // the update. Listeners stand above a change, as "m" does, at one, as "m-n" does, and below
    // one, as "q/x/y" does. "p1" must not be mixed up with "p10", nor "m" with "m-n" or "m n". The
    // case "r" listens to a query for the best child instead of a plain node.
    const Case cases[] = {
        {"p7", {"null", R"({"v":7})"}},
        {"p398/v", {"null", "398"}},
        {"p1", {"null", R"({"v":1})"}},
        {"p10/v", {"null", "10"}},
        {"q/x/y", {"null", "1"}},
        {"a/x", {"null", "2"}},
        {"a\u00e4", {"null", "3"}},
        {"m", {"null", R"({"n":{"o":4}})"}},
        {"m/n/o", {"null", "4"}},
        {"m-n", {"null", "5"}},
        {"m n", {"null", "6"}},
        {"gone/x", {"5", "null"}},
        {"r", {"null", R"({"c1":{"s":7}})"}},
    };
    // A list keeps each listener at its address while more are added, which matters because the
    // client was given pointers to them.
    std::list<RecordingListener> listeners;
    for (const bool isLarge : {false, true}) {
        SCOPED_TRACE(isLarge ? "large" : "small");
        const std::string pile = me.home() + (isLarge ? "/large" : "/small");
        ASSERT_EQ(me.await(me.at(pile).SetValue(Variant::Map{{"gone", Variant::Map{{"x", 5}}}})), 0);
        std::vector<RecordingListener*> heard;
        for (const Case& test : cases) {
            heard.push_back(&listeners.emplace_back());
            const DatabaseReference at = me.at(pile + "/" + test.listened);
            (test.listened == std::string("r") ? at.OrderByChild("s").LimitToLast(1) : Query(at))
                .AddValueListener(heard.back());
        }
        const auto allHeard = [&](size_t count) {
            return std::all_of(heard.begin(), heard.end(),
                               [&](auto* listener) { return listener->heard.size() >= count; });
        };
        // The update must wait until each listener has its first value. Otherwise one might hear
        // the changed value first, and its history would be one entry short.
        me.runUntil([&] { return allHeard(1); });
        // A large one has many more changes than there are listeners below its node.
        Variant update = Variant::Map{{"q", Variant::Map{{"x", Variant::Map{{"y", 1}}}}},
                                      {"a", Variant::Map{{"x", 2}}},
                                      {"a\u00e4", 3},
                                      {"m/n", Variant::Map{{"o", 4}}},
                                      {"m-n", 5},
                                      {"m n", 6},
                                      {"gone", Variant::Null()},
                                      {"r/c1/s", 7}};
        for (const int path : {1, 7, 10, 398})
            update.mutable_map()["p" + std::to_string(path) + "/v"] = path;
        // Only the large round adds these thousand paths. They include the four above, with the
        // same values, so one table of expected values serves both rounds.
        for (int path = 0; isLarge && path < 1000; ++path)
            update.mutable_map()["p" + std::to_string(path) + "/v"] = path;
        ASSERT_EQ(me.await(me.at(pile).UpdateChildren(update)), 0);
        // Those that it misses are named below.
        try {
            // If a listener stays silent this throws, and the test goes on so that the comparison
            // below can name the one that missed its value.
            me.runUntil([&] { return allHeard(2); });
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
        }
        for (size_t index = 0; index < std::size(cases); ++index)
            EXPECT_EQ(heard[index]->heard, cases[index].heard) << cases[index].listened;
    }
}

// A node too large for one turn of the store is read in parts, with others' work between them. Yet a read of it, and
// a listener's value, shows it as one write left it, though its owner's writes rewrite all of it meanwhile: on this
// server or on another that shares the database.
TEST_P(DatabaseContract, ALargeNodeIsReadAsOneWriteLeftIt)
{
    using namespace std::chrono;
    // More than three full parts, so that no single part can hold the node and other work gets in
    // between.
    constexpr int kValues = 3 * static_cast<int>(protocol::kMaxValuesPerPart) + 2'000;
    // A link has one write on the way at a time: with several, one always waits for the store.
    constexpr int kWriters = 3;
    // A sanitized server writes so much several times slower: its slices of a few milliseconds each hold a fraction
    // of the rows, and one write takes 5 to 17 seconds on a busy machine. A listener hears a value only once a write
    // is whole, and 30 seconds may then hold two writes, too few for four values.
    constexpr size_t kEnough = kIsSanitized ? 4 : 8;
    constexpr auto kWindow = kIsSanitized ? 90s : 30s;
    // With two servers, the reader and the listener use the second one. Otherwise there is only
    // one, and all clients share it.
    const size_t other = GetParam() == Topology::TwoServersOnPostgres ? 1 : 0;
    // All writers sign in with this one secret and so share one account, which lets each of them
    // rewrite the same record.
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    std::list<TestClient> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.emplace_back(deployment.transportTo(writer == 1 ? other : 0)).signIn(secret);
    TestClient reader(deployment.transportTo(other));
    TestClient listening(deployment.transportTo(other));
    for (TestClient* client : {&reader, &listening})
        client->signIn(Deployment::kOperatorSecret);
    const std::string node = writers.front().home() + "/pile";
    // One update sets every child to the same counter, so a correct read finds a single number in
    // the whole node, and two numbers mean that two writes were mixed. Starting the names at
    // 100000 keeps them all the same length.
    const auto writeAll = [&](TestClient& writer, int64_t counter) {
        Variant::Map values;
        for (int child = 0; child < kValues; ++child)
            values.emplace("v" + std::to_string(100'000 + child), counter);
        return writer.await(writer.at(node).UpdateChildren(values));
    };
    // The node is filled once before anyone reads it, so that the first read already finds a full
    // one.
    ASSERT_EQ(writeAll(writers.front(), 0), 0);

    std::atomic<bool> isDone = false;
    std::atomic<int> written = 0;
    std::vector<std::jthread> rewriting;
    // However the test ends, the writers stop before they are joined.
    struct Stop {
        // This object is declared after the threads and so is destroyed before them: the flag is
        // up by the time they are joined, even when the test ends early by an exception.
        std::atomic<bool>& isDone;
        ~Stop() { isDone = true; }
    } const stop{isDone};
    int first = 0;
    for (TestClient& writer : writers)
        rewriting.emplace_back([&, counter = ++first] {
            // Each writer counts in steps of three from its own start, the first through 1, 4, 7
            // and the second through 2, 5, 8. No counter is thus written twice, and a mixture of
            // two writes cannot look like one. A failed write ends the loop.
            for (int64_t next = counter; !isDone && writeAll(writer, next) == 0; next += kWriters)
                ++written;
        });
    CountersListener listener;
    listening.at(node).AddValueListener(&listener);
    std::vector<std::set<int64_t>> read;
    // Goes on until both the reads and the listener have enough values, or until time is up, in
    // which case the counts below fail.
    for (const auto until = steady_clock::now() + kWindow;
         (read.size() < kEnough || listener.heard.size() < kEnough) && steady_clock::now() < until;) {
        const auto future = reader.at(node).GetValue();
        read.push_back(reader.await(future) == 0 ? CountersListener::countersOf(future.result()->value())
                                                 : std::set<int64_t>{-future.error()});
        // Nothing else in this loop runs the listening client, so it gets its turn here to hear
        // what has arrived.
        listening.runUntil([] { return true; });
    }
    isDone = true;
    // Joins the writers, each of which first finishes the write it has begun.
    rewriting.clear();
    listening.at(node).RemoveValueListener(&listener);

    EXPECT_GE(written, 2);
    EXPECT_GE(read.size(), kEnough);
    EXPECT_GE(listener.heard.size(), kEnough);
    // Picks out the values that do not hold exactly one counter: {4, 5} is a mixture of two
    // writes, and an empty set is a node that was missing or empty.
    const auto torn = [](const std::vector<std::set<int64_t>>& values) {
        std::vector<std::set<int64_t>> mixed;
        std::copy_if(values.begin(), values.end(), std::back_inserter(mixed),
                     [](const std::set<int64_t>& counters) { return counters.size() != 1; });
        return mixed;
    };
    EXPECT_THAT(torn(read), testing::IsEmpty()) << "of " << read.size() << " reads";
    EXPECT_THAT(torn(listener.heard), testing::IsEmpty()) << "of " << listener.heard.size() << " values heard";
}

TEST_P(DatabaseContract, ANewDatabaseOpensTheWholeGame)
{
    TestClient& me = player();
    for (const std::string language : {"en", "ko"}) {
        for (const std::string kind : {"mailbox", "notice"}) {
            // The common node names the newest entry for each kind and language. Following that
            // name must lead to an entry that exists and is visible, or the game would open on
            // nothing.
            const std::string code =
                protocol::fromJson(me.get("/server/common/recent_" + kind + "/" + language)).text();
            EXPECT_EQ(me.get("/server/" + kind + "/" + language + "/" + code + "/visible"), "true");
        }
    }
    for (const std::string kind : {"league_rank", "league_infinite"}) {
        const Variant season = protocol::fromJson(me.get("/server/" + kind + "/cur_season"));
        EXPECT_EQ(season.child("common").child("season_no").int64_value(), 5);
        // The season must have more than 364 days left, counted in seconds from now, so that a new
        // database does not start with one about to end.
        EXPECT_GT(season.child("common").child("end_time").int64_value(), std::time(nullptr) + 364 * 86400);
        EXPECT_EQ(season.child("spec").map().size(), 3u);
    }
    // A new player's record starts out empty, with nothing written by the sign-in itself.
    EXPECT_EQ(me.get(me.home()), "null");
}

} // namespace
