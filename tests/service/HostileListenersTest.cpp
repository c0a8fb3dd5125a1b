// Many free accounts of a few addresses, or of one network, each ask for all the listeners that an account may have on
// a best list, and one of them writes its own entry there over and over, so that each write is told to all of them.
// Together they hold what one address, or one network, may, and an honest player saves beside them. And free accounts
// of many networks each listen to a large record of their own while they write to it.
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

// A sanitized server takes many times as long to sign in and to refuse each listener, so each address brings fewer
// accounts: still many more listeners than it may hold.
constexpr int kAccountShare = kIsSanitized ? 4 : 1;

TEST(HostileListeners, ManyAccountsOfFewAddressesHoldNoMoreListenersThanTheirShare)
{
    constexpr auto kAttack = 5s;
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
        int accountsPerAddress;
        size_t held;
        // Each listener at a path of its own below the entry, none of which holds anything, and the entry written
        // whole: every write reaches all of them.
        bool isBelow = false;
    };
    // A sanitized server takes many times as long over each listener, so fewer of them show it.
    constexpr int kBelowAddresses = kIsSanitized ? 2 : 8;
    const Shape shapes[] = {
        {"few addresses of several networks", 8, 4, 20, 8 * 4 * kMaxListenersPerAddress},
        {"many addresses of one network", 1, 12, 16, kDefaultAddressesPerNetwork * kMaxListenersPerAddress},
        {"one account of each of many addresses, below one entry", 40, kBelowAddresses, kAccountShare,
         40 * kBelowAddresses * kMaxListenersPerAddress, true},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    int firstNetwork = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Bystanders bystanders(deployment);
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<std::pair<Attacker*, size_t>> links;
        const std::string writerSecret = randomDigits(kSecretLength);
        for (int network = firstNetwork; network < firstNetwork + shape.networks; ++network)
            for (int address = 1; address <= shape.addressesPerNetwork; ++address) {
                auto& attacker = attackers.emplace_back(std::make_unique<Attacker>(
                    deployment.url(), "127.3." + std::to_string(network) + '.' + std::to_string(address)));
                for (int account = 0; account < shape.accountsPerAddress / kAccountShare; ++account) {
                    const size_t link = attacker->open().value();
                    ASSERT_EQ(attacker->signIn(link, links.empty() ? writerSecret : randomDigits(kSecretLength)), 0);
                    links.emplace_back(attacker.get(), link);
                }
            }
        firstNetwork += shape.networks;
        // Each of an account's listeners asks for a list of another length, so that no two share a view; or, below the
        // entry, listens at a path of its own that holds nothing, so that each write of the entry reaches all of them.
        const std::string writerUid = deviceUserId(writerSecret);
        const std::string entry = "/ranking/ri0/best/" + writerUid;
        size_t listened = 0;
        for (const auto& [attacker, link] : links)
            for (uint32_t i = 1; i <= kMaxListenersPerAccount; ++i, ++listened)
                attacker->send(
                    link,
                    {100 + i, shape.isBelow ? Listen{{.path = entry + "/x" + std::to_string(listened)}}
                                            : Listen{{.path = "/ranking/ri0/best", .orderedBy = "score", .limit = i}}});
        size_t held = 0;
        std::string refusal;
        for (const auto& [attacker, link] : links)
            for (uint32_t i = 1; i <= kMaxListenersPerAccount; ++i)
                if (const std::optional<Answer> answer = attacker->answer(link); answer && answer->error == 0)
                    ++held;
                else if (answer)
                    refusal = answer->message;
        EXPECT_EQ(held, shape.held);
        if (held < listened)
            EXPECT_THAT(refusal,
                        testing::HasSubstr("the accounts of an address may have " +
                                           std::to_string(kMaxListenersPerAddress) + ", and those of its network " +
                                           std::to_string(kDefaultAddressesPerNetwork * kMaxListenersPerAddress)));

        auto& [writer, writerLink] = links.front();
        SigningIn signingIn(deployment);
        int written = 0;
        for (const auto until = steady_clock::now() + kAttack; steady_clock::now() < until;
             std::this_thread::sleep_for(50ms)) {
            ++written;
            const firebase::Variant::Map whole{
                {"score", written}, {"nick", writerUid.substr(0, 16)}, {"data", std::string(kMaxBestDataBytes, 'd')}};
            writer->send(
                writerLink,
                {static_cast<uint64_t>(1000 + written),
                 shape.isBelow
                     ? Update{{"attack", written}, "/ranking/ri0/best", firebase::Variant::Map{{writerUid, whole}}}
                     : Update{{"attack", written}, entry, firebase::Variant::Map{{"score", written}}}});
        }
        int failed = 0;
        for (int i = 0; i < written; ++i)
            if (const std::optional<Answer> answer = writer->answer(writerLink); !answer || answer->error != 0)
                ++failed;
        const milliseconds signIn = signingIn.stop();
        std::printf("%s: %zu accounts asked for %zu listeners and held %zu; %d writes, %d failed; sign-in at most %lld "
                    "ms; %s\n",
                    shape.name, links.size(), links.size() * kMaxListenersPerAccount, held, written, failed,
                    static_cast<long long>(signIn.count()), bystanders.summary().c_str());
        EXPECT_EQ(failed, 0);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(250ms, 2s, 512);
    }
}

