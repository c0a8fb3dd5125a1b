// The order in which the hasher serves networks, and whose places it gives to whom, seen one piece of work at a time:
// one of its two threads is held for the whole test, so that the other takes the waiting work in the order that the
// hasher chooses.
#include "service/accounts/PasswordHasher.h"

#include "platform/protocol/Limits.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using service::PasswordHasher;

namespace {

constexpr const char* kPassword = "correct9horse";

class HasherTurns {
public:
    ~HasherTurns()
    {
        open(_isStarted);
        open(_isEnded);
    }

    // Hashes for the network, one after another, so that the hasher has worked for it that much lately.
    void workFor(const std::string& network, int times)
    {
        for (int i = 0; i < times; ++i) {
            bool isDone = false;
            _hasher.hash(
                {network, "a"}, kPassword, [&](std::string) { open(isDone); }, [] {});
            awaitOpen(isDone);
        }
    }

    // Makes an account from the source at once.
    void make(const PasswordHasher::Source& source)
    {
        bool isDone = false;
        _hasher.hash(
            source, kPassword, [&](std::string) { open(isDone); }, [] {});
        awaitOpen(isDone);
    }

    // Takes both threads: one until the end, the other until `start`.
    void hold()
    {
        int held = 0;
        for (bool* until : {&_isEnded, &_isStarted})
            _hasher.hash(
                {"held", "a"}, kPassword,
                [this, until, &held](std::string) {
                    {
                        const std::lock_guard lock(_mutex);
                        ++held;
                    }
                    _changed.notify_all();
                    awaitOpen(*until);
                },
                [] {});
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return held == 2; });
    }

    // Keeps one hash of the network waiting until it has had `times`.
    void keepOneWaiting(const std::string& network, int times)
    {
        _hasher.hash(
            {network, "a"}, kPassword,
            [this, network, times](std::string) {
                if (times > 1)
                    keepOneWaiting(network, times - 1);
                {
                    const std::lock_guard lock(_mutex);
                    _served.push_back(network);
                }
                _changed.notify_all();
            },
            [] {});
    }

    // Keeps one hash of the network waiting once, and answers how many had been served when it came.
    size_t comeOnce(const std::string& network)
    {
        const std::lock_guard lock(_mutex);
        keepOneWaiting(network, 1);
        return _served.size();
    }

    // Puts a hash of the account's waiting, and notes it if it is dropped.
    bool post(const std::string& network, const std::string& account)
    {
        return _hasher.hash(
            {network, account}, kPassword, [](std::string) {},
            [this, account] {
                const std::lock_guard lock(_mutex);
                _dropped.push_back(account);
            });
    }

    // A hash of the password, made at once.
    std::string hashOf(const std::string& password)
    {
        std::string made;
        bool isDone = false;
        _hasher.hash(
            {"maker", "a"}, password,
            [&](std::string hash) {
                made = std::move(hash);
                open(isDone);
            },
            [] {});
        awaitOpen(isDone);
        return made;
    }

    // A wrong password for the hash from the source, checked at once, so that it failed lately.
    void fail(const PasswordHasher::Source& source, const std::string& hash)
    {
        bool isDone = false;
        _hasher.verify(
            source, "wrong9horse", hash, [&](bool) { open(isDone); }, [] {});
        awaitOpen(isDone);
    }

    // The right password for the hash from the source, checked at once.
    void signIn(const PasswordHasher::Source& source, const std::string& hash)
    {
        bool isDone = false;
        _hasher.verify(
            source, kPassword, hash, [&](bool) { open(isDone); }, [] {});
        awaitOpen(isDone);
    }

    // Puts a check of the account's password waiting, noting the account as it is served or dropped.
    bool check(const PasswordHasher::Source& source, const std::string& hash)
    {
        return _hasher.verify(
            source, kPassword, hash,
            [this, account = source.account](bool) {
                {
                    const std::lock_guard lock(_mutex);
                    _served.push_back(account);
                }
                _changed.notify_all();
            },
            [this, account = source.account] {
                const std::lock_guard lock(_mutex);
                _dropped.push_back(account);
            });
    }

    std::vector<std::string> dropped()
    {
        const std::lock_guard lock(_mutex);
        return _dropped;
    }

    // Lets the second thread go, and answers the networks in the order served, once `count` have been.
    std::vector<std::string> start(size_t count)
    {
        open(_isStarted);
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, 60s, [&] { return _served.size() >= count; });
        return _served;
    }

