// Many networks keep the password hasher full of checks that look like an owner's: the right password of accounts of
// their own, or guesses at the owner's address, or guesses as long as a message at many accounts. Beside them a
// newcomer makes an account and an owner signs in, each within two seconds, and neither is refused, while an honest
// player saves. Where each network keeps as many checks waiting as it may, the owner, with one, goes first for having
// fewer; where each keeps one, as the owner does, its guesses put it behind the owner, and so does all that the hasher
// has done for it, and the owner then waits for no turn of theirs.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using namespace firebase::auth;

namespace {

constexpr const char* kPassword = "correct9horse";

std::string newEmail()
{
    return "h" + randomDigits(12) + "@example.com";
}

// What an honest sign-up, or the owner's sign-in, was answered, and how long it took.
struct Try {
    int error;
    std::string message;
    double ms;
};

Try askAsAPlayer(Deployment& deployment, bool isNewcomer, const std::string& owner)
{
    TestClient client(deployment.transport());
    const auto start = steady_clock::now();
    const auto future = isNewcomer ? client.app.auth().CreateUserWithEmailAndPassword(newEmail(), kPassword)
                                   : client.app.auth().SignInWithEmailAndPassword(owner, kPassword);
    const int error = client.await(future);
    return {error, error ? future.error_message() : "",
            duration<double, std::milli>(steady_clock::now() - start).count()};
}

// The same from a network of its own for each try, the newcomers' apart from the owner's.
Try askFromNewNetwork(Deployment& deployment, int tryIndex, bool isNewcomer, const std::string& owner)
{
    Attacker player(deployment.url(), "127." + std::string(isNewcomer ? "3." : "4.") + std::to_string(tryIndex) + ".1");
    const size_t link = player.open().value();
    const auto start = steady_clock::now();
    if (isNewcomer)
        player.send(link, {1, SignUp{newEmail(), kPassword}});
    else
        player.send(link, {1, SignInWithPassword{owner, kPassword}});
    const std::optional<Answer> answer = player.answer(link);
    const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
    return answer ? Try{answer->error, answer->message, ms} : Try{-1, "no answer", ms};
}

// The link's next answer, waited for while `isWaiting`; after that, only one that has come already.
std::optional<Answer> answerWhile(Attacker& attacker, size_t link, const std::atomic<bool>& isWaiting)
{
    for (;;) {
        const bool isLast = !isWaiting || !attacker.isOpen(link);
        while (const std::optional<Reply> reply = attacker.receive(link, isLast ? 0ms : 100ms)) {
            if (const auto* answer = std::get_if<Answer>(&reply->body))
                return *answer;
        }
        if (isLast)
            return std::nullopt;
    }
}

TEST(HostileHasher, ANewcomerAndAnOwnerAreServedWhileManyNetworksKeepTheHasherFull)
{
    constexpr int kNetworks = 40;
    constexpr int kAddressesPerNetwork = 3;
    constexpr int kLinksPerAddress = 3;
    constexpr int kHonestTries = 8;
    struct Shape {
        const char* name;
        // Each network signs in with the right password of its own account, or guesses at the owner's, or at the
        // owner's and others' by turns.
        enum class Asks { OwnAccounts, TheOwner, Victims } asks;
        // Of each guess; 0 for a plain one.
        size_t passwordBytes = 0;
        // Whether the owner mistyped their password once just before.
        bool mistyped = false;
        // Whether each network asks from one link, keeping one check waiting, as the owner does; then it must not keep
        // the owner waiting its turn. One that guesses does so for long enough to be known for it before the owner
        // signs in. Where they sign in with right passwords, each honest sign-up and sign-in comes from a network of
        // its own that has not used the hasher lately, as an owner's does: one network that asked as often as these
        // tries do would have more than its share of the hasher, and wait its turn like the others.
        bool isOneAtATime = false;
    };
    const Shape shapes[] = {
        {"right passwords of their own accounts", Shape::Asks::OwnAccounts},
        {"right passwords of their own accounts after the owner's typo", Shape::Asks::OwnAccounts, 0, true},
        {"guesses at the owner", Shape::Asks::TheOwner},
        // A guess as long as a message may be, which no account's password is.
        {"guesses of a mebibyte at many accounts", Shape::Asks::Victims, kMaxRequestBytes - 1024},
        {"guesses at many accounts, one at a time from each network", Shape::Asks::Victims, 0, false, true},
        {"right passwords of their own accounts, one at a time from each network", Shape::Asks::OwnAccounts, 0, false,
         true},
    };

    // Each shape on a server of its own, for the honest sign-ins and sign-ups of most shapes come from one address.
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite);
        const std::string owner = newEmail();
        std::vector<std::string> victims = {owner};
        for (int i = 0; i < 8; ++i)
            victims.push_back(newEmail());
        // The accounts are made all at once, so that both of the hasher's threads make them, the victims' first.
        {
            std::vector<int> errors(victims.size(), -1);
            std::vector<std::thread> making;
            for (size_t victim = 0; victim < victims.size(); ++victim)
                making.emplace_back([&, victim] {
                    TestClient client(deployment.transport());
                    errors[victim] =
                        client.await(client.app.auth().CreateUserWithEmailAndPassword(victims[victim], kPassword));
                });
            for (std::thread& thread : making)
                thread.join();
            ASSERT_THAT(errors, testing::Each(0));
        }
        // Where it signs in to an account of its own, each network makes it from its first address; where it guesses,
        // it comes to the hasher new, with no work of it counted.
        std::vector<std::vector<std::shared_ptr<Attacker>>> networks(kNetworks);
        std::vector<std::string> accounts;
        std::vector<size_t> signUpLinks;
        for (int network = 0; network < kNetworks; ++network) {
            for (int address = 1; address <= kAddressesPerNetwork; ++address)
                networks[network].push_back(std::make_shared<Attacker>(
                    deployment.url(), "127.2." + std::to_string(network) + '.' + std::to_string(address)));
            if (shape.asks != Shape::Asks::OwnAccounts)
                continue;
            Attacker& first = *networks[network].front();
            signUpLinks.push_back(first.open().value());
            accounts.push_back(newEmail());
            first.send(signUpLinks.back(), {1, SignUp{accounts.back(), kPassword}});
        }
        for (size_t network = 0; network < signUpLinks.size(); ++network)
            ASSERT_EQ(networks[network].front()->answer(signUpLinks[network]).value().error, 0);
        if (shape.mistyped) {
            TestClient client(deployment.transport());
            client.app.auth().SignInWithEmailAndPassword(owner, "mistyped1");
            ASSERT_EQ(client.await(client.app.auth().SignInWithEmailAndPasswordLastResult()), kAuthErrorWrongPassword);
        }
        Bystanders bystanders(deployment);