// Free accounts of many networks, each listening to its own record, filled nearly to the record's quota in values
// enough that each read of it goes in parts, and each writing a tiny value there every 100 ms, so that every write has
// the record read again for its listener. Those reads take the places of reads in parts, and what they hold counts
// against their accounts until they have been told, so the server holds a few of them at a time however many accounts
// there are; and the accounts are still served afterwards, so nothing of it stays counted.
class HostileRecordListeners : public testing::TestWithParam<Topology> {};

TEST_P(HostileRecordListeners, ListenersOfManyLargeRecordsHoldAFewAtATime)
{
    // A sanitized build writes the records many times slower, so it fills fewer of them within the test's time.
    constexpr int kNetworks = kIsSanitized ? 8 : 40;
    constexpr int kAddressesPerNetwork = 2;
    constexpr int kAccountsPerAddress = kIsSanitized ? 1 : 4;
    // About 3 MB of a record's quota of 4 MiB.
    constexpr int kValues = 9'000;
    // Each write touches no more rows than a turn of the store holds, the levels above its values among them, so that
    // it is made at once, in a commit shared with others, rather than in slices of its own.
    constexpr int kValuesPerWrite = 450;
    static_assert(kValuesPerWrite + 3 <= kMaxRowsInTurn && kValues % kValuesPerWrite == 0);
    // Filled a few accounts at a time, so that what comes in at once stays well within what the links may hold and the
    // requests of all links may wait for, and each answer comes soon.
    constexpr size_t kFilledAtOnce = 4;
    // Each value is weighed as it waits by its bytes, its own weight and the path of about 48 bytes that it keeps
    // twice.
    static_assert(kFilledAtOnce * kValues * (300 + 8 + kHeldBytesPerWaitingValue + 2 * 48) <
                  kMaxOpenRequestBytesOfAllLinks);
    static_assert(kFilledAtOnce <= kNetworks * kAddressesPerNetwork);
    constexpr auto kAttack = 6s;
    // Each write has the record read again, and far more often than its round comes; the writes of so many accounts
    // cost the store little beside that.
    constexpr auto kWriteEvery = 1s;
    const std::string padding(300, 'p');

    // The records are filled as fast as the store takes them, past what all accounts may write a second: this is a
    // test of the listeners' memory, not of what writes bring to the store.
    Deployment deployment(GetParam(), withoutWrittenBytesBound());
    struct Account {
        Attacker* attacker;
        size_t link;
        std::string home;
    };
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<Account> accounts;
    for (int network = 0; network < kNetworks; ++network)
        for (int address = 1; address <= kAddressesPerNetwork; ++address) {
            Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
                deployment.url(), "127.6." + std::to_string(network) + '.' + std::to_string(address)));
            for (int account = 0; account < kAccountsPerAddress; ++account) {
                const std::string secret = randomDigits(kSecretLength);
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, secret), 0);
                accounts.push_back({&attacker, link, "/users/" + deviceUserId(secret)});
            }
        }
    // Filled in an order that takes one account of each address in turn, so that no address has more than one record's
    // writes waiting at once, within what the requests of one address may hold.
    std::vector<Account> byAddress;
    for (int account = 0; account < kAccountsPerAddress; ++account)
        for (size_t index = account; index < accounts.size(); index += kAccountsPerAddress)
            byAddress.push_back(accounts[index]);
    accounts = std::move(byAddress);
    std::vector<RecordToFill> records;
    for (const Account& account : accounts)
        records.push_back({account.attacker, account.link, account.home});
    fillRecords(records, kValues, padding.size(), kValuesPerWrite);
    // The ids go on from those of the writes that filled the records.
    uint64_t id = 100 + accounts.size() * (kValues / kValuesPerWrite);

    Bystanders bystanders(deployment);
    std::optional<Bystanders> across;
    if (GetParam() == Topology::TwoServersOnPostgres)
        across.emplace(deployment, 1);
    SigningIn signingIn(deployment);
    for (const Account& account : accounts)
        account.attacker->send(account.link, {++id, Listen{{.path = account.home, .orderedBy = {}}}});
    size_t heard = 0;
    int written = 0;
    for (const auto until = steady_clock::now() + kAttack; steady_clock::now() < until;) {
        const auto due = steady_clock::now() + kWriteEvery;
        ++written;
        for (const Account& account : accounts) {
            account.attacker->send(
                account.link, {++id, Update{{"tiny", written}, account.home, firebase::Variant::Map{{"t", written}}}});
            heard += account.attacker->drop(account.link);
        }
        std::this_thread::sleep_until(due);
    }
    const milliseconds slowestSignIn = signingIn.stop();
    std::printf("%zu accounts on %d networks, %d writes each, %zu messages heard, sign-in at most %lld ms; %s\n",
                accounts.size(), kNetworks, written, heard, static_cast<long long>(slowestSignIn.count()),
                bystanders.summary().c_str());
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    bystanders.expectUnhurt(250ms, 2s, 512);
    if (across)
        across->expectUnhurt(250ms, 2s, 512);

    // Once its writes and the rounds under way are done, an attacker's link is served as any other: nothing that they
    // read stays counted for it. The other attackers go first, so that it waits for no rounds but those of its own.
    const Account& last = accounts.back();
    for (std::unique_ptr<Attacker>& attacker : attackers) {
        if (attacker.get() != last.attacker)
            attacker.reset();
    }
    last.attacker->drop(last.link);
    last.attacker->send(last.link, {++id, Read{.path = last.home + "/t", .orderedBy = {}}});
    std::optional<Answer> answer;
    for (const auto deadline = steady_clock::now() + 90s; !answer && steady_clock::now() < deadline;) {
        if (const std::optional<Reply> reply = last.attacker->receive(last.link, 1s))
            if (const auto* told = std::get_if<Answer>(&reply->body); told && told->id == id)
                answer = *told;
    }
    ASSERT_TRUE(answer) << "the attacker's link is no longer served";
    EXPECT_EQ(answer->value, firebase::Variant(int64_t{written}));
}

