// Shapes of attack on accounts beside their owners: device accounts spread over the addresses of one network at the
// bounds an operator set, guesses at an owner's account from the owner's own network mixed with the owner's own
// sign-ins, thin guesses at many accounts from many networks, sign-ups that collide on the owner's e-mail address, and
// an owner who comes from a network that they never used. Each speaks from loopback addresses of its own.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/InOneWindow.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using namespace firebase::auth;

namespace {

constexpr const char* kPassword = "correct9horse";

std::string newEmail()
{
    return "s" + randomDigits(12) + "@example.com";
}

// How a request was answered: its error, or -1, its message, and how long the answer took.
struct Answered {
    int error = -1;
    std::string message;
    milliseconds took{0};
};

// Asks on the address's one link, opened anew where the server closed it.
class OneLink {
public:
    OneLink(Deployment& deployment, const std::string& address, size_t server = 0)
        : _attacker(deployment.url(server), address)
    {
    }

    Answered ask(const Request::Body& body)
    {
        if (!_link || !_attacker.isOpen(*_link))
            _link = _attacker.open();
        if (!_link)
            return {};
        const auto began = steady_clock::now();
        _attacker.send(*_link, {1, body});
        const std::optional<Answer> answer = _attacker.answer(*_link);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - began);
        return answer ? Answered{answer->error, answer->message, took} : Answered{.took = took};
    }

private:
    Attacker _attacker;
    std::optional<size_t> _link;
};

Request::Body newDevice()
{
    return SignInWithDevice{randomDigits(kSecretLength)};
}

// Runs `run` on one server of SQLite, and then on two servers of one PostgreSQL database, each with the settings given.
void onSqliteAndOnTwoServers(const std::function<void(Deployment&, size_t servers, bool isShared)>& run,
                             const std::vector<std::string>& settings = {})
{
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    for (const bool isShared : {false, true}) {
        SCOPED_TRACE(isShared ? "two servers on PostgreSQL" : "SQLite");
        const std::unique_ptr<Deployment> deployment =
            isShared ? std::make_unique<Deployment>(*cluster, settings)
                     : std::make_unique<Deployment>(Topology::SocketOnSqlite, settings);
        run(*deployment, isShared ? 2 : 1, isShared);
    }
}

// The addresses of one /24 come one after another, each making device accounts until it is refused. Whatever the
// operator set as an address's share of device sign-ins or of new accounts, each address still makes its first, the
// newcomer behind a crowd of its own network among them, and the network makes no more than its share, 4 addresses'
// shares more and 256 firsts. Firsts scaled down with a lower setting (9 at one a minute) let 17 of 40 addresses make
// their account and refused the other 23 for the minute.
TEST(HostileAccountShapes, EachAddressOfACrowdedNetworkMakesItsFirstAtAnySetting)
{
    struct Shape {
        const char* name;
        int deviceSignIns;
        int signUps;
    };
    const Shape shapes[] = {
        {"one device sign-in a minute", 1, 1000},
        {"one new account an hour", 1000, 1},
        {"two of each", 2, 2},
    };
    constexpr int kCrowd = 40;
    int network = 30;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite,
                              {"--device-sign-ins-per-address", std::to_string(shape.deviceSignIns),
                               "--sign-ups-per-address", std::to_string(shape.signUps)});
        Bystanders bystanders(deployment);
        const int perAddress = std::min(shape.deviceSignIns, shape.signUps);
        const std::string prefix = "127.0." + std::to_string(network++) + '.';
        int made = 0;
        int withoutAny = 0;
        for (int address = 1; address <= kCrowd; ++address) {
            OneLink link(deployment, prefix + std::to_string(address));
            int madeHere = 0;
            for (int i = 0; i <= perAddress; ++i)
                madeHere += link.ask(newDevice()).error == 0;
            made += madeHere;
            withoutAny += madeHere == 0;
        }
        // Another network makes its account as ever.
        OneLink elsewhere(deployment, "127.0." + std::to_string(network++) + ".1");
        const int elsewhereError = elsewhere.ask(newDevice()).error;
        const int ceiling =
            perAddress * (kDefaultAddressesPerNetwork + kAddressSharesPastNetworkShare) + kFirstsPastNetworkShare;
        std::printf("%s: the network made %d accounts, at most %d; %d addresses made none\n", shape.name, made, ceiling,
                    withoutAny);
        EXPECT_EQ(withoutAny, 0);
        EXPECT_LE(made, ceiling);
        EXPECT_EQ(elsewhereError, 0);
        bystanders.expectUnhurt();
    }
}