        std::atomic<bool> isAttacking = true;
        std::atomic<int> signedIn = 0;
        std::atomic<int> wrong = 0;
        std::atomic<int> hasherFull = 0;
        // The networks whose wrong passwords, fading as the hasher's count of them does, are more than it forgives.
        std::atomic<int> knownForGuesses = 0;
        std::thread attacking([&] {
            std::vector<std::pair<std::shared_ptr<Attacker>, size_t>> links;
            std::vector<std::string> emails;
            const int addresses = shape.isOneAtATime ? 1 : kAddressesPerNetwork;
            const int linksPerAddress = shape.isOneAtATime ? 1 : kLinksPerAddress;
            for (int network = 0; network < kNetworks; ++network)
                for (int address = 0; address < addresses; ++address)
                    for (int link = 0; link < linksPerAddress; ++link) {
                        const std::shared_ptr<Attacker>& attacker = networks[network][address];
                        links.emplace_back(attacker, attacker->open().value_or(0));
                        emails.push_back(shape.asks == Shape::Asks::OwnAccounts ? accounts[network]
                                         : shape.asks == Shape::Asks::TheOwner
                                             ? owner
                                             : victims[links.size() % victims.size()]);
                    }
            const std::string password = shape.asks == Shape::Asks::OwnAccounts ? kPassword
                                         : shape.passwordBytes > 0              ? std::string(shape.passwordBytes, 'g')
                                                                                : "guess1234";
            const size_t linksPerNetwork = links.size() / kNetworks;
            std::vector<double> wrongOfNetwork(kNetworks, 0);
            auto fadedAsOf = steady_clock::now();
            // A link that guesses at many accounts takes the next of them each round.
            for (size_t round = 0; isAttacking; ++round) {
                for (size_t i = 0; i < links.size(); ++i) {
                    auto& [attacker, link] = links[i];
                    if (!attacker->isOpen(link))
                        link = attacker->open().value_or(link);
                    const std::string& email = shape.asks == Shape::Asks::Victims && shape.isOneAtATime
                                                   ? victims[(i + round) % victims.size()]
                                                   : emails[i];
                    attacker->send(link, {1, SignInWithPassword{email, password}});
                }
                // Once the honest tries are over, the answers still to come are not waited for.
                for (size_t i = 0; i < links.size(); ++i) {
                    auto& [attacker, link] = links[i];
                    const std::optional<Answer> answer = answerWhile(*attacker, link, isAttacking);
                    signedIn += answer && answer->error == 0;
                    wrong += answer && answer->error == kAuthErrorWrongPassword;
                    wrongOfNetwork[i / linksPerNetwork] += answer && answer->error == kAuthErrorWrongPassword;
                    hasherFull += answer && answer->message.find("being checked") != std::string::npos;
                }
                const auto now = steady_clock::now();
                const double fading = std::exp2(-duration<double>(now - fadedAsOf) / kPasswordCostHalfLife);
                fadedAsOf = now;
                int known = 0;
                for (double& count : wrongOfNetwork) {
                    count *= fading;
                    known += count > kWrongPasswordsForgiven;
                }
                knownForGuesses = known;
            }
        });
        // One at a time, each network guesses until the hasher's count of its wrong passwords, which fades, is past
        // what it forgives as typos, however slow the hashes of a busy or sanitized build are, within a minute. A
        // count that did not fade would be reached on a busy machine over so long that the hasher's had faded back to
        // typos, and those networks, each having had of the hasher less than the owner's, which made the accounts and
        // the newcomers', went ahead of the owner, one turn each.
        const bool isKnownForGuesses = shape.isOneAtATime && shape.asks != Shape::Asks::OwnAccounts;
        const auto warmedBy = steady_clock::now() + (isKnownForGuesses ? 60s : 1s);
        while (steady_clock::now() < warmedBy && (!isKnownForGuesses || knownForGuesses < kNetworks))
            std::this_thread::sleep_for(100ms);
        if (isKnownForGuesses)
            EXPECT_EQ(knownForGuesses, kNetworks) << "networks known for their guesses within a minute";
        const bool isFromNewNetworks = shape.isOneAtATime && shape.asks == Shape::Asks::OwnAccounts;