// A link sends a large write of its own record, which is made in slices while its later requests wait, and behind it a
// listener of every path that it may have and as many reads as keep the game's requests on the way: the link is
// served. One more request on the way than that, and it is closed, and the log names the bound.
TEST(HostileListeners, ALinkMayHaveTheGamesRequestsOnTheWayAndAFirstValueForEachListener)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Attacker attacker(deployment.url(), "127.7.0.1");
    for (const size_t open : {kMaxOpenRequests, kMaxOpenRequests + 1}) {
        SCOPED_TRACE(open);
        const std::string secret = randomDigits(kSecretLength);
        const std::string home = "/users/" + deviceUserId(secret);
        const size_t link = attacker.open().value();
        ASSERT_EQ(attacker.signIn(link, secret), 0);
        firebase::Variant values;
        for (size_t value = 0; value < kMaxValuesPerWrite; ++value)
            values.mutable_map()["v" + std::to_string(value)] = int64_t{1};
        uint64_t id = 10;
        attacker.send(link, {++id, Update{{"large", 1}, home + "/large", values}});
        for (size_t listener = 0; listener < kMaxListeners; ++listener)
            attacker.send(link, {++id, Listen{{.path = home + "/l" + std::to_string(listener), .orderedBy = {}}}});
        while (id < 10 + open)
            attacker.send(link, {++id, Read{.path = home + "/gold", .orderedBy = {}}});
        if (open > kMaxOpenRequests) {
            EXPECT_TRUE(attacker.awaitClosed(link, 10s));
            EXPECT_NO_THROW(
                deployment.server().awaitLine("more than " + std::to_string(kMaxOpenRequests) + " requests"));
            continue;
        }
        size_t answered = 0;
        for (; answered < open; ++answered)
            if (const std::optional<Answer> answer = attacker.answer(link); !answer || answer->error != 0)
                break;
        EXPECT_EQ(answered, open);
        EXPECT_TRUE(attacker.isOpen(link));
    }
}

