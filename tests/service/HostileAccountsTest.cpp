// One address, or a few networks of them, try to make accounts without end, to guess an owner's password, to keep
// using a sign-in that was ended, or to hold a link open with a message that never ends, while an honest player saves
// beside them. Each speaks from loopback addresses of its own.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/InOneWindow.h"
#include "service/support/TestClient.h"
#include "service/support/WireLink.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <map>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using namespace firebase::auth;
using testing::HasSubstr;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr double kServerMb = 512;
constexpr const char* kPassword = "correct9horse";

std::string newEmail()
{
    return "a" + randomDigits(12) + "@example.com";
}

// Answers the error of a sign-up on the link.
int signUp(Attacker& attacker, size_t link, const std::string& email)
{
    attacker.send(link, {1, SignUp{email, kPassword}});
    const std::optional<Answer> answer = attacker.answer(link);
    return answer ? answer->error : -1;
}

// Where there are two servers, an attacker's tries go to both by turns.
class SpreadAttacker {
public:
    SpreadAttacker(Deployment& deployment, size_t servers, const std::string& address)
    {
        for (size_t server = 0; server < servers; ++server) {
            _attackers.push_back(std::make_unique<Attacker>(deployment.url(server), address));
            _links.push_back(_attackers.back()->open().value());
        }
    }

    // Sends the request on a link to the next server, and answers its error, or -1, and its message.
    std::pair<int, std::string> ask(const Request::Body& body)
    {
        const size_t server = _next++ % _attackers.size();
        Attacker& attacker = *_attackers[server];
        size_t& link = _links[server];
        if (!attacker.isOpen(link))
            link = attacker.open().value();
        attacker.send(link, {1, body});
        const std::optional<Answer> answer = attacker.answer(link);
        return answer ? std::pair{answer->error, answer->message} : std::pair{-1, std::string()};
    }
    Attacker& on(size_t server) { return *_attackers.at(server); }

private:
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<size_t> _links;
    size_t _next = 0;
};

size_t serversOf(Topology topology)
{
    return topology == Topology::TwoServersOnPostgres ? 2 : 1;
}

class CountedOnEveryServer : public testing::TestWithParam<Topology> {};

INSTANTIATE_TEST_SUITE_P(, CountedOnEveryServer,
                         testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });

enum class SignUpKind { Email, Device, Both };

// What an address made of its tries at new accounts, and how the last was answered; and where it made a device's
// account first, how that device then signed in on each server.
struct SignUpsFrom {
    std::string address;
    int made = 0;
    int error = 0;
    std::string message;
    std::vector<int> knownSignIns;
};

SignUpsFrom tryNewAccounts(Deployment& deployment, size_t servers, const std::string& address, SignUpKind kind)
{
    constexpr int kTries = kDefaultSignUpsPerAddressPerHour + 10;
    SignUpsFrom found{.address = address};
    SpreadAttacker attacker(deployment, servers, address);
    // A device whose account is made first, on a link of its own that keeps its sign-in.
    const std::string known = randomDigits(kSecretLength);
    bool triedKnown = false;
    bool madeKnown = false;
    for (int i = 0; i < kTries; ++i) {
        const bool byDevice = kind == SignUpKind::Device || (kind == SignUpKind::Both && i % 2 == 1);
        if (byDevice && !triedKnown) {
            triedKnown = true;
            found.error = attacker.on(0).signIn(attacker.on(0).open().value(), known);
            madeKnown = found.error == 0;
        } else {
            std::tie(found.error, found.message) =
                attacker.ask(byDevice ? Request::Body{SignInWithDevice{randomDigits(kSecretLength)}}
                                      : Request::Body{SignUp{newEmail(), kPassword}});
        }
        found.made += found.error == 0;
    }
    for (size_t server = 0; madeKnown && server < servers; ++server)
        found.knownSignIns.push_back(attacker.on(server).signIn(attacker.on(server).open().value(), known));
    return found;
}