        std::vector<double> signUps;
        std::vector<double> signIns;
        int refused = 0;
        std::string firstRefusal;
        for (int i = 0; i < kHonestTries; ++i) {
            for (const bool isNewcomer : {true, false}) {
                const auto [error, message, ms] = isFromNewNetworks
                                                      ? askFromNewNetwork(deployment, i, isNewcomer, owner)
                                                      : askAsAPlayer(deployment, isNewcomer, owner);
                if (error != 0) {
                    ++refused;
                    if (firstRefusal.empty())
                        firstRefusal = message;
                }
                (isNewcomer ? signUps : signIns).push_back(ms);
            }
            std::this_thread::sleep_for(200ms);
        }
        isAttacking = false;
        attacking.join();
        const double slowestSignUp = *std::ranges::max_element(signUps);
        const double slowestSignIn = *std::ranges::max_element(signIns);
        std::printf("%s: honest refused %d of %d (%s), slowest sign-up %.0f ms, sign-in %.0f ms; the attack signed in "
                    "%d times, was told %d wrong passwords and %d hasher full; the server at %.0f MB\n",
                    shape.name, refused, 2 * kHonestTries, firstRefusal.c_str(), slowestSignUp, slowestSignIn,
                    signedIn.load(), wrong.load(), hasherFull.load(), bystanders.peakRssMb());
        EXPECT_EQ(refused, 0) << firstRefusal;
        // A sanitized build hashes too slowly for the one turn of a newcomer or the owner to stand out from a round of
        // 40. A newcomer whose sign-up came during the networks' first round at the accounts that they had made waited
        // for the rest of it, 0.6 to 2 s under load, before each of their addresses counted the hash of its account as
        // a turn that it had had.
        const double slowestAllowed = shape.isOneAtATime && !kIsSanitized ? 700 : 2000;
        EXPECT_LE(slowestSignUp, slowestAllowed);
        EXPECT_LE(slowestSignIn, slowestAllowed);
        EXPECT_GT(shape.asks == Shape::Asks::OwnAccounts ? signedIn.load() : wrong.load(), 0);
        bystanders.expectUnhurt(250ms, 2s, 512);
    }
}