// What a listener hears, when, and why it was refused.
struct Recording : firebase::database::ValueListener {
    void OnValueChanged(const firebase::database::DataSnapshot& snapshot) override
    {
        heard.push_back(toJson(snapshot.value()));
        heardAt.push_back(steady_clock::now());
    }
    void OnCancelled(const firebase::database::Error&, const char* message) override { refusal = message; }

    std::vector<std::string> heard;
    std::vector<steady_clock::time_point> heardAt;
    std::string refusal;
};

class ListenersOfOneLink : public testing::TestWithParam<Topology> {};

// A last write of the player's that its other listeners do not see, heard by a listener of its own: all that was told
// to the others before it has come.
void awaitAllTold(TestClient& player, const std::string& path)
{
    Recording last;
    player.at(path).AddValueListener(&last);
    ASSERT_EQ(player.set(path, "1"), 0);
    player.runUntil([&] { return !last.heard.empty() && last.heard.back() == "1"; });
}

// One link asks for one listener more than a link may have, each of a path of its own. It holds as many as it may
// wherever it comes from, also where its address is not one of IP and so is its own network, and the one past them
// is refused, naming the bound.
TEST_P(ListenersOfOneLink, HoldAsManyAsALinkMayWhereverItComesFrom)
{
    Deployment deployment(GetParam());
    TestClient player(deployment.transport());
    player.signIn();
    std::vector<Recording> listeners(kMaxListeners + 1);
    for (size_t i = 0; i < listeners.size(); ++i)
        player.at(player.home() + "/l" + std::to_string(i)).AddValueListener(&listeners[i]);
    const auto isDone = [&] {
        return std::ranges::all_of(listeners,
                                   [](const Recording& l) { return !l.heard.empty() || !l.refusal.empty(); });
    };
    player.runUntil(isDone);
    const auto refused = std::ranges::count_if(listeners, [](const Recording& l) { return !l.refusal.empty(); });
    EXPECT_EQ(refused, 1);
    for (const Recording& listener : listeners)
        if (!listener.refusal.empty())
            EXPECT_THAT(listener.refusal, testing::HasSubstr("a link may have " + std::to_string(kMaxListeners)));
}

// A record that holds more than one answer may, and listeners of it and of a node within it: the one of the whole is
// refused, naming the bound, and the one within hears its value, and the next one, from a read of its own.
TEST_P(ListenersOfOneLink, OfANodeTooLargeToReadWholeHearWhatLiesWithinIt)
{
    Deployment deployment(GetParam());
    TestClient player(deployment.transport());
    player.signIn();
    // Past the player's own quota, so an operator writes it.
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const std::string home = player.home();
    const size_t texts = kMaxReplyBytes / kMaxTextBytes + 1;
    for (size_t text = 0; text < texts; ++text)
        ASSERT_EQ(boss.set(home + "/pad/t" + std::to_string(text), '"' + std::string(kMaxTextBytes, 'p') + '"'), 0);
    ASSERT_EQ(boss.set(home + "/gold", "1"), 0);

    Recording whole;
    Recording gold;
    player.at(home).AddValueListener(&whole);
    player.at(home + "/gold").AddValueListener(&gold);
    player.runUntil([&] { return !whole.refusal.empty() && !gold.heard.empty(); });
    EXPECT_THAT(whole.refusal, testing::HasSubstr(std::to_string(kMaxReplyBytes) + " bytes"));
    EXPECT_TRUE(whole.heard.empty());
    EXPECT_EQ(boss.set(home + "/gold", "2"), 0);
    player.runUntil([&] { return gold.heard.size() >= 2; });
    EXPECT_THAT(gold.heard, testing::ElementsAre("1", "2"));
}