// What the owner's tests share: guessers that go on until the owner has tried, the owner's tries from an address of
// each try's own, and what the attack was told.
class GuessesBesideTheOwner {
public:
    static constexpr int kThinNetworks = 40;
    static constexpr int kThinAddressesOfEach = 2;
    static constexpr int kOwnerTries = 10;

    // An attacker that asks, as fast as it is answered and until the owner has tried, what `ask` makes of each turn,
    // and counts the wrong passwords it is told.
    void attack(std::function<void(std::atomic<bool>& isAttacking, std::atomic<int>& guesses)> ask)
    {
        _attackers.push_back(
            std::async(std::launch::async, [this, ask = std::move(ask)] { ask(_isAttacking, _guesses); }));
    }

    // Forty networks, each address guessing at the next account each time, no more than a few times at each.
    void guessThinly(Deployment& deployment, const std::vector<std::string>& victims)
    {
        for (int network = 0; network < kThinNetworks; ++network)
            for (int address = 1; address <= kThinAddressesOfEach; ++address)
                attack([&deployment, &victims, network, address](std::atomic<bool>& isAttacking,
                                                                 std::atomic<int>& guesses) {
                    OneLink link(deployment, "127.3." + std::to_string(network) + '.' + std::to_string(address));
                    for (int i = 0; isAttacking && i < 400; ++i)
                        guesses += link.ask(SignInWithPassword{
                                                victims[static_cast<size_t>(network + i) % victims.size()], "thin1xyz"})
                                       .error == kAuthErrorWrongPassword;
                });
    }

    // The owner signs in, each try from the address that `from` names, half a second apart; then the attack stops,
    // and what the owner and the attack were told is printed.
    void ownerTries(Deployment& deployment, const std::string& owner, const std::function<std::string(int)>& from)
    {
        for (int i = 0; i < kOwnerTries; ++i) {
            const Answered answered = OneLink(deployment, from(i)).ask(SignInWithPassword{owner, kPassword});
            errors.push_back(answered.error);
            if (answered.error != 0 && refusal.empty())
                refusal = answered.message;
            slowest = std::max(slowest, answered.took);
            std::this_thread::sleep_for(500ms);
        }
        stop();
        std::printf("the owner's sign-ins: slowest %lld ms; the attack was told %d wrong passwords\n",
                    static_cast<long long>(slowest.count()), _guesses.load());
    }

    // Ends the attack, once each attacker has been answered.
    void stop()
    {
        _isAttacking = false;
        for (auto& attacker : _attackers)
            attacker.get();
        _attackers.clear();
    }

    int guesses() const { return _guesses.load(); }

    std::vector<int> errors;
    std::string refusal;
    milliseconds slowest{0};

private:
    std::atomic<bool> _isAttacking = true;
    std::atomic<int> _guesses = 0;
    std::vector<std::future<void>> _attackers;
};

// The rest of the owner's /24 guesses at the owner's account, tries to make it anew and guesses at other accounts,
// while 40 other networks guess thinly at many accounts, a few times at each; meanwhile the owner signs in again and
// again, from networks that they never used, or from their own address. The owner is never refused, each sign-in
// within 2 s, and everyone else's saves keep their pace.
void expectTheOwnerSignsInBesideGuesses(bool isOwnerInTheirNetwork)
{
    constexpr int kOwnNetworkCrowd = 40;
    constexpr int kVictims = 16;
    Deployment deployment(Topology::SocketOnSqlite);
    const std::string ownNetwork = "127.0.90.";
    const std::string owner = newEmail();
    std::vector<std::string> victims;
    {
        OneLink maker(deployment, "127.0.89.1");
        ASSERT_EQ(OneLink(deployment, ownNetwork + "1").ask(SignUp{owner, kPassword}).error, 0);
        for (int i = 0; i < kVictims; ++i) {
            victims.push_back(newEmail());
            ASSERT_EQ(maker.ask(SignUp{victims.back(), kPassword}).error, 0);
        }
    }
    Bystanders bystanders(deployment);
    GuessesBesideTheOwner attack;
    // The owner's /24: wrong passwords at the owner's account, sign-ups at its e-mail address and wrong passwords at
    // the others', in turn, as fast as they are answered.
    for (int address = 2; address < 2 + kOwnNetworkCrowd; ++address)
        attack.attack([&, address](std::atomic<bool>& isAttacking, std::atomic<int>& guesses) {
            OneLink link(deployment, ownNetwork + std::to_string(address));
            for (int i = 0; isAttacking && i < 400; ++i) {
                const Request::Body body =
                    i % 3 == 0   ? Request::Body{SignInWithPassword{owner, "guess" + std::to_string(i) + "xyz"}}
                    : i % 3 == 1 ? Request::Body{SignUp{owner, "other" + std::to_string(i) + "xyz"}}
                                 : Request::Body{SignInWithPassword{victims[(address + i) % kVictims], "guess9xyz"}};
                guesses += link.ask(body).error == kAuthErrorWrongPassword;
            }
        });
    attack.guessThinly(deployment, victims);
    std::this_thread::sleep_for(2s);
    attack.ownerTries(deployment, owner, [&](int i) {
        return isOwnerInTheirNetwork ? ownNetwork + "1" : "127.0." + std::to_string(91 + i) + ".1";
    });
    EXPECT_THAT(attack.errors, testing::Each(0)) << attack.refusal;
    EXPECT_LE(attack.slowest, 2s * kSanitizedTimeFactor);
    EXPECT_GT(attack.guesses(), 0);
    bystanders.expectUnhurt();
}