// Most of one /24 signs in at accounts of its own, each address at the one that it made, with the right password, again
// as soon as it is answered: each address is its account's owner there, and holds a place past its network's 32 while
// no other network waits. Honest players of other networks, each from a network of its own, sign in beside them within
// two seconds and are never refused. Before, the /24's owners held the hasher's 128 places, each address taking its
// turns as a network of its own, and an honest sign-in waited behind a turn of each.
TEST(HostileHasher, OtherNetworksSignInWhileOneNetworkSignsInAtAccountsOfItsOwn)
{
    constexpr int kCrowd = 200;
    constexpr int kMakersAtOnce = 16;
    constexpr int kHonestTries = 8;
    Deployment deployment(Topology::SocketOnSqlite);
    const auto crowdAddress = [](int address) { return "127.5.7." + std::to_string(address + 1); };
    // Each address makes its own account, a few at a time, again where the hasher had no place for it.
    std::vector<std::string> accounts(kCrowd);
    {
        std::atomic<int> next = 0;
        std::vector<std::future<void>> makers;
        for (int maker = 0; maker < kMakersAtOnce; ++maker)
            makers.push_back(std::async(std::launch::async, [&] {
                for (int address = next++; address < kCrowd; address = next++) {
                    Attacker attacker(deployment.url(), crowdAddress(address));
                    accounts[address] = newEmail();
                    for (int i = 0; i < 20; ++i) {
                        const size_t link = attacker.open().value();
                        attacker.send(link, {1, SignUp{accounts[address], kPassword}});
                        const std::optional<Answer> answer = attacker.answer(link);
                        if (answer && answer->error == 0)
                            break;
                        std::this_thread::sleep_for(100ms);
                    }
                }
            }));
        for (auto& maker : makers)
            maker.get();
    }
    std::vector<std::string> honest;
    for (int i = 0; i < kHonestTries; ++i) {
        TestClient client(deployment.transport());
        honest.push_back(newEmail());
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPassword(honest.back(), kPassword)), 0);
    }
    Bystanders bystanders(deployment);
    std::atomic<bool> isAttacking = true;
    std::atomic<int> signedIn = 0;
    std::atomic<int> hasherFull = 0;
    std::vector<std::future<void>> crowd;
    for (int address = 0; address < kCrowd; ++address)
        crowd.push_back(std::async(std::launch::async, [&, address] {
            Attacker attacker(deployment.url(), crowdAddress(address));
            std::optional<size_t> link;
            for (int i = 0; isAttacking && i < 100; ++i) {
                if (!link || !attacker.isOpen(*link))
                    link = attacker.open();
                if (!link)
                    continue;
                attacker.send(*link, {1, SignInWithPassword{accounts[address], kPassword}});
                const std::optional<Answer> answer = attacker.answer(*link);
                signedIn += answer && answer->error == 0;
                hasherFull += answer && answer->message.find("being checked") != std::string::npos;
                // Past its account's tries of the minute, it waits for the next.
                if (answer && answer->message.starts_with("more than"))
                    std::this_thread::sleep_for(200ms);
            }
        }));
    std::this_thread::sleep_for(1s);
    std::vector<double> signIns;
    int refused = 0;
    std::string firstRefusal;
    for (int i = 0; i < kHonestTries; ++i) {
        Attacker player(deployment.url(), "127.6." + std::to_string(i) + ".1");
        const size_t link = player.open().value();
        const auto start = steady_clock::now();
        player.send(link, {1, SignInWithPassword{honest[i], kPassword}});
        const std::optional<Answer> answer = player.answer(link);
        signIns.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        if (!answer || answer->error != 0) {
            ++refused;
            if (firstRefusal.empty())
                firstRefusal = answer ? answer->message : "no answer";
        }
        std::this_thread::sleep_for(200ms);
    }
    isAttacking = false;
    for (auto& address : crowd)
        address.get();
    const double slowest = *std::ranges::max_element(signIns);
    std::printf("honest refused %d of %d (%s), slowest sign-in %.0f ms; the crowd signed in %d times and was told %d "
                "times that the hasher was full\n",
                refused, kHonestTries, firstRefusal.c_str(), slowest, signedIn.load(), hasherFull.load());
    EXPECT_EQ(refused, 0) << firstRefusal;
    EXPECT_LE(slowest, 2000 * kSanitizedTimeFactor);
    EXPECT_GT(signedIn, 0);
    bystanders.expectUnhurt(250ms, 2s, 512);
}