// More listened paths below a node than one write reads one by one, one of which never holds anything, and the node
// written whole, again, and then in part: each listener hears each value of its own path, and nothing else.
TEST_P(ListenersOfOneLink, BelowANodeWrittenWholeHearEachTheirOwnPart)
{
    Deployment deployment(GetParam());
    TestClient player(deployment.transport());
    player.signIn();
    const std::string bag = player.home() + "/bag";
    const size_t kListened = 2 * kMaxRoundsBelowChange;
    std::vector<Recording> listeners(kListened + 1);
    for (size_t i = 0; i < kListened; ++i)
        player.at(bag + "/i" + std::to_string(i)).AddValueListener(&listeners[i]);
    Recording& none = listeners.back();
    player.at(bag + "/none").AddValueListener(&none);
    player.runUntil(
        [&] { return std::ranges::all_of(listeners, [](const Recording& l) { return !l.heard.empty(); }); });
    const auto whole = [&](int base, size_t count) {
        std::string json = "{";
        for (size_t i = 0; i < count; ++i)
            json += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":" + std::to_string(base + static_cast<int>(i));
        return json + "}";
    };
    ASSERT_EQ(player.set(bag, whole(0, kListened)), 0);
    ASSERT_EQ(player.set(bag, whole(100, kListened)), 0);
    ASSERT_EQ(player.set(bag, whole(200, kListened / 2)), 0);
    const auto expected = [&](size_t i) {
        std::vector<std::string> values{"null", std::to_string(i), std::to_string(100 + i)};
        values.push_back(i < kListened / 2 ? std::to_string(200 + i) : "null");
        return values;
    };
    // Writes that come while a round is under way may be told as one, the last.
    player.runUntil([&] {
        for (size_t i = 0; i < kListened; ++i)
            if (listeners[i].heard.back() != expected(i).back())
                return false;
        return true;
    });
    awaitAllTold(player, player.home() + "/last");
    for (size_t i = 0; i < kListened; ++i) {
        const std::vector<std::string> values = expected(i);
        // What it heard is what it should have, in order, each once, the first and the last among them.
        auto next = values.begin();
        bool isInOrder = true;
        for (const std::string& heard : listeners[i].heard) {
            const auto at = std::find(next, values.end(), heard);
            isInOrder = isInOrder && at != values.end();
            next = at == values.end() ? at : at + 1;
        }
        EXPECT_TRUE(isInOrder && listeners[i].heard.front() == "null")
            << "listener " << i << " heard " << testing::PrintToString(listeners[i].heard);
    }
    EXPECT_THAT(none.heard, testing::ElementsAre("null"));
}