private:
    void open(bool& gate)
    {
        {
            const std::lock_guard lock(_mutex);
            gate = true;
        }
        _changed.notify_all();
    }
    void awaitOpen(const bool& gate)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return gate; });
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _isStarted = false;
    bool _isEnded = false;
    std::vector<std::string> _served;
    std::vector<std::string> _dropped;
    // Last, so that it stops before what its work waits on goes.
    PasswordHasher _hasher;
};

// A network that the hasher worked for much a moment ago, beside new ones that each keep one waiting, waits for one
// turn of each, and not until each has had as much.
TEST(PasswordHasher, ANetworkWorkedForMuchWaitsForOneTurnOfEachThatComesNew)
{
    constexpr int kNewNetworks = 4;
    constexpr int kTurnsOfEach = 5;
    HasherTurns turns;
    turns.workFor("busy", kTurnsOfEach + 1);
    turns.hold();
    turns.keepOneWaiting("busy", 1);
    for (int i = 0; i < kNewNetworks; ++i)
        turns.keepOneWaiting("new" + std::to_string(i), kTurnsOfEach);

    const std::vector<std::string> served = turns.start(1 + kNewNetworks * kTurnsOfEach);
    const auto busy = std::ranges::find(served, "busy");
    ASSERT_NE(busy, served.end());
    EXPECT_LE(busy - served.begin(), kNewNetworks) << testing::PrintToString(served);
}

// An owner whose network the hasher worked for a moment ago, who comes again while many networks keep it busy, has had
// less of it than each of them, and goes next, not after a turn of each.
TEST(PasswordHasher, AnOwnerWhoCameAMomentAgoGoesAheadOfNetworksThatKeepTheHasherBusy)
{
    constexpr int kBusyNetworks = 8;
    constexpr int kTurnsOfEach = 4;
    HasherTurns turns;
    turns.workFor("owner", 1);
    turns.hold();
    for (int i = 0; i < kBusyNetworks; ++i)
        turns.keepOneWaiting("busy" + std::to_string(i), kTurnsOfEach);

    turns.start(kBusyNetworks + 2);
    const size_t cameAfter = turns.comeOnce("owner");
    const std::vector<std::string> served = turns.start(1 + kBusyNetworks * kTurnsOfEach);
    const auto owner = std::ranges::find(served, "owner");
    ASSERT_NE(owner, served.end());
    // One piece may have been begun when the owner came.
    EXPECT_LE(static_cast<size_t>(owner - served.begin()), cameAfter + 1) << testing::PrintToString(served);
}

// Addresses of many networks each sign in, as its owner, at an account that they made; a newcomer's sign-up from a
// network of its own comes among them, and goes first. Each of those addresses has had a turn for its account, or
// none lately of its own as an owner, level with the newcomer: a check then goes ahead of a new account only where it
// has (before, such a tie went to the checks, and a round of 40 networks held a newcomer for up to 2 s).
TEST(PasswordHasher, ANewcomerGoesAheadOfAddressesSigningInAtAccountsThatTheyMade)
{
    constexpr int kCrowd = 8;
    struct Case {
        const char* name;
        bool isMadeHere;
        // Whether each signed in once as part of its network before it was known as the account's owner.
        bool isSignedInAsNetwork;
    };
    const std::vector<Case> cases{
        {"made a moment ago", true, false},
        {"made a moment ago, signed in from the network first", true, true},
        {"made long ago, signed in from the network first", false, true},
        {"made long ago", false, false},
    };
    const auto network = [](int i) { return "10.0." + std::to_string(i) + ".0/24"; };
    const auto address = [](int i) { return "10.0." + std::to_string(i) + ".1"; };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        HasherTurns turns;
        const std::string hash = turns.hashOf(kPassword);
        for (int i = 0; i < kCrowd; ++i) {
            if (shape.isMadeHere)
                turns.make({network(i), address(i), false, address(i), network(i) + " owners"});
            if (shape.isSignedInAsNetwork)
                turns.signIn({network(i), "c" + std::to_string(i)}, hash);
        }
        turns.hold();
        for (int i = 0; i < kCrowd; ++i)
            ASSERT_TRUE(turns.check({network(i) + " owners", "c" + std::to_string(i), true, address(i)}, hash));
        turns.comeOnce("newcomer");
        const std::vector<std::string> served = turns.start(kCrowd + 1);
        ASSERT_FALSE(served.empty());
        EXPECT_EQ(served.front(), "newcomer") << testing::PrintToString(served);
    }
}