// Two addresses of one network make accounts until they are refused, and then a third: with an e-mail address, by the
// first sign-in of new devices, or both by turns, and on two servers of one database by turns too. Each address makes
// as many as it may in an hour, however and wherever it made them, and the network as many as two addresses; the
// third, which comes after the network's share is spent, its equal part of it among the three, and no more; a device
// that has an account already still signs in. Each way is tried from a network of its own, side by side with the
// others, and the first two addresses of a network side by side too.
TEST_P(CountedOnEveryServer, SignUpsFromAnAddressAndItsNetworkAreCappedForAnHour)
{
    const std::pair<const char*, SignUpKind> kinds[] = {
        {"e-mail", SignUpKind::Email}, {"device", SignUpKind::Device}, {"both", SignUpKind::Both}};
    Deployment deployment(GetParam(), {"--addresses-per-network", "2", "--device-sign-ins-per-address", "200"});
    const size_t servers = serversOf(GetParam());
    Bystanders bystanders(deployment);
    int network = 8;
    const auto attack = [&] {
        std::vector<std::future<std::vector<SignUpsFrom>>> attacking;
        for (const auto& [name, kind] : kinds) {
            const std::string prefix = "127.0." + std::to_string(network++) + '.';
            attacking.push_back(std::async(std::launch::async, [&, prefix, kind] {
                auto second =
                    std::async(std::launch::async, tryNewAccounts, std::ref(deployment), servers, prefix + "2", kind);
                SignUpsFrom first = tryNewAccounts(deployment, servers, prefix + "1", kind);
                return std::vector{first, second.get(), tryNewAccounts(deployment, servers, prefix + "3", kind)};
            }));
        }
        std::vector<std::vector<SignUpsFrom>> byKind;
        for (auto& kind : attacking)
            byKind.push_back(kind.get());
        // Somewhere else, an account is made as ever.
        Attacker elsewhere(deployment.url(servers - 1), "127.0.19.1");
        return std::pair(byKind, signUp(elsewhere, elsewhere.open().value(), newEmail()));
    };
    const auto [byKind, elsewhere] = inOneWindow(GetParam(), 1h, attack);
    for (size_t index = 0; index < std::size(kinds); ++index) {
        for (size_t address = 0; address < byKind[index].size(); ++address) {
            const SignUpsFrom& found = byKind[index][address];
            SCOPED_TRACE(std::string(kinds[index].first) + " from " + found.address);
            const bool isThird = address == 2;
            EXPECT_EQ(found.made,
                      isThird ? 2 * kDefaultSignUpsPerAddressPerHour / 3 : kDefaultSignUpsPerAddressPerHour);
            EXPECT_EQ(found.error, kAuthErrorTooManyRequests);
            EXPECT_THAT(found.message, HasSubstr("new accounts from this address"));
            const size_t signIns = kinds[index].second != SignUpKind::Email ? servers : 0;
            EXPECT_EQ(found.knownSignIns, std::vector<int>(signIns, 0));
        }
    }
    EXPECT_EQ(elsewhere, 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Wrong passwords for one account from one address, or from three addresses of one network that may do as much as
// two, and on two servers of one database by turns: each address is let try as often as it may in a minute, and the
// network as often as two addresses, wherever they try, and past that the two addresses that had tried less than an
// equal part of it (three of ten) once more each; the owner, from a network of their own, signs in on every server
// meanwhile.
TEST_P(CountedOnEveryServer, GuessesAtAnAccountAreCappedForAMinute)
{
    struct Shape {
        const char* name;
        int addresses;
        int expected;
    };
    constexpr Shape kShapes[] = {{"one address", 1, kMaxPasswordAttemptsPerAccount},
                                 {"one network", 3, 2 * kMaxPasswordAttemptsPerAccount + 2}};
    constexpr int kTriesPerAddress = 2 * kMaxPasswordAttemptsPerAccount + 2;
    Deployment deployment(GetParam(), {"--addresses-per-network", "2"});
    const size_t servers = serversOf(GetParam());
    Bystanders bystanders(deployment);
    int network = 20;
    // How the owner's account was made, what the guesses were told, and how the owner then signed in on each server.
    struct Found {
        int made = 0;
        int wrong = 0;
        int refused = 0;
        std::vector<int> signIns;
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const auto attack = [&] {
            Found found;
            const std::string owner = newEmail();
            {
                TestClient client(deployment.transportTo(0));
                client.app.auth().CreateUserWithEmailAndPassword(owner, kPassword);
                found.made = client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult());
            }
            const std::string prefix = "127.0." + std::to_string(network++) + '.';
            std::vector<std::unique_ptr<SpreadAttacker>> attackers;
            for (int address = 1; address <= shape.addresses; ++address)
                attackers.push_back(
                    std::make_unique<SpreadAttacker>(deployment, servers, prefix + std::to_string(address)));
            for (int i = 0; i < kTriesPerAddress; ++i) {
                for (const auto& attacker : attackers) {
                    const auto [error, message] = attacker->ask(SignInWithPassword{owner, "guess1234"});
                    found.wrong += error == kAuthErrorWrongPassword;
                    found.refused += error == kAuthErrorTooManyRequests;
                }
            }
            for (size_t server = 0; server < servers; ++server) {
                TestClient client(deployment.transportTo(server));
                client.app.auth().SignInWithEmailAndPassword(owner, kPassword);
                found.signIns.push_back(client.await(client.app.auth().SignInWithEmailAndPasswordLastResult()));
            }
            return found;
        };
        const Found found = inOneWindow(GetParam(), 1min, attack);
        EXPECT_EQ(found.made, 0);
        EXPECT_EQ(found.wrong, shape.expected);
        EXPECT_EQ(found.wrong + found.refused, kTriesPerAddress * shape.addresses);
        EXPECT_EQ(found.signIns, std::vector<int>(servers, 0));
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Sign-ins from one address, or from three addresses of one network that may do as much as two, by turns on two
// servers of one database: one device's again and again, wrong passwords at accounts that exist, each as often as one
// address may guess at it, and passwords at e-mail addresses that no account has. An address signs in as often as it
// may in a minute, and its network as often as two addresses, wherever they try; until they are refused, the tries at
// nobody's addresses are told that no account has it, and those at accounts that the password is wrong.
TEST_P(CountedOnEveryServer, SignInsFromAnAddressAndItsNetworkAreCappedForAMinute)
{
    enum class Kind { Device, WrongPassword, NoAccount };
    struct Shape {
        const char* name;
        Kind kind;
        int addresses;
        // What an address may do in a minute, and what all of them may.
        int perAddress;
        int expected;
    };
    constexpr Shape kShapes[] = {
        {"a device from one address", Kind::Device, 1, kDefaultDeviceSignInsPerAddress,
         kDefaultDeviceSignInsPerAddress},
        {"a device from one network", Kind::Device, 3, kDefaultDeviceSignInsPerAddress,
         2 * kDefaultDeviceSignInsPerAddress},
        {"wrong passwords", Kind::WrongPassword, 1, kMaxPasswordAttemptsPerAddress, kMaxPasswordAttemptsPerAddress},
        {"no such account", Kind::NoAccount, 1, kMaxPasswordAttemptsPerAddress, kMaxPasswordAttemptsPerAddress}};
    // Each address tries twice what it may; a link of each server takes no more tries than its failures may close it
    // after.
    constexpr int kTriesPerLink = kMaxFailedSignInsPerLink / 2;
    constexpr int kAccounts = 2 * kMaxPasswordAttemptsPerAddress / kMaxPasswordAttemptsPerAccount;
    Deployment deployment(GetParam(), {"--addresses-per-network", "2"});
    const size_t servers = serversOf(GetParam());
    Bystanders bystanders(deployment);
    std::vector<std::string> accounts;
    {
        Attacker maker(deployment.url(), "127.0.39.1");
        const size_t link = maker.open().value();
        for (int i = 0; i < kAccounts; ++i) {
            accounts.push_back(newEmail());
            ASSERT_EQ(signUp(maker, link, accounts.back()), 0);
        }
    }
    int network = 40;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const int tries = 2 * shape.perAddress;
        const int answered = shape.kind == Kind::Device          ? 0
                             : shape.kind == Kind::WrongPassword ? kAuthErrorWrongPassword
                                                                 : kAuthErrorUserNotFound;
        const auto attack = [&] {
            const std::string prefix = "127.0." + std::to_string(network++) + '.';
            const std::string device = randomDigits(kSecretLength);
            std::vector<std::unique_ptr<SpreadAttacker>> attackers(shape.addresses);
            std::pair<int, int> found;
            for (int i = 0; i < tries; ++i) {
                for (int address = 0; address < shape.addresses; ++address) {
                    if (i % (kTriesPerLink * static_cast<int>(servers)) == 0)
                        attackers[address] =
                            std::make_unique<SpreadAttacker>(deployment, servers, prefix + std::to_string(address + 1));
                    const Request::Body body =
                        shape.kind == Kind::Device ? Request::Body{SignInWithDevice{device}}
                        : shape.kind == Kind::WrongPassword
                            ? Request::Body{SignInWithPassword{
                                  accounts[i / kMaxPasswordAttemptsPerAccount % accounts.size()], "guess1234"}}
                            : Request::Body{SignInWithPassword{newEmail(), "guess1234"}};
                    const int error = attackers[address]->ask(body).first;
                    found.first += error == answered;
                    found.second += error == kAuthErrorTooManyRequests;
                }
            }
            return found;
        };
        const auto [admitted, refused] = inOneWindow(GetParam(), 1min, attack);
        EXPECT_EQ(admitted, shape.expected);
        EXPECT_EQ(admitted + refused, tries * shape.addresses);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Addresses that each send the first sign-ins of as many new devices as they may on links of both servers at one
// moment: what the servers count together is looked at and added to by each in its batch, and two batches that each
// looked before the other had committed let through what was left twice (an address that did so on 30 links of each
// server made 32 to 41 accounts of its 30, and three addresses of a network that may make 60, 71 to 92). Each address
// makes no more than its bound, an address that is its network's only one as many, and the addresses of one network
// together at least the network's share, while an honest player of each server saves beside them.
TEST(HostileSharedCounts, SignInsSentToBothServersAtOnceCountOnce)
{
    struct Shape {
        const char* name;
        int networks;
        int addressesPerNetwork;
    };
    // A network may make as many as two addresses.
    constexpr int kNetworkShare = 2 * kDefaultDeviceSignInsPerAddress;
    const Shape shapes[] = {{"addresses of networks of their own", 6, 1}, {"three addresses of each network", 2, 3}};
    constexpr int kLinksPerServer = kDefaultDeviceSignInsPerAddress;
    static_assert(kDefaultDeviceSignInsPerAddress == kDefaultSignUpsPerAddressPerHour);
    Deployment deployment(Topology::TwoServersOnPostgres, {"--addresses-per-network", "2"});
    Bystanders first(deployment, 0);
    Bystanders second(deployment, 1);
    SigningIn signingIn(deployment);
    int network = 60;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto attack = [&] {
            struct Address {
                std::vector<std::unique_ptr<Attacker>> servers;
                std::vector<std::vector<size_t>> links;
                int made = 0;
            };
            std::vector<std::vector<Address>> networks(shape.networks);
            for (std::vector<Address>& addresses : networks) {
                const std::string prefix = "127.0." + std::to_string(network++) + '.';
                for (int host = 1; host <= shape.addressesPerNetwork; ++host) {
                    Address& address = addresses.emplace_back();
                    for (size_t server = 0; server < 2; ++server) {
                        address.servers.push_back(
                            std::make_unique<Attacker>(deployment.url(server), prefix + std::to_string(host)));
                        std::vector<size_t>& links = address.links.emplace_back();
                        for (int link = 0; link < kLinksPerServer; ++link)
                            links.push_back(address.servers.back()->open().value());
                    }
                }
            }
            for (int link = 0; link < kLinksPerServer; ++link) {
                for (std::vector<Address>& addresses : networks) {
                    for (Address& address : addresses) {
                        for (size_t server = 0; server < 2; ++server)
                            address.servers[server]->send(address.links[server][link],
                                                          {1, SignInWithDevice{randomDigits(kSecretLength)}});
                    }
                }
            }
            std::vector<std::pair<int, std::vector<int>>> made;
            for (std::vector<Address>& addresses : networks) {
                auto& [ofNetwork, ofAddresses] = made.emplace_back();
                for (Address& address : addresses) {
                    for (size_t server = 0; server < 2; ++server) {
                        for (const size_t link : address.links[server]) {
                            const std::optional<Answer> answer = address.servers[server]->answer(link);
                            if (!answer) {
                                ADD_FAILURE() << "a sign-in was not answered";
                                continue;
                            }
                            EXPECT_TRUE(answer->error == 0 || answer->error == kAuthErrorTooManyRequests)
                                << answer->message;
                            address.made += answer->error == 0;
                        }
                    }
                    ofNetwork += address.made;
                    ofAddresses.push_back(address.made);
                }
            }
            return made;
        };
        // Past the network's share, an address of it that has not spent its own may still make some, up to its own.
        const int least = std::min(shape.addressesPerNetwork * kDefaultDeviceSignInsPerAddress, kNetworkShare);
        for (const auto& [ofNetwork, ofAddresses] : inOneWindow(Topology::TwoServersOnPostgres, 1min, attack)) {
            if (shape.addressesPerNetwork == 1)
                EXPECT_EQ(ofNetwork, least) << testing::PrintToString(ofAddresses);
            else
                EXPECT_GE(ofNetwork, least) << testing::PrintToString(ofAddresses);
            EXPECT_THAT(ofAddresses, testing::Each(testing::Le(kDefaultDeviceSignInsPerAddress)));
        }
    }
    const auto slowest = signingIn.stop();
    first.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    second.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    EXPECT_LE(slowest, 2s);
    std::printf("slowest sign-in %lld ms\n", static_cast<long long>(slowest.count()));
}

// Eight addresses of one /24 spend their network's share of device sign-ins, each making a device's account, spread
// over the servers, and then more of its addresses, up to all the rest of the /24, each make their first. An address
// of the network that has made none still signs in with a new device and makes an account, and another one makes an
// account with an e-mail address, within 2 s, while one of the crowd past its own share is refused; beside the eight
// alone, a ninth address that comes after them makes its equal part of the share among the network's eleven
// addresses and is then refused, naming the bound.
TEST_P(CountedOnEveryServer, ANetworksShareNeverLocksOutAnAddressThatUsedNone)
{
    constexpr int kSharers = kDefaultAddressesPerNetwork;
    constexpr int kTries = kDefaultDeviceSignInsPerAddress;
    // An address within its part has made fewer than 240 / 11 (with the e-mail newcomer's, of the network's new
    // accounts).
    constexpr int kEqualPart = (kTries * kSharers + kSharers + 2) / (kSharers + 3);
    constexpr int kWorkers = 16;
    Deployment deployment(GetParam());
    const size_t servers = serversOf(GetParam());
    Bystanders bystanders(deployment);
    int network = 60;
    struct Found {
        int crowdMade = 0;
        std::pair<int, std::string> crowdPast;
        int newcomerDevice = -1;
        int newcomerEmail = -1;
        milliseconds newcomerTime{};
        int ninthMade = 0;
        std::pair<int, std::string> ninthRefused;
    };
    const auto newDevice = [] { return Request::Body{SignInWithDevice{randomDigits(kSecretLength)}}; };
    // The crowd's addresses of the /24 besides the two newcomers' (.0 and .1): the eight that spend the share, about
    // as many as once had the first tries past it to themselves, and all the rest.
    for (const int crowdSize : {kSharers, 130, 254}) {
        SCOPED_TRACE(std::to_string(crowdSize) + " addresses of the crowd");
        const auto attack = [&] {
            Found found;
            const std::string prefix = "127.0." + std::to_string(network++) + '.';
            std::vector<std::unique_ptr<SpreadAttacker>> crowd;
            for (int address = 0; address < crowdSize; ++address)
                crowd.push_back(
                    std::make_unique<SpreadAttacker>(deployment, servers, prefix + std::to_string(address + 2)));
            std::vector<std::future<int>> making;
            for (int address = 0; address < kSharers; ++address)
                making.push_back(std::async(std::launch::async, [&, attacker = crowd[address].get()] {
                    int made = 0;
                    for (int i = 0; i < kTries; ++i)
                        made += attacker->ask(newDevice()).first == 0;
                    return made;
                }));
            for (auto& made : making)
                found.crowdMade += made.get();
            making.clear();
            for (int worker = 0; worker < kWorkers; ++worker)
                making.push_back(std::async(std::launch::async, [&, worker] {
                    int made = 0;
                    for (int address = kSharers + worker; address < crowdSize; address += kWorkers)
                        made += crowd[address]->ask(newDevice()).first == 0;
                    return made;
                }));
            for (auto& made : making)
                found.crowdMade += made.get();
            found.crowdPast = crowd.front()->ask(newDevice());
            const auto began = steady_clock::now();
            SpreadAttacker newcomer(deployment, servers, prefix + "1");
            SpreadAttacker emailNewcomer(deployment, servers, prefix + "0");
            found.newcomerDevice = newcomer.ask(newDevice()).first;
            found.newcomerEmail = emailNewcomer.ask(SignUp{newEmail(), kPassword}).first;
            found.newcomerTime = duration_cast<milliseconds>(steady_clock::now() - began);
            if (crowdSize == kSharers) {
                SpreadAttacker ninth(deployment, servers, prefix + std::to_string(kSharers + 2));
                for (int i = 0; i < kTries && found.ninthRefused.first == 0; ++i) {
                    found.ninthRefused = ninth.ask(newDevice());
                    found.ninthMade += found.ninthRefused.first == 0;
                }
            }
            return found;
        };
        const Found found = inOneWindow(GetParam(), 1min, attack);
        std::printf(
            "%d addresses: the crowd made %d; the newcomers' device %d and e-mail %d in %lld ms; the ninth made "
            "%d (%s)\n",
            crowdSize, found.crowdMade, found.newcomerDevice, found.newcomerEmail,
            static_cast<long long>(found.newcomerTime.count()), found.ninthMade, found.ninthRefused.second.c_str());
        EXPECT_EQ(found.crowdMade, kSharers * kTries + crowdSize - kSharers);
        EXPECT_EQ(found.crowdPast.first, kAuthErrorTooManyRequests);
        EXPECT_EQ(found.newcomerDevice, 0);
        EXPECT_EQ(found.newcomerEmail, 0);
        EXPECT_LE(found.newcomerTime, 2s * kSanitizedTimeFactor);
        if (crowdSize == kSharers) {
            EXPECT_EQ(found.ninthMade, kEqualPart);
            EXPECT_EQ(found.ninthRefused.first, kAuthErrorTooManyRequests);
            EXPECT_THAT(found.ninthRefused.second, HasSubstr("its share of its network"));
        }
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// An account's sign-in taken up on other links, and then ended: the others are closed with it. It is ended by the
// link that signed in or, on two servers, by a link of the other that is signed in as nobody, whose sign-out finds
// the token's account before it claims it.
TEST(HostileAccounts, SigningOutEndsEveryLinkThatHoldsTheToken)
{
    struct Shape {
        Topology topology;
        bool isEndedBySigner;
    };
    for (const Shape shape : {Shape{Topology::SocketOnSqlite, true}, Shape{Topology::TwoServersOnPostgres, false}}) {
        SCOPED_TRACE(shape.isEndedBySigner ? "ended by the link that signed in" : "ended by a stranger's link");
        Deployment deployment(shape.topology);
        Attacker attacker(deployment.url(), "127.0.8.4");
        Attacker stranger(deployment.url(shape.topology == Topology::TwoServersOnPostgres ? 1 : 0), "127.0.8.5");
        const size_t first = attacker.open().value();
        attacker.send(first, {1, SignInWithDevice{randomDigits(kSecretLength)}});
        const std::string token = attacker.answer(first).value().value.child("token").text();
        std::vector<size_t> others;
        for (int i = 0; i < 3; ++i) {
            others.push_back(attacker.open().value());
            attacker.send(others.back(), {1, Resume{token}});
            ASSERT_EQ(attacker.answer(others.back()).value().error, 0);
        }
        if (shape.isEndedBySigner) {
            attacker.send(first, {2, SignOut{token}});
            EXPECT_EQ(attacker.answer(first).value().error, 0);
        } else {
            const size_t link = stranger.open().value();
            stranger.send(link, {1, SignOut{token}});
            EXPECT_EQ(stranger.answer(link).value().error, 0);
            others.push_back(first);
        }
        for (const size_t link : others)
            EXPECT_TRUE(attacker.awaitClosed(link, 2s));
        EXPECT_EQ(attacker.isOpen(first), shape.isEndedBySigner);
        const size_t later = attacker.open().value();
        attacker.send(later, {1, Resume{token}});
        EXPECT_EQ(attacker.answer(later).value().error, kAuthErrorInvalidUserToken);
        // Tokens of no token's form are refused by their form before any work: none is hashed, looked up or revoked.
        uint64_t serial = 2;
        for (const std::string& malformed : {std::string(), std::string(kSecretLength, 'g'),
                                             std::string(kSecretLength + 1, 'a'), std::string(512 * 1024, 'a')}) {
            attacker.send(later, {serial++, Resume{malformed}});
            const Answer resumed = attacker.answer(later).value();
            EXPECT_EQ(resumed.error, kAuthErrorInvalidUserToken);
            EXPECT_THAT(resumed.message, HasSubstr("the token is malformed"));
            attacker.send(later, {serial++, SignOut{malformed}});
            EXPECT_EQ(attacker.answer(later).value().error, 0);
        }
        EXPECT_TRUE(attacker.isOpen(later));
    }
}

// Links take up their sign-in again and again, each as soon as the last is answered: links of many accounts of 40
// networks each its own, or one account's links of one address all the same one. However often a link resumes, the
// server keeps it once for its sign-in, and so grows by no more while they do than links that sit still.
TEST(HostileAccounts, ResumesOfASignInAgainAndAgainKeepNothingMore)
{
    constexpr auto kAttack = 4s;
    constexpr int kMostResumesEach = 200'000;
    // What the server may grow by for anything else, and for each resume (a link has one sign-in under way at a time):
    // without the link kept once, it grew by about 100 to 190 bytes for each, 26 MB over 140,000.
    constexpr double kMostGrowthMb = 2;
    constexpr double kMostGrowthPerResume = 8;
    struct Shape {
        const char* name;
        int networks;
        int linksEach;
        bool isOneSignIn;
    };
    const Shape shapes[] = {
        {"links of 40 networks, each resuming its own sign-in", 40, 4, false},
        {"one account's links of one address, all resuming its one sign-in", 1, kDefaultLinksPerAccount, true},
    };
    Deployment deployment(Topology::SocketOnSqlite, {"--device-sign-ins-per-address", "600"});
    int firstNetwork = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<std::tuple<Attacker*, size_t, std::string>> links;
        for (int network = firstNetwork; network < firstNetwork + shape.networks; ++network) {
            auto& attacker = attackers.emplace_back(
                std::make_unique<Attacker>(deployment.url(), "127.12." + std::to_string(network) + ".1"));
            for (int i = 0; i < shape.linksEach; ++i) {
                const size_t link = attacker->open().value();
                if (shape.isOneSignIn && !links.empty()) {
                    const std::string token = std::get<2>(links.front());
                    attacker->send(link, {1, Resume{token}});
                    ASSERT_EQ(attacker->answer(link).value().error, 0);
                    links.emplace_back(attacker.get(), link, token);
                    continue;
                }
                attacker->send(link, {1, SignInWithDevice{randomDigits(kSecretLength)}});
                const std::optional<Answer> answer = attacker->answer(link);
                ASSERT_TRUE(answer && answer->error == 0);
                links.emplace_back(attacker.get(), link, answer->value.child("token").text());
            }
        }
        firstNetwork += shape.networks;
        const double before = MemorySampler::residentKb(deployment.server().pid()) / 1024.0;
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::atomic<int> resumed = 0;
        std::atomic<int> failed = 0;
        {
            // Before the threads, which end as they go.
            const auto until = steady_clock::now() + kAttack;
            std::vector<std::jthread> threads;
            for (const auto& [attacker, link, token] : links)
                threads.emplace_back([&, attacker, link, token] {
                    for (int serial = 0; serial < kMostResumesEach && steady_clock::now() < until; ++serial) {
                        attacker->send(link, {static_cast<uint64_t>(2 + serial), Resume{token}});
                        const std::optional<Answer> answer = attacker->answer(link);
                        if (!answer)
                            return;
                        ++(answer->error == 0 ? resumed : failed);
                    }
                });
        }
        const milliseconds slowestSignIn = signingIn.stop();
        bystanders.stop();
        const double growth = MemorySampler::residentKb(deployment.server().pid()) / 1024.0 - before;
        std::printf("%s: %d resumes, %d refused; the server grew by %.1f MB; sign-in at most %lld ms; %s\n", shape.name,
                    resumed.load(), failed.load(), growth, static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        EXPECT_EQ(failed, 0);
        EXPECT_GT(resumed, kIsSanitized ? 1'000 : 10'000);
        // A sanitizer keeps what is freed aside for a while, or the shadow of it, so the server grows with any churn
        // there (under ThreadSanitizer by about 19 MB over 68,000 resumes with each link kept once).
        if (!kIsSanitized)
            EXPECT_LT(growth, kMostGrowthMb + resumed * kMostGrowthPerResume / (1024 * 1024));
        EXPECT_LE(slowestSignIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    }
}

// What many addresses ask of the password hasher while an owner signs in: guesses at other accounts, at the owner's
// own, or new accounts, from a few networks or from many. Every network but the owner's keeps the hasher as full as it
// can.
struct HasherShape {
    const char* name;
    int networks;
    int addressesPerNetwork;
    enum class Asks { GuessesAtOthers, GuessesAtTheOwner, GuessesAtAll, SignUps } asks;
    // On two servers, the attack is spread over both, and the owner signs in on each by turns.
    Topology topology = Topology::SocketOnSqlite;
};

class HasherAttack : public testing::TestWithParam<HasherShape> {};

INSTANTIATE_TEST_SUITE_P(
    , HasherAttack,
    testing::Values(HasherShape{"OthersFrom16Networks", 16, 8, HasherShape::Asks::GuessesAtOthers},
                    HasherShape{"OwnerFrom40Networks", 40, 3, HasherShape::Asks::GuessesAtTheOwner},
                    HasherShape{"AllFrom3Networks", 3, 20, HasherShape::Asks::GuessesAtAll},
                    HasherShape{"SignUpsFrom40Networks", 40, 4, HasherShape::Asks::SignUps},
                    HasherShape{"OthersFrom16NetworksOnTwoServers", 16, 8, HasherShape::Asks::GuessesAtOthers,
                                Topology::TwoServersOnPostgres}),
    [](const auto& info) { return std::string(info.param.name); });

// The owner signs in over and over meanwhile: never refused, each time within two seconds. A guess is still told a
// wrong password apart from no account.
TEST_P(HasherAttack, TheOwnerSignsInWithinTwoSecondsAndIsNeverRefused)
{
    constexpr int kOwnerSignIns = 15;
    constexpr auto kBetweenSignIns = 300ms;
    constexpr int kVictims = 8;
    constexpr int kLinksPerAddress = 3;
    const HasherShape shape = GetParam();
    const std::string owner = newEmail();
    Deployment deployment(shape.topology);
    const size_t servers = shape.topology == Topology::TwoServersOnPostgres ? 2 : 1;
    std::vector<std::string> victims;
    for (int i = 0; i <= kVictims; ++i) {
        victims.push_back(i == 0 ? owner : newEmail());
        TestClient client(deployment.transport());
        client.app.auth().CreateUserWithEmailAndPassword(victims.back(), kPassword);
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
    }
    Bystanders bystanders(deployment);

    const auto emailFor = [&](size_t attacker, int round) -> std::string {
        switch (shape.asks) {
        case HasherShape::Asks::GuessesAtOthers: return victims[1 + (attacker + round) % kVictims];
        case HasherShape::Asks::GuessesAtTheOwner: return attacker % 10 == 0 ? newEmail() : owner;
        case HasherShape::Asks::GuessesAtAll:
            return attacker % 10 == 0 ? newEmail() : victims[(attacker + round) % victims.size()];
        case HasherShape::Asks::SignUps: return newEmail();
        }
        return {};
    };
    std::atomic<bool> isAttacking = true;
    std::atomic<int> wrong = 0;
    std::atomic<int> unknown = 0;
    std::atomic<int> made = 0;
    std::atomic<int> hasherFull = 0;
    std::thread attacking([&] {
        std::vector<std::shared_ptr<Attacker>> attackers;
        std::vector<size_t> links;
        for (int network = 0; network < shape.networks; ++network) {
            for (int address = 1; address <= shape.addressesPerNetwork; ++address) {
                auto attacker =
                    std::make_shared<Attacker>(deployment.url(attackers.size() / kLinksPerAddress % servers),
                                               "127.1." + std::to_string(network) + "." + std::to_string(address));
                for (int link = 0; link < kLinksPerAddress; ++link) {
                    attackers.push_back(attacker);
                    links.push_back(attacker->open().value_or(0));
                }
            }
        }
        for (int round = 0; isAttacking; ++round) {
            for (size_t i = 0; i < attackers.size(); ++i) {
                if (!attackers[i]->isOpen(links[i]))
                    links[i] = attackers[i]->open().value_or(links[i]);
                const std::string email = emailFor(i, round);
                if (shape.asks == HasherShape::Asks::SignUps)
                    attackers[i]->send(links[i], {1, SignUp{email, kPassword}});
                else
                    attackers[i]->send(links[i], {1, SignInWithPassword{email, "guess1234"}});
            }
            for (size_t i = 0; i < attackers.size(); ++i) {
                const std::optional<Answer> answer = attackers[i]->answer(links[i]);
                wrong += answer && answer->error == kAuthErrorWrongPassword;
                unknown += answer && answer->error == kAuthErrorUserNotFound;
                made += answer && answer->error == 0;
                hasherFull += answer && answer->message.find("being checked") != std::string::npos;
            }
        }
    });
    // The attack is under way before the owner comes.
    std::this_thread::sleep_for(1s);

    std::vector<double> signIns;
    int refused = 0;
    for (int i = 0; i < kOwnerSignIns; ++i) {
        TestClient client(deployment.transport());
        const auto start = steady_clock::now();
        client.app.auth().SignInWithEmailAndPassword(owner, kPassword);
        refused += client.await(client.app.auth().SignInWithEmailAndPasswordLastResult()) != 0;
        signIns.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        std::this_thread::sleep_for(kBetweenSignIns);
    }
    isAttacking = false;
    attacking.join();
    const double slowest = *std::ranges::max_element(signIns);
    std::printf("%s: the owner refused %d of %d times, the slowest %.0f ms; the attack was told %d wrong passwords, "
                "%d no account, %d hasher full, and made %d accounts\n",
                shape.name, refused, kOwnerSignIns, slowest, wrong.load(), unknown.load(), hasherFull.load(),
                made.load());
    EXPECT_EQ(refused, 0);
    EXPECT_LE(slowest, 2000);
    if (shape.asks == HasherShape::Asks::SignUps) {
        EXPECT_GT(made, 0);
    } else {
        EXPECT_GT(wrong, 0);
        EXPECT_EQ(unknown > 0, shape.asks != HasherShape::Asks::GuessesAtOthers);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A crowd in the owner's own network guesses at the owner's password from the network's other addresses, as fast as
// it may and faster: a few addresses with many links each, which spend the network's share of tries at the account
// and of all its tries, and keep as many checks waiting as they may, on one server; or many addresses, a try at a time
// each, on two servers of one database, spread over both; or most of the network's addresses, each a try at a time,
// which spend the tries past the network's share of all its sign-ins too, on one server or on two. The owner, who
// signs in from an address of the same network that has not tried, is never refused and waits at most two seconds;
// the crowd gets no more than the network's share and a first try of each address, and a guess is still told a wrong
// password apart from no account. Without the fair share the owner was refused every time, for the network's tries at
// the account; without the room of an address that has guessed nothing, 5 of 6 times beside 216 addresses, for the
// network's tries in all, and so on two servers while their database took only an address's first sign-in of the
// minute as one that guessed nothing, each after the first.
struct NeighbourShape {
    const char* name;
    int addresses;
    int linksPerAddress;
    Topology topology = Topology::SocketOnSqlite;
};

class HostileNeighbours : public testing::TestWithParam<NeighbourShape> {};

INSTANTIATE_TEST_SUITE_P(
    , HostileNeighbours,
    testing::Values(NeighbourShape{"EightAddresses", 8, 3}, NeighbourShape{"MostOfTheOwnersNetwork", 216, 1},
                    NeighbourShape{"SixtyFourAddressesOnTwoServers", 64, 1, Topology::TwoServersOnPostgres},
                    NeighbourShape{"MostOfTheOwnersNetworkOnTwoServers", 216, 1, Topology::TwoServersOnPostgres}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(HostileNeighbours, TheOwnerSignsInFromTheirOwnAddress)
{
    constexpr int kOwnerSignIns = 6;
    constexpr int kNetworkShare = kMaxPasswordAttemptsPerAccount * kDefaultAddressesPerNetwork;
    const NeighbourShape shape = GetParam();
    const size_t servers = serversOf(shape.topology);
    Deployment deployment(shape.topology);
    Bystanders bystanders(deployment);
    // How long the owner's sign-ins took, how many were refused and why the first was, and what the crowd was told.
    struct Found {
        std::vector<double> signIns;
        int refused = 0;
        std::string firstRefusal;
        int wrong = 0;
        int unknown = 0;
    };
    // Each run is at an account of its own from a network of its own.
    int network = 33;
    const auto attack = [&] {
        Found found;
        const std::string prefix = "127.0." + std::to_string(network++) + '.';
        const std::string owner = newEmail();
        {
            TestClient client(deployment.transport());
            client.app.auth().CreateUserWithEmailAndPassword(owner, kPassword);
            EXPECT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
        }
        std::atomic<bool> isAttacking = true;
        std::atomic<int> wrong = 0;
        std::atomic<int> unknown = 0;
        std::thread attacking([&] {
            std::vector<std::unique_ptr<Attacker>> attackers;
            std::vector<std::pair<Attacker*, size_t>> links;
            for (int address = 1; address <= shape.addresses; ++address)
                for (size_t server = 0; server < servers; ++server) {
                    attackers.push_back(
                        std::make_unique<Attacker>(deployment.url(server), prefix + std::to_string(address)));
                    for (int link = 0; link < shape.linksPerAddress; ++link)
                        links.emplace_back(attackers.back().get(), attackers.back()->open().value_or(0));
                }
            // A few of the first tries are at no account.
            for (int round = 0; isAttacking; ++round) {
                for (size_t i = 0; i < links.size(); ++i) {
                    auto& [attacker, link] = links[i];
                    if (!attacker->isOpen(link))
                        link = attacker->open().value_or(link);
                    const bool isAtNobody = round == 0 && i % 8 == 0;
                    attacker->send(link, {1, SignInWithPassword{isAtNobody ? newEmail() : owner, "guess1234"}});
                }
                for (auto& [attacker, link] : links) {
                    const std::optional<Answer> answer = attacker->answer(link);
                    wrong += answer && answer->error == kAuthErrorWrongPassword;
                    unknown += answer && answer->error == kAuthErrorUserNotFound;
                }
                std::this_thread::sleep_for(20ms);
            }
        });
        // The crowd has spent the network's share, and each of its addresses a first try, before the owner comes:
        // until then, the owner's check may wait behind as many of the crowd's first tries as the network has places
        // in the hasher.
        const int spent = std::max(kNetworkShare, shape.addresses);
        for (const auto until = steady_clock::now() + 20s; wrong < spent && steady_clock::now() < until;)
            std::this_thread::sleep_for(50ms);

        for (int i = 0; i < kOwnerSignIns; ++i) {
            Attacker self(deployment.url(i % servers), prefix + "254");
            const size_t link = self.open().value();
            const auto start = steady_clock::now();
            self.send(link, {1, SignInWithPassword{owner, kPassword}});
            const std::optional<Answer> answer = self.answer(link);
            found.signIns.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
            if (!answer || answer->error != 0) {
                ++found.refused;
                if (found.firstRefusal.empty())
                    found.firstRefusal = answer ? answer->message : "no answer";
            }
            std::this_thread::sleep_for(300ms);
        }
        isAttacking = false;
        attacking.join();
        found.wrong = wrong;
        found.unknown = unknown;
        return found;
    };
    // Where servers share a database, the crowd's tries are counted there in windows of a minute.
    const Found found = inOneWindow(shape.topology, 1min, attack);
    const double slowest = *std::ranges::max_element(found.signIns);
    std::printf("%s: the owner refused %d of %d times (%s), the slowest %.0f ms; the crowd was told %d wrong "
                "passwords and %d no account\n",
                shape.name, found.refused, kOwnerSignIns, found.firstRefusal.c_str(), slowest, found.wrong,
                found.unknown);
    EXPECT_EQ(found.refused, 0) << found.firstRefusal;
    EXPECT_LE(slowest, 2000);
    EXPECT_GE(found.wrong, kNetworkShare);
    // Each server may let a try through before it sees the others' count.
    EXPECT_LE(found.wrong, kNetworkShare + shape.addresses * static_cast<int>(servers));
    EXPECT_GT(found.unknown, 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A link that begins a message and sends the rest a byte at a time, before sign-in and after: it is closed once the
// message has taken longer than its deadline.
TEST(HostileAccounts, AMessageThatNeverEndsClosesItsLink)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    // A deadline shorter than the server's own, to which the link is held in the same way.
    constexpr std::chrono::seconds kDeadline{4};
    Deployment deployment(Topology::SocketOnSqlite, {"--message-deadline", std::to_string(kDeadline.count())});
    Bystanders bystanders(deployment);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    asio::io_context context;
    std::vector<std::unique_ptr<WireLink>> links;
    for (const bool signsIn : {false, true}) {
        auto& link = *links.emplace_back(std::make_unique<WireLink>(context));
        openWireLink(link, server);
        if (signsIn) {
            link.write(asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})));
            beast::flat_buffer answer;
            link.read(answer);
        }
        // A masked binary frame of 1,000 bytes, of which only the header comes at once.
        const unsigned char header[] = {0x82, 0x80 | 126, 0x03, 0xE8, 1, 2, 3, 4};
        asio::write(link.next_layer(), asio::buffer(header));
    }
    const auto start = steady_clock::now();
    std::vector<bool> isClosed(links.size(), false);
    while (steady_clock::now() < start + kDeadline + 6s &&
           std::ranges::count(isClosed, true) < static_cast<ptrdiff_t>(links.size())) {
        for (size_t i = 0; i < links.size(); ++i) {
            boost::system::error_code error;
            const char byte = 'x';
            links[i]->next_layer().write_some(asio::buffer(&byte, 1), error);
            isClosed[i] = isClosed[i] || error;
        }
        std::this_thread::sleep_for(500ms);
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    EXPECT_EQ(std::ranges::count(isClosed, true), 2) << "after " << seconds << " s";
    EXPECT_LE(seconds, static_cast<double>(kDeadline.count()) + 4);
    EXPECT_THAT(deployment.server().log(), HasSubstr("a message did not arrive whole within"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

} // namespace

namespace {

// Two players on each of two servers sign up the same two e-mail addresses at once, in crossing orders, so that each
// server's batch may take one address while the other takes the other. Each address makes one account, the other
// player told that it is in use, and nobody waits for the database to find the two batches waiting for each other.
TEST(HostileSignUps, CrossingOnTwoServersMakeOneAccountEachAtOnce)
{
    Deployment deployment(Topology::TwoServersOnPostgres);
    std::vector<std::unique_ptr<Attacker>> players;
    std::vector<size_t> links;
    for (int player = 0; player < 4; ++player) {
        players.push_back(
            std::make_unique<Attacker>(deployment.url(player / 2), "127.0.10." + std::to_string(player + 1)));
        links.push_back(players.back()->open().value());
    }
    std::chrono::milliseconds slowest{};
    for (int round = 0; round < 12; ++round) {
        const std::string first = "first" + std::to_string(round) + "@example.com";
        const std::string second = "second" + std::to_string(round) + "@example.com";
        const std::string emails[] = {first, second, second, first};
        const auto began = std::chrono::steady_clock::now();
        for (int player = 0; player < 4; ++player)
            players[player]->send(links[player], {1, SignUp{emails[player], kPassword}});
        std::map<std::string, std::vector<int>> errors;
        for (int player = 0; player < 4; ++player) {
            const std::optional<Answer> answer = players[player]->answer(links[player]);
            errors[emails[player]].push_back(answer ? answer->error : -1);
        }
        slowest = std::max(
            slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began));
        for (auto& [email, got] : errors) {
            std::ranges::sort(got);
            EXPECT_EQ(got, (std::vector<int>{0, firebase::auth::kAuthErrorEmailAlreadyInUse})) << email;
        }
    }
    std::cout << "slowest round of crossing sign-ups: " << slowest.count() << " ms\n";
    EXPECT_LT(slowest, 1s);
}

} // namespace