// More listened paths below a node than one write reads one by one, beside other listeners around it, and the node
// written whole three times, the last two while the round of the first may be under way: listeners of the node itself
// in orders and lengths of their own, of a path below it and of one within that, and of a large node above it, whose
// round reads it in parts while the later writes land. Each listener hears its own view of the values in order, each
// once, from nothing to the last.
TEST_P(ListenersOfOneLink, AroundANodeWrittenWholeHearEachTheirOwnView)
{
    constexpr size_t kBelow = 2 * kMaxRoundsBelowChange;
    constexpr int kPadding = static_cast<int>(kMaxValuesPerPart) + 1'000;
    const auto canonical = [](const std::string& json) { return toJson(fromJson(json)); };
    // The node after write `w`, or before any where 0, of the entries from `first` on.
    const auto node = [&](int w, size_t first = 0, bool withNested = true) {
        if (w == 0)
            return std::string("null");
        std::string json =
            withNested ? "{\"n\":{\"m\":" + std::to_string(w) + ",\"o\":" + std::to_string(-w) + "}," : "{";
        for (size_t k = first; k < kBelow; ++k)
            json += (k > first ? ",\"i" : "\"i") + std::to_string(k) +
                    "\":{\"score\":" + std::to_string(100 * w + static_cast<int>(k)) + '}';
        return canonical(json + '}');
    };
    std::string padding = "{";
    for (int p = 0; p < kPadding; ++p)
        padding += (p ? ",\"p" : "\"p") + std::to_string(p) + "\":" + std::to_string(p);
    padding += '}';
    struct Listened {
        // Below the player's bag, whose node "/sub" is written.
        std::string path;
        uint32_t limit = 0;
        // Its view after write `w`, or before any where 0.
        std::function<std::string(int w)> view;
    };
    struct Shape {
        const char* name;
        std::vector<Listened> listened;
        // The bag holds enough values beside the node for a round of the bag to go in parts.
        bool isPadded = false;
    };
    const Shape shapes[] = {
        {"the node itself, ordered and cut to two lengths",
         {{"/sub", 2, [&](int w) { return node(w, kBelow - 2, false); }},
          {"/sub", 3, [&](int w) { return node(w, kBelow - 3, false); }}}},
        {"a path below it and one within that",
         {{"/sub/n", 0,
           [&](int w) {
               return w ? canonical("{\"m\":" + std::to_string(w) + ",\"o\":" + std::to_string(-w) + '}')
                        : std::string("null");
           }},
          {"/sub/n/m", 0, [](int w) { return w ? std::to_string(w) : std::string("null"); }}}},
        {"a large node above it, read in parts",
         {{"", 0,
           [&](int w) {
               return canonical("{\"pad\":" + padding + (w ? ",\"sub\":" + node(w) : std::string()) + '}');
           }}},
         true},
    };
    Deployment deployment(GetParam());
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        TestClient player(deployment.transport());
        player.signIn();
        const std::string bag = player.home() + "/bag";
        if (shape.isPadded)
            ASSERT_EQ(player.set(bag + "/pad", padding), 0);
        std::vector<Listened> listened = shape.listened;
        for (size_t k = 0; k < kBelow; ++k)
            listened.push_back({"/sub/i" + std::to_string(k), 0, [k](int w) {
                                    return w ? "{\"score\":" + std::to_string(100 * w + static_cast<int>(k)) + '}'
                                             : std::string("null");
                                }});
        std::vector<Recording> heard(listened.size());
        for (size_t i = 0; i < listened.size(); ++i) {
            const firebase::database::DatabaseReference at = player.at(bag + listened[i].path);
            if (listened[i].limit > 0)
                at.OrderByChild("score").LimitToLast(listened[i].limit).AddValueListener(&heard[i]);
            else
                at.AddValueListener(&heard[i]);
        }
        player.runUntil(
            [&] { return std::ranges::all_of(heard, [](const Recording& l) { return !l.heard.empty(); }); });
        // The first write is made before the others are sent, which then come while its round may be under way.
        constexpr int kWrites = 3;
        ASSERT_EQ(player.set(bag + "/sub", node(1)), 0);
        std::vector<firebase::Future<void>> writes;
        for (int w = 2; w <= kWrites; ++w)
            writes.push_back(player.at(bag + "/sub").SetValue(fromJson(node(w))));
        for (const auto& write : writes)
            ASSERT_EQ(player.await(write), 0);
        player.runUntil([&] {
            for (size_t i = 0; i < listened.size(); ++i)
                if (heard[i].heard.back() != listened[i].view(kWrites))
                    return false;
            return true;
        });
        awaitAllTold(player, player.home() + "/done");
        for (size_t i = 0; i < listened.size(); ++i) {
            // In order, each once, nothing that was not a value of it, from the first to the last.
            int next = 0;
            bool isInOrder = heard[i].heard.front() == listened[i].view(0);
            for (const std::string& value : heard[i].heard) {
                while (next <= kWrites && listened[i].view(next) != value)
                    ++next;
                isInOrder = isInOrder && next <= kWrites;
                ++next;
            }
            EXPECT_TRUE(isInOrder) << "listener of " << listened[i].path << " heard " << heard[i].heard.size()
                                   << " values, the last " << heard[i].heard.back().substr(0, 200);
        }
    }
}