// Networks that the hasher has not worked for, each with one piece of work waiting, are level with one more that comes
// after them: a check and a new account take such turns by turns, so that a newcomer's sign-up after a crowd of them
// each signing in once, or a check after a crowd of them each signing up once, waits for one of them at most (before,
// the tie went to the checks, and a newcomer waited for every such network that signed in).
TEST(PasswordHasher, ANewcomerWaitsForOneAtMostOfTheNetworksThatCameNewBeforeIt)
{
    constexpr int kCrowd = 8;
    for (const bool isCrowdSigningIn : {true, false}) {
        SCOPED_TRACE(isCrowdSigningIn ? "a crowd of checks, then a new account"
                                      : "a crowd of new accounts, then a check");
        HasherTurns turns;
        const std::string hash = turns.hashOf(kPassword);
        turns.hold();
        for (int i = 0; i < kCrowd; ++i) {
            const std::string network = "crowd" + std::to_string(i);
            if (isCrowdSigningIn)
                ASSERT_TRUE(turns.check({network, network}, hash));
            else
                turns.comeOnce(network);
        }
        if (isCrowdSigningIn)
            turns.comeOnce("newcomer");
        else
            ASSERT_TRUE(turns.check({"fresh", "newcomer"}, hash));
        const std::vector<std::string> served = turns.start(kCrowd + 1);
        const auto newcomer = std::ranges::find(served, "newcomer");
        ASSERT_NE(newcomer, served.end()) << testing::PrintToString(served);
        EXPECT_LE(newcomer - served.begin(), 1) << testing::PrintToString(served);
    }
}

// With its network's places full, an account (or address) with none waiting takes the newest place of the account of
// its network holding the most, so that a crowd of one network cannot keep out its owner; one holding a single place,
// or the newcomer itself if it has one waiting, keeps it.
TEST(PasswordHasher, ANewcomerAccountTakesTheNewestPlaceOfTheAccountOfItsNetworkHoldingTheMost)
{
    constexpr size_t kPlaces = protocol::kMaxPasswordHashesWaitingFromOneNetwork;
    struct Case {
        const char* name;
        // How many places each account of the network holds; "" stands for one account each.
        std::vector<std::pair<std::string, size_t>> waiting;
        bool isTaken;
        std::vector<std::string> dropped;
    };
    const std::vector<Case> cases{
        {"one account holds them all", {{"crowd", kPlaces}}, true, {"crowd"}},
        {"two accounts, the one whose turn comes last",
         {{"crowd", kPlaces / 2}, {"late", kPlaces / 2}},
         true,
         {"late"}},
        {"each holds one", {{"", kPlaces}}, false, {}},
        {"the newcomer has one waiting", {{"crowd", kPlaces - 1}, {"owner", 1}}, false, {}},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        HasherTurns turns;
        turns.hold();
        int each = 0;
        for (const auto& [account, count] : shape.waiting)
            for (size_t i = 0; i < count; ++i)
                ASSERT_TRUE(turns.post("home", account.empty() ? "address" + std::to_string(each++) : account));
        EXPECT_EQ(turns.post("home", "owner"), shape.isTaken);
        EXPECT_EQ(turns.dropped(), shape.dropped);
    }
}