TEST(HostileAccountShapes, TheOwnerSignsInFromNewNetworksBesideGuessesOfTheirOwnAndOfManyOthers)
{
    expectTheOwnerSignsInBesideGuesses(false);
}

// The crowd of the owner's /24 holds all 32 of the network's places in the hasher, some of them at the owner's account;
// the owner made the account from their address, and their sign-ins from it are theirs, not the network's.
TEST(HostileAccountShapes, TheOwnerSignsInFromTheirOwnAddressBesideGuessesOfTheirNetwork)
{
    expectTheOwnerSignsInBesideGuesses(true);
}

// The rest of the owner's /24 first signs in, each address once, to an account of its own, made elsewhere, and then
// keeps one try at a time at it, now and then a wrong password: each is at an account whose owner has signed in from
// there, as the owner's own tries are, while 40 other networks guess thinly at many accounts. The owner signs in from
// the address that they made the account from, within 2 s each time. The crowd's tries wait among the network's owners
// too, 32 of them holding all of their places, one at each account: each owner's address's wrong passwords are its own,
// so that the owner, who failed none, goes first and takes the place of one that failed (before, the crowd's failures
// put all the network's owners behind the thin networks, and the owner was told at every try that too many sign-ins
// were being checked).
TEST(HostileAccountShapes, TheOwnerSignsInFromTheirOwnAddressBesideTheirNetworkAtAccountsOfItsOwn)
{
    constexpr int kCrowd = 40;
    constexpr int kVictims = 16;
    Deployment deployment(Topology::SocketOnSqlite);
    const std::string ownNetwork = "127.0.90.";
    const std::string owner = newEmail();
    ASSERT_EQ(OneLink(deployment, ownNetwork + "1").ask(SignUp{owner, kPassword}).error, 0);
    std::vector<std::string> victims;
    std::vector<std::string> crowdAccounts;
    for (int i = 0; i < kCrowd + kVictims; ++i) {
        OneLink maker(deployment, "127.0." + std::to_string(60 + i / 8) + ".1");
        const std::string email = newEmail();
        ASSERT_EQ(maker.ask(SignUp{email, kPassword}).error, 0);
        (i < kCrowd ? crowdAccounts : victims).push_back(email);
    }
    for (int address = 0; address < kCrowd; ++address)
        ASSERT_EQ(OneLink(deployment, ownNetwork + std::to_string(address + 2))
                      .ask(SignInWithPassword{crowdAccounts[address], kPassword})
                      .error,
                  0);
    Bystanders bystanders(deployment);
    GuessesBesideTheOwner attack;
    for (int address = 0; address < kCrowd; ++address)
        attack.attack([&, address](std::atomic<bool>& isAttacking, std::atomic<int>& guesses) {
            OneLink link(deployment, ownNetwork + std::to_string(address + 2));
            for (int i = 0; isAttacking && i < 400; ++i) {
                const std::string password = i % 4 == 0 ? "guess" + std::to_string(i) + "xyz" : kPassword;
                guesses +=
                    link.ask(SignInWithPassword{crowdAccounts[address], password}).error == kAuthErrorWrongPassword;
            }
        });
    attack.guessThinly(deployment, victims);
    std::this_thread::sleep_for(4s);
    attack.ownerTries(deployment, owner, [&](int) { return ownNetwork + "1"; });
    EXPECT_THAT(attack.errors, testing::Each(0)) << attack.refusal;
    EXPECT_LE(attack.slowest, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt();
}

// 200 other addresses of the owner's /24, each of which has signed in to an account of its own, sign in to it again and
// again with its right password, one at a time each, while no other network asks: each is its account's owner, as the
// owner is at theirs, and together they would hold every place of the hasher. The owner signs in from the address that
// they made the account from, never refused and within 2 s each time, on SQLite and on two servers of one database,
// over which the crowd is spread. The owner's tries hold places for a moment now and then, the crowd's all the time:
// the owner takes the turn of the crowd's first and the place of one of it. Before, the owner waited for a turn of each
// address that held a place (up to 3.6 s on two servers, beside 100 on each), and on SQLite, where the crowd held all
// 128 places, was refused at every try as "too many sign-ins are being checked".
TEST(HostileAccountShapes, TheOwnerSignsInBesideTheirNetworkSigningInAtAccountsOfItsOwn)
{
    constexpr int kCrowd = 200;
    constexpr int kWorkers = 8;
    constexpr int kOwnerSignIns = 6;
    int networkNumber = 96;
    onSqliteAndOnTwoServers([&](Deployment& deployment, size_t servers, bool isShared) {
        const std::string ownNetwork = "127.0." + std::to_string(networkNumber++) + '.';
        const std::string owner = newEmail();
        ASSERT_EQ(OneLink(deployment, ownNetwork + "1", servers - 1).ask(SignUp{owner, kPassword}).error, 0);
        // Made elsewhere, a few from each network, then signed in to from the crowd's addresses.
        std::vector<std::string> accounts(kCrowd);
        std::vector<std::future<int>> making;
        for (int worker = 0; worker < kWorkers; ++worker)
            making.push_back(std::async(std::launch::async, [&, worker] {
                int failed = 0;
                for (int i = worker; i < kCrowd; i += kWorkers) {
                    accounts[i] = newEmail();
                    failed += OneLink(deployment, "127.6." + std::to_string(i / 8 + 40 * isShared) + ".1")
                                  .ask(SignUp{accounts[i], kPassword})
                                  .error != 0;
                    failed += OneLink(deployment, ownNetwork + std::to_string(i + 2), i % servers)
                                  .ask(SignInWithPassword{accounts[i], kPassword})
                                  .error != 0;
                }
                return failed;
            }));
        int failed = 0;
        for (auto& worker : making)
            failed += worker.get();
        ASSERT_EQ(failed, 0);
        Bystanders bystanders(deployment);
        GuessesBesideTheOwner attack;
        std::atomic<int> crowdSignIns = 0;
        for (int i = 0; i < kCrowd; ++i)
            attack.attack([&, i](std::atomic<bool>& isAttacking, std::atomic<int>&) {
                OneLink link(deployment, ownNetwork + std::to_string(i + 2), i % servers);
                while (isAttacking)
                    crowdSignIns += link.ask(SignInWithPassword{accounts[i], kPassword}).error == 0;
            });
        std::this_thread::sleep_for(3s);
        std::vector<Answered> told;
        for (int i = 0; i < kOwnerSignIns; ++i) {
            told.push_back(
                OneLink(deployment, ownNetwork + "1", servers - 1).ask(SignInWithPassword{owner, kPassword}));
            std::this_thread::sleep_for(500ms);
        }
        attack.stop();
        milliseconds slowest{0};
        int refused = 0;
        std::string refusal;
        for (const Answered& answered : told) {
            slowest = std::max(slowest, answered.took);
            if (answered.error != 0) {
                ++refused;
                refusal = answered.message;
            }
        }
        std::printf(
            "%s: the owner was refused %d of %d times (%s), the slowest %lld ms; the crowd signed in %d times\n",
            isShared ? "two servers" : "SQLite", refused, kOwnerSignIns, refusal.c_str(),
            static_cast<long long>(slowest.count()), crowdSignIns.load());
        EXPECT_EQ(refused, 0) << refusal;
        EXPECT_LE(slowest, 2s * kSanitizedTimeFactor);
        EXPECT_GT(crowdSignIns, kCrowd);
        bystanders.expectUnhurt();
    });
}

// An owner whose address the server does not know, as after a restart or on another server of the same database, signs
// in from their /24 while the rest of it guesses past the network's share, at the owner's e-mail address or at any:
// the owner mistypes once, then signs in, and again from another address. The crowd's guesses are of a length that no
// password has, counted as every guess is and told wrong without the hasher, whose places a crowd at the owner's
// account holds while its guesses wait; the owner comes once each of the crowd has been held to its share. By then the
// owner's typo has spent the first try that each address of the network has past its share, and by its counts alone
// the server cannot tell their next try from that of each guessing address, each of which has failed as often: the
// right password after the typo was refused "more than 5 sign-ins for this account from this network a minute", or
// "from this network" in all. A room for a second try of each address that failed once let 216 addresses of the /24
// guessing at the owner's account be told 340 wrong passwords, where the network's share and a first try of each come
// to 256: the second try is on trial, and told as refused unless it is right.
TEST(HostileAccountShapes, TheOwnerWhoMistypesFromAnAddressTheServerDoesNotKnowBesideTheirNetwork)
{
    struct Shape {
        const char* name;
        int crowd;
        bool isAtTheOwner;
    };
    // A crowd at any e-mail address that spends the network's trials in all is the next test's.
    const Shape shapes[] = {
        {"48 addresses at the owner's e-mail address", 48, true},
    };
    // On two servers of one database, the crowd speaks to both, and the owner to the second.
    int networkNumber = 92;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        onSqliteAndOnTwoServers([&](Deployment& deployment, size_t servers, bool) {
            const std::string ownNetwork = "127.0." + std::to_string(networkNumber++) + '.';
            const std::string owner = newEmail();
            ASSERT_EQ(OneLink(deployment, "127.0.89.1").ask(SignUp{owner, kPassword}).error, 0);
            Bystanders bystanders(deployment);
            GuessesBesideTheOwner attack;
            std::atomic<int> held = 0;
            for (int address = 2; address < 2 + shape.crowd; ++address)
                attack.attack([&, address](std::atomic<bool>& isAttacking, std::atomic<int>& guesses) {
                    OneLink link(deployment, ownNetwork + std::to_string(address), address % servers);
                    bool isHeld = false;
                    for (int i = 0; isAttacking && i < 2'000; ++i) {
                        const std::string email = shape.isAtTheOwner ? owner : newEmail();
                        // Of a length that no password has: counted as every guess is, and told wrong without the
                        // hasher.
                        const Answered answered = link.ask(SignInWithPassword{email, "g" + std::to_string(i)});
                        guesses += answered.error == kAuthErrorWrongPassword;
                        if (answered.error == kAuthErrorTooManyRequests && !isHeld &&
                            answered.message.starts_with("more than")) {
                            isHeld = true;
                            ++held;
                        }
                        if (answered.error == -1)
                            std::this_thread::sleep_for(10ms);
                    }
                });
            const auto deadline = steady_clock::now() + 30s;
            while (held < shape.crowd && steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            if (held < shape.crowd) {
                attack.stop();
                ADD_FAILURE() << held.load() << " of the crowd's " << shape.crowd
                              << " addresses were held to their share";
                return;
            }
            // What the crowd had let through is checked by then.
            std::this_thread::sleep_for(2s);
            // Once signed in, the address is known as the owner's: the second time, from another.
            std::vector<Answered> told;
            for (const char* from : {"1", "254"}) {
                OneLink ownerLink(deployment, ownNetwork + from, servers - 1);
                told.push_back(ownerLink.ask(SignInWithPassword{owner, "typo" + std::string(from) + "horse"}));
                told.push_back(ownerLink.ask(SignInWithPassword{owner, kPassword}));
                std::this_thread::sleep_for(500ms);
            }
            attack.stop();
            std::printf("%s: the attack was told %d wrong passwords\n", shape.name, attack.guesses());
            for (size_t i = 0; i < told.size(); ++i) {
                SCOPED_TRACE("the owner's try " + std::to_string(i));
                EXPECT_EQ(told[i].error, i % 2 == 0 ? kAuthErrorWrongPassword : 0) << told[i].message;
                EXPECT_LE(told[i].took, 2s * kSanitizedTimeFactor);
                std::printf("%s: the owner's try %zu took %lld ms\n", shape.name, i,
                            static_cast<long long>(told[i].took.count()));
            }
            bystanders.expectUnhurt();
        });
    }
}

// The other 250 addresses of an owner's /24 guess at e-mail addresses of their own, none at the owner's, in the order
// that spends every room that the network has in all past its share: 8 of them spend the share, 100 spend the room of
// those within their equal parts (a first try each and three more), and 142 each guess once and then again, the
// second time on trial, which spends the network's 128 trials. The owner, from an address that the server does not
// know, then mistypes once and signs in, and again from another. The owner's one failure in all was at their own
// account, and so is their trial, in a room of that account that the crowd never touched; without it, the owner's
// right password was refused "more than 480 sign-ins with a password from this network" for the rest of the minute.
// The crowd is told that a password is wrong, or that no account has the address, no more often than the network's
// share, the room within the equal parts and a first try of each address come to, and never on trial.
TEST(HostileAccountShapes, TheOwnerWhoMistypesBesideTheirNetworkGuessingAtOtherAccounts)
{
    constexpr int kSpenders = 8;
    constexpr int kWithinEqualParts = 100;
    constexpr int kOnTrial = 142;
    constexpr int kWorkers = 16;
    constexpr int kShareInAll = kMaxPasswordAttemptsPerAddress * kDefaultAddressesPerNetwork;
    struct Found {
        int wrong = 0;
        int wrongOnTrial = 0;
        std::vector<Answered> owners;
    };
    int networkNumber = 96;
    onSqliteAndOnTwoServers([&](Deployment& deployment, size_t servers, bool isShared) {
        Bystanders bystanders(deployment);
        // Each run is from a network of its own, at an account of its own.
        const auto attack = [&] {
            Found found;
            const std::string ownNetwork = "127.0." + std::to_string(networkNumber++) + '.';
            const std::string owner = newEmail();
            EXPECT_EQ(OneLink(deployment, "127.0.89.1").ask(SignUp{owner, kPassword}).error, 0);
            // Addresses from `first` on, each trying `tries` times, and the last of them on trial, each at an e-mail
            // address of its own that no account has: those told wrong, or that no account has it.
            const auto guess = [&](int first, int count, int tries, bool isLastOnTrial) {
                std::vector<std::future<std::pair<int, int>>> workers;
                for (int worker = 0; worker < kWorkers; ++worker)
                    workers.push_back(std::async(std::launch::async, [&, worker] {
                        int wrong = 0;
                        int wrongOnTrial = 0;
                        for (int address = first + worker; address < first + count; address += kWorkers) {
                            OneLink link(deployment, ownNetwork + std::to_string(address), address % servers);
                            for (int i = 0; i < tries; ++i) {
                                // Of a length that no password has, told without the hasher that no account has
                                // the address.
                                const int error =
                                    link.ask(SignInWithPassword{newEmail(), "g" + std::to_string(i)}).error;
                                const bool isWrong =
                                    error == kAuthErrorUserNotFound || error == kAuthErrorWrongPassword;
                                wrong += isWrong;
                                wrongOnTrial += isWrong && isLastOnTrial && i == tries - 1;
                            }
                        }
                        return std::pair{wrong, wrongOnTrial};
                    }));
                for (auto& worker : workers) {
                    const auto [wrong, wrongOnTrial] = worker.get();
                    found.wrong += wrong;
                    found.wrongOnTrial += wrongOnTrial;
                }
            };
            guess(2, kSpenders, kMaxPasswordAttemptsPerAddress, false);
            guess(2 + kSpenders, kWithinEqualParts, 4, false);
            guess(2 + kSpenders + kWithinEqualParts, kOnTrial, 2, true);
            // Once signed in, the address is known as the owner's: the second time, from another.
            for (const char* from : {"1", "254"}) {
                OneLink ownerLink(deployment, ownNetwork + from, servers - 1);
                found.owners.push_back(ownerLink.ask(SignInWithPassword{owner, "typo" + std::string(from) + "horse"}));
                found.owners.push_back(ownerLink.ask(SignInWithPassword{owner, kPassword}));
            }
            return found;
        };
        const Found found =
            inOneWindow(isShared ? Topology::TwoServersOnPostgres : Topology::SocketOnSqlite, 1min, attack);
        std::printf("%s: the crowd was told %d wrong passwords or no account, %d of them on trial\n",
                    isShared ? "two servers" : "SQLite", found.wrong, found.wrongOnTrial);
        EXPECT_LE(found.wrong, kShareInAll + kMaxPasswordAttemptsPastShare + kSpenders + kWithinEqualParts + kOnTrial);
        EXPECT_EQ(found.wrongOnTrial, 0);
        for (size_t i = 0; i < found.owners.size(); ++i) {
            SCOPED_TRACE("the owner's try " + std::to_string(i));
            EXPECT_EQ(found.owners[i].error, i % 2 == 0 ? kAuthErrorWrongPassword : 0) << found.owners[i].message;
            EXPECT_LE(found.owners[i].took, 2s * kSanitizedTimeFactor);
            std::printf("the owner's try %zu took %lld ms\n", i, static_cast<long long>(found.owners[i].took.count()));
        }
        bystanders.expectUnhurt();
    });
}

// So many addresses of a /16 (`network`, as "127.4."), past its first, each guess once at `email` with `password`,
// spread over the servers; answers how many were told that it was wrong.
int eachGuessesOnce(Deployment& deployment, const std::string& network, int crowd, const std::string& email,
                    const std::string& password, size_t servers = 1)
{
    constexpr int kWorkers = 16;
    std::vector<std::future<int>> guessing;
    for (int worker = 0; worker < kWorkers; ++worker)
        guessing.push_back(std::async(std::launch::async, [&, worker] {
            int wrong = 0;
            for (int address = worker; address < crowd; address += kWorkers) {
                OneLink link(deployment,
                             network + std::to_string(1 + address / 200) + '.' + std::to_string(1 + address % 200),
                             static_cast<size_t>(address) % servers);
                wrong += link.ask(SignInWithPassword{email, password}).error == kAuthErrorWrongPassword;
            }
            return wrong;
        }));
    int wrong = 0;
    for (auto& worker : guessing)
        wrong += worker.get();
    return wrong;
}

// A network as wide as an operator may set, a /16 here, has more addresses than the room for first tries past its
// share: each of 300 of them guesses once at the owner's account, spending that room, and the owner then signs in from
// the address that they made the account from, whose tries count as its own and not as the network's. An IPv6 /64 is
// as wide.
TEST(HostileAccountShapes, TheAddressesOfAWideNetworkEachGuessOnceAtTheOwner)
{
    constexpr int kCrowd = 300;
    Deployment deployment(Topology::SocketOnSqlite, {"--network-bits-4", "16"});
    const std::string owner = newEmail();
    ASSERT_EQ(OneLink(deployment, "127.4.0.1").ask(SignUp{owner, kPassword}).error, 0);
    Bystanders bystanders(deployment);
    const int wrong = eachGuessesOnce(deployment, "127.4.", kCrowd, owner, "guess1xyz");
    const Answered owners = OneLink(deployment, "127.4.0.1").ask(SignInWithPassword{owner, kPassword});
    std::printf("the crowd was told %d wrong passwords; the owner's sign-in %d in %lld ms\n", wrong, owners.error,
                static_cast<long long>(owners.took.count()));
    EXPECT_EQ(owners.error, 0) << owners.message;
    EXPECT_LE(owners.took, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt();
}

// The owner made the account from their address in a network as wide as an operator may set, a /16 here; then the
// server restarts, or on two servers of one database the owner comes to the other. Each of 300 other addresses of the
// network guesses once at the owner's account, spending the room for first tries past the network's share, and the
// owner signs in from their address, which the store keeps as theirs: their try counts as the address's own. Where
// only the server's memory knew the address, the restarted server, and the other one, counted it as the network's and
// refused it for the rest of the minute. An address of the network that had guessed at the account before is no
// owner's, and is refused beside the crowd.
TEST(HostileAccountShapes, TheOwnerIsKnownFromTheirAddressAfterARestartAndOnTheOtherServer)
{
    constexpr int kCrowd = 300;
    int networkNumber = 20;
    onSqliteAndOnTwoServers(
        [&](Deployment& deployment, size_t servers, bool isShared) {
            const auto attack = [&] {
                const std::string ownNetwork = "127." + std::to_string(networkNumber++) + '.';
                const std::string ownAddress = ownNetwork + "0.1";
                const std::string owner = newEmail();
                const std::string guesser = ownNetwork + "0.2";
                EXPECT_EQ(OneLink(deployment, ownAddress).ask(SignUp{owner, kPassword}).error, 0);
                EXPECT_EQ(OneLink(deployment, guesser).ask(SignInWithPassword{owner, "guess1xyz"}).error,
                          kAuthErrorWrongPassword);
                if (!isShared)
                    deployment.restartServer();
                Bystanders bystanders(deployment, servers - 1);
                // Of a length that no password has: counted as every guess is, and told wrong without the hasher.
                const int wrong = eachGuessesOnce(deployment, ownNetwork, kCrowd, owner, "g1", servers);
                const Answered owners =
                    OneLink(deployment, ownAddress, servers - 1).ask(SignInWithPassword{owner, kPassword});
                const Answered guessers =
                    OneLink(deployment, guesser, servers - 1).ask(SignInWithPassword{owner, "guess2xyz"});
                bystanders.expectUnhurt();
                return std::tuple{wrong, owners, guessers};
            };
            const auto [wrong, owners, guessers] =
                inOneWindow(isShared ? Topology::TwoServersOnPostgres : Topology::SocketOnSqlite, 1min, attack);
            std::printf("%s: the crowd was told %d wrong passwords; the owner's sign-in %d (%s) in %lld ms; the "
                        "guesser's %d\n",
                        isShared ? "two servers" : "SQLite", wrong, owners.error, owners.message.c_str(),
                        static_cast<long long>(owners.took.count()), guessers.error);
            EXPECT_EQ(owners.error, 0) << owners.message;
            EXPECT_LE(owners.took, 2s * kSanitizedTimeFactor);
            EXPECT_EQ(guessers.error, kAuthErrorTooManyRequests) << guessers.message;
            EXPECT_LT(wrong, kCrowd);
        },
        {"--network-bits-4", "16"});
}

// A crowd of one /24, on two servers of one database, sends wrong passwords as fast as it is answered, each address at
// the owner's account and at three e-mail addresses of no account, from addresses that neither server knows as an
// owner's. Each such try could have had the database asked whether its address is one that the owner signed in from;
// each server asks so many times a minute for the network at most, and the honest player's saves beside it are unhurt.
// The database's own count of the looks at the marks is read; it may miss the last second's, which it has not yet been
// told of.
TEST(HostileAccountShapes, ACrowdOfOneNetworkAsksTheDatabaseOfOwnersAddressesWithinItsBound)
{
    constexpr int kCrowd = kIsSanitized ? 120 : 240;
    constexpr int kWorkers = kIsSanitized ? 8 : 16;
    constexpr size_t kServers = 2;
    const std::unique_ptr<PostgresCluster> cluster = Deployment::makeCluster();
    Deployment deployment(*cluster);
    const std::string network = "127.0.61.";
    // The owner's, and three that no account has, which are told so without the hasher.
    const std::vector<std::string> accounts = {newEmail(), newEmail(), newEmail(), newEmail()};
    ASSERT_EQ(OneLink(deployment, "127.0.62.1").ask(SignUp{accounts.front(), kPassword}).error, 0);
    const auto looks = [&] {
        return std::stoll(deployment.runOnDatabase("SELECT COALESCE(seq_scan, 0) + COALESCE(idx_scan, 0) FROM "
                                                   "pg_stat_user_tables WHERE relname = 'owner_addresses'"));
    };
    std::this_thread::sleep_for(1500ms);
    const long long before = looks();
    Bystanders bystanders(deployment, kServers - 1);
    const auto began = steady_clock::now();
    std::vector<std::future<int>> guessing;
    for (int worker = 0; worker < kWorkers; ++worker)
        guessing.push_back(std::async(std::launch::async, [&, worker] {
            int answered = 0;
            for (int address = worker; address < kCrowd; address += kWorkers) {
                OneLink link(deployment, network + std::to_string(1 + address),
                             static_cast<size_t>(address) % kServers);
                for (const std::string& account : accounts)
                    answered += link.ask(SignInWithPassword{account, "guess1xyz"}).error != 0;
            }
            return answered;
        }));
    int refused = 0;
    for (auto& worker : guessing)
        refused += worker.get();
    const auto took = duration_cast<milliseconds>(steady_clock::now() - began);
    std::this_thread::sleep_for(1500ms);
    const long long looked = looks() - before;
    const HonestPlayer::Figures honest = bystanders.figures();
    std::printf("%d tries of the crowd refused in %lld ms; the database was asked %lld times of owners' addresses; "
                "honest saves p99 %.1f ms, max %.1f ms\n",
                refused, static_cast<long long>(took.count()), looked, honest.p99Ms, honest.maxMs);
    EXPECT_EQ(refused, kCrowd * static_cast<int>(accounts.size()));
    EXPECT_LE(looked, static_cast<long long>(kServers) * kMaxOwnerAddressLooksPerNetwork);
    bystanders.expectUnhurt();
}

} // namespace