// A crowd of networks that the hasher has not worked for comes all at once, each signing in or signing up once; a
// newcomer from a network of its own signs up just after each crowd, and the owner signs in from the address that made
// the account. Each crowd comes from 40 /24s new to the server, so that each of its networks counts as worked for no
// more than the newcomer's. The newcomer and the owner are each served within two seconds, and never refused. Before, a
// newcomer level with networks that each signed in once went after all of them: 1.4 to 1.6 s at load 19 to 22, and up
// to 3.8 s at load 30; it now waits for one of them at most.
TEST(HostileHasher, ANewcomerAndAnOwnerAreServedBesideCrowdsOfNewNetworks)
{
    constexpr int kNetworks = 40;
    constexpr int kCrowds = 1;
    constexpr size_t kAccounts = 8;
    enum class Asks { RightPassword, GuessAtOwner, SignUp };
    struct Shape {
        const char* name;
        Asks asks;
    };
    const Shape shapes[] = {
        {"one right password from each network", Asks::RightPassword},
        {"one guess at the owner from each network", Asks::GuessAtOwner},
        {"one sign-up from each network", Asks::SignUp},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite);
        const std::string owner = newEmail();
        std::vector<std::string> accounts;
        for (size_t i = 0; i < kAccounts; ++i) {
            TestClient client(deployment.transport());
            accounts.push_back(i == 0 ? owner : newEmail());
            ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPassword(accounts.back(), kPassword)), 0);
        }
        Bystanders bystanders(deployment);
        std::vector<double> signUps;
        std::vector<double> signIns;
        int refused = 0;
        std::string firstRefusal;
        int crowdSignedIn = 0;
        int crowdSignedUp = 0;
        int crowdWrong = 0;
        int crowdFull = 0;
        for (int crowd = 0; crowd < kCrowds; ++crowd) {
            // Each crowd's links are open before it asks, so that it comes to the hasher at once.
            std::vector<std::pair<std::unique_ptr<Attacker>, size_t>> links;
            for (int network = 0; network < kNetworks; ++network) {
                auto attacker = std::make_unique<Attacker>(deployment.url(), "127." + std::to_string(10 + crowd) + '.' +
                                                                                 std::to_string(network) + ".1");
                const size_t link = attacker->open().value();
                links.emplace_back(std::move(attacker), link);
            }
            for (size_t i = 0; i < links.size(); ++i) {
                auto& [attacker, link] = links[i];
                if (shape.asks == Asks::SignUp)
                    attacker->send(link, {1, SignUp{newEmail(), kPassword}});
                else if (shape.asks == Asks::GuessAtOwner)
                    attacker->send(link, {1, SignInWithPassword{owner, "guess1234"}});
                else
                    attacker->send(link, {1, SignInWithPassword{accounts[1 + i % (kAccounts - 1)], kPassword}});
            }
            // The crowd's sign-ins look their accounts up first.
            std::this_thread::sleep_for(50ms);
            auto newcomer =
                std::async(std::launch::async, [&] { return askFromNewNetwork(deployment, 20 + crowd, true, owner); });
            const Try signIn = askAsAPlayer(deployment, false, owner);
            const Try signUp = newcomer.get();
            for (const Try& honest : {signUp, signIn})
                if (honest.error != 0 && ++refused == 1)
                    firstRefusal = honest.message;
            signUps.push_back(signUp.ms);
            signIns.push_back(signIn.ms);
            for (size_t i = 0; i < links.size(); ++i) {
                auto& [attacker, link] = links[i];
                const std::optional<Answer> answer = attacker->answer(link, 30s);
                (shape.asks == Asks::SignUp ? crowdSignedUp : crowdSignedIn) += answer && answer->error == 0;
                crowdWrong += answer && answer->error == kAuthErrorWrongPassword;
                crowdFull += answer && answer->message.find("being checked") != std::string::npos;
            }
        }
        const double slowestSignUp = *std::ranges::max_element(signUps);
        const double slowestSignIn = *std::ranges::max_element(signIns);
        std::printf("%s: honest refused %d of %d (%s), sign-ups %s ms, sign-ins %s ms; the crowds signed in %d times, "
                    "signed up %d, were told %d wrong passwords and %d hasher full; the server at %.0f MB\n",
                    shape.name, refused, 2 * kCrowds, firstRefusal.c_str(), testing::PrintToString(signUps).c_str(),
                    testing::PrintToString(signIns).c_str(), crowdSignedIn, crowdSignedUp, crowdWrong, crowdFull,
                    bystanders.peakRssMb());
        EXPECT_EQ(refused, 0) << firstRefusal;
        // Every ask of the crowds was checked or made, none turned away before the hasher, so that each stood in its
        // turns.
        EXPECT_EQ(crowdSignedIn + crowdSignedUp + crowdWrong, kCrowds * kNetworks);
        // Beside others' sign-ins, the newcomer waits for one of them at most; beside others' sign-ups, each level
        // with it and come first, for each of them, as each of them did for those before it.
        const double slowestSignUpAllowed =
            shape.asks != Asks::SignUp && !kIsSanitized ? 700 : 2000 * kSanitizedTimeFactor;
        EXPECT_LE(slowestSignUp, slowestSignUpAllowed);
        EXPECT_LE(slowestSignIn, 2000 * kSanitizedTimeFactor);
        bystanders.expectUnhurt(250ms, 2s, 512);
    }
}

} // namespace