// The owners of a network, each an address at an account of its own, fill its places, each with one check waiting; an
// owner who has not failed then comes. The owner takes a place of their own past the network's, which another try at an
// account that has one waiting does not, and where each of the others failed lately, goes first: each owner's wrong
// passwords are its own, and its right ones forget none of them.
TEST(PasswordHasher, EachOwnerOfANetworkHasAPlaceAndGoesAheadOfOwnersThatFailed)
{
    constexpr size_t kPlaces = protocol::kMaxPasswordHashesWaitingFromOneNetwork;
    for (const bool isCrowdFailing : {true, false}) {
        SCOPED_TRACE(isCrowdFailing ? "the others failed once each" : "none failed");
        HasherTurns turns;
        const std::string hash = turns.hashOf(kPassword);
        const auto crowd = [](size_t i) {
            return PasswordHasher::Source{"home owners", "c" + std::to_string(i), true, "10.0.0." + std::to_string(i)};
        };
        if (isCrowdFailing) {
            for (size_t i = 0; i < kPlaces; ++i)
                turns.fail(crowd(i), hash);
        }
        turns.hold();
        for (size_t i = 0; i < kPlaces; ++i)
            ASSERT_TRUE(turns.check(crowd(i), hash));
        EXPECT_FALSE(turns.check(crowd(0), hash));
        EXPECT_TRUE(turns.check({"home owners", "owner", true, "10.0.0.200"}, hash));
        EXPECT_THAT(turns.dropped(), testing::IsEmpty());
        const std::vector<std::string> served = turns.start(1);
        ASSERT_FALSE(served.empty());
        if (isCrowdFailing)
            EXPECT_EQ(served.front(), "owner") << testing::PrintToString(served);
    }
}

// An owners' address with checks at two accounts waiting, beside 30 others of its network that keep one each and
// another network's, loses its newest to a newcomer: the place that it held counts as held by the address, which then
// gives way to the next newcomer as the address whose tries held places longest (before, the dropped check's wait was
// not counted, the address counted as having held places no longer than each newcomer, and the next was refused).
TEST(PasswordHasher, AnOwnersAddressThatLostItsNewestToANewcomerHeldItsPlace)
{
    constexpr int kPlaces = static_cast<int>(protocol::kMaxPasswordHashesWaitingFromOneNetwork);
    HasherTurns turns;
    const std::string hash = turns.hashOf(kPassword);
    const auto owner = [](const std::string& account, int address) {
        return PasswordHasher::Source{"home owners", account, true, "10.0.0." + std::to_string(address)};
    };
    turns.hold();
    ASSERT_TRUE(turns.check({"elsewhere", "e"}, hash));
    ASSERT_TRUE(turns.check(owner("a1", 1), hash));
    ASSERT_TRUE(turns.check(owner("a2", 1), hash));
    for (int address = 2; address < kPlaces; ++address)
        ASSERT_TRUE(turns.check(owner("c" + std::to_string(address), address), hash));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(turns.check(owner("b", 100), hash));
    EXPECT_EQ(turns.dropped(), std::vector<std::string>{"a2"});
    EXPECT_TRUE(turns.check(owner("d", 101), hash));
    EXPECT_EQ(turns.dropped(), (std::vector<std::string>{"a2", "a1"}));
}

// Every address of a /24, each an owner of an account of its own, keeps a check waiting: each has a place past the
// network's 32, but all of them together hold no more than the hasher's 128, and give way to every other network that
// comes, until they hold no more than each of those networks does.
TEST(PasswordHasher, OwnersOfOneNetworkGiveWayToEveryOtherNetwork)
{
    constexpr size_t kAll = protocol::kMaxPasswordHashesWaiting;
    constexpr size_t kShare = protocol::kMaxPasswordHashesWaitingFromOneNetwork;
    constexpr size_t kOthers = kAll / kShare - 1;
    HasherTurns turns;
    const std::string hash = turns.hashOf(kPassword);
    turns.hold();
    size_t taken = 0;
    for (size_t i = 0; i < 256; ++i)
        taken +=
            turns.check({"crowd owners", "c" + std::to_string(i), true, "10.0.0." + std::to_string(i)}, hash) ? 1 : 0;
    EXPECT_EQ(taken, kAll);
    for (size_t network = 0; network < kOthers; ++network)
        for (size_t i = 0; i < kShare; ++i)
            EXPECT_TRUE(turns.check({"n" + std::to_string(network), "n" + std::to_string(i)}, hash));
    const std::vector<std::string> dropped = turns.dropped();
    EXPECT_EQ(dropped.size(), kOthers * kShare);
    EXPECT_TRUE(std::ranges::all_of(dropped, [](const std::string& name) { return name[0] == 'c'; }))
        << testing::PrintToString(dropped);
    EXPECT_TRUE(turns.check({"far owners", "owner", true, "10.9.9.9"}, hash));
}