// A node of the player's whose every round reads more than its link may have on the way, and listeners of it in orders
// and lengths of their own, each cut from that one read, while a small write comes to it every few tens of
// milliseconds: each of them hears the writes as they come, not only once they stop.
TEST_P(ListenersOfOneLink, OfANodeReadPastTheLinksBudgetEachHearTheirOwnViewWhileWritesCome)
{
    // Two values a child, weighed as a round reads them: the paths and the values held beside them.
    constexpr size_t kChildren = 24'000;
    static_assert(2 * kChildren * kHeldBytesPerReadValue > kMaxLinkBytesInFlight);
    constexpr size_t kChildrenPerWrite = kMaxValuesPerWrite / 2;
    constexpr auto kWriteEvery = 75ms;
    constexpr auto kWrites = 4s;
    constexpr auto kMostSilence = 1s * kSanitizedTimeFactor;
    Deployment deployment(GetParam());
    TestClient player(deployment.transport());
    player.signIn();
    // The node is written from a link of its own, so that the player's link carries only what its listeners hear.
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const std::string node = player.home() + "/big";
    for (size_t first = 0; first < kChildren; first += kChildrenPerWrite) {
        firebase::Variant children;
        for (size_t child = first; child < std::min(first + kChildrenPerWrite, kChildren); ++child) {
            const auto n = static_cast<int64_t>(child);
            children.mutable_map()["c" + std::to_string(100'000 + child)] =
                std::map<std::string, firebase::Variant>{{"a", n}, {"b", -n}};
        }
        ASSERT_EQ(boss.await(boss.at(node).UpdateChildren(children)), 0);
    }

    // The child that every write changes is last in each order.
    std::vector<Recording> views(3);
    player.at(node).LimitToLast(3).AddValueListener(&views[0]);
    player.at(node).OrderByChild("a").LimitToLast(2).AddValueListener(&views[1]);
    player.at(node).OrderByChild("b").LimitToLast(4).AddValueListener(&views[2]);
    player.runUntil([&] { return std::ranges::all_of(views, [](const Recording& v) { return !v.heard.empty(); }); });

    std::vector<firebase::Future<void>> writes;
    const auto start = steady_clock::now();
    for (auto next = start; next < start + kWrites; next += kWriteEvery) {
        player.runUntil([&] {
            boss.app.Update();
            return steady_clock::now() >= next;
        });
        const auto n = static_cast<int64_t>(kChildren + writes.size());
        writes.push_back(boss.at(node + "/z")
                             .SetValue(fromJson("{\"a\":" + std::to_string(n) + ",\"b\":" + std::to_string(n) + '}')));
    }
    const auto end = steady_clock::now();
    for (const auto& write : writes)
        ASSERT_EQ(boss.await(write), 0);
    for (size_t v = 0; v < views.size(); ++v) {
        // The longest that it heard nothing while the writes came.
        auto silence = 0ms;
        auto last = start;
        for (const auto at : views[v].heardAt) {
            if (at > start && at < end) {
                silence = std::max(silence, duration_cast<milliseconds>(at - last));
                last = at;
            }
        }
        silence = std::max(silence, duration_cast<milliseconds>(end - last));
        EXPECT_LT(silence, kMostSilence) << "view " << v << " heard " << views[v].heard.size() << " values";
    }
}

// A player listens to its own record, and signs out on the same link: what is written there afterwards is no longer
// sent to the link, and the listener is refused, as it would be to anybody else who is not signed in as the player.
TEST_P(ListenersOfOneLink, HearOnlyWhatTheLinksUserMayReadAfterSigningOut)
{
    Deployment deployment(GetParam());
    TestClient player(deployment.transport());
    player.signIn();
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const std::string gold = player.home() + "/gold";
    ASSERT_EQ(boss.set(gold, "1"), 0);
    Recording listener;
    player.at(gold).AddValueListener(&listener);
    player.runUntil([&] { return !listener.heard.empty(); });

    player.app.auth().SignOut();
    player.settle();
    ASSERT_EQ(boss.set(gold, "2"), 0);
    player.runUntil([&] { return !listener.refusal.empty() || listener.heard.size() > 1; });
    EXPECT_THAT(listener.heard, testing::ElementsAre("1"));
    EXPECT_THAT(listener.refusal, testing::HasSubstr("permission denied"));
}

INSTANTIATE_TEST_SUITE_P(, ListenersOfOneLink, testing::Values(Topology::Embedded, Topology::SocketOnSqlite),
                         [](const auto& info) { return nameOf(info.param); });

INSTANTIATE_TEST_SUITE_P(Hostile, HostileRecordListeners,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

} // namespace