// One address of the network's owners that has made accounts of its own, as many as it may in an hour, and keeps the
// tries at each that it may waiting, holds no more places than a network of as many accounts and takes no more turns:
// its accounts share the places and turns of the address (before, each of them had a place past the network's 32, and
// took its turns as a network of its own would, ahead of a network that kept as many waiting).
TEST(PasswordHasher, AnOwnerAddressWithManyAccountsHasNoMorePlacesNorTurnsThanANetwork)
{
    constexpr int kAccounts = 30;
    constexpr int kTriesOfEach = protocol::kMaxPasswordChecksWaiting;
    const auto owned = [](int i) {
        return PasswordHasher::Source{"home owners", "o" + std::to_string(i), true, "10.0.0.5"};
    };
    const auto plain = [](int i) { return PasswordHasher::Source{"plain", "p" + std::to_string(i)}; };
    {
        SCOPED_TRACE("places");
        HasherTurns turns;
        const std::string hash = turns.hashOf(kPassword);
        turns.hold();
        int taken = 0;
        for (int i = 0; i < kAccounts; ++i)
            for (int tries = 0; tries < kTriesOfEach; ++tries)
                taken += turns.check(owned(i), hash) ? 1 : 0;
        const std::vector<std::string> dropped = turns.dropped();
        EXPECT_LE(taken - static_cast<int>(dropped.size()), protocol::kMaxPasswordHashesWaitingFromOneNetwork)
            << testing::PrintToString(dropped);
    }
    {
        SCOPED_TRACE("turns");
        constexpr size_t kServed = 12;
        HasherTurns turns;
        const std::string hash = turns.hashOf(kPassword);
        turns.hold();
        for (int i = 0; i < kAccounts; ++i) {
            ASSERT_TRUE(turns.check(plain(i), hash));
            ASSERT_TRUE(turns.check(owned(i), hash));
        }
        std::vector<std::string> served = turns.start(kServed);
        ASSERT_GE(served.size(), kServed);
        served.resize(kServed);
        const auto ofOwner = std::ranges::count_if(served, [](const std::string& name) { return name[0] == 'o'; });
        EXPECT_LE(ofOwner, static_cast<std::ptrdiff_t>(kServed) - ofOwner + 1) << testing::PrintToString(served);
    }
}

// An address of the network's owners that failed more than a player's typos waits as the owners' network would, by
// their wrong passwords together: ahead of a network that guessed more, not behind every other network's tries
// (before, it was passed over while any other network had a try waiting).
TEST(PasswordHasher, OwnersThatFailedTakeTheTurnsOfOneNetwork)
{
    HasherTurns turns;
    const std::string hash = turns.hashOf(kPassword);
    const PasswordHasher::Source owner{"home owners", "o", true, "10.0.0.7"};
    for (int i = 0; i <= static_cast<int>(protocol::kWrongPasswordsForgiven); ++i)
        turns.fail(owner, hash);
    for (int i = 0; i < 2 * static_cast<int>(protocol::kWrongPasswordsForgiven); ++i)
        turns.fail({"guessers", "g" + std::to_string(i)}, hash);
    turns.hold();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(turns.check({"guessers", "g" + std::to_string(i)}, hash));
    ASSERT_TRUE(turns.check(owner, hash));
    const std::vector<std::string> served = turns.start(1);
    ASSERT_FALSE(served.empty());
    EXPECT_EQ(served.front(), "o") << testing::PrintToString(served);
}

} // namespace
