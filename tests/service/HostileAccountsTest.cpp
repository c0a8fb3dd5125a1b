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
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <atomic>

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

// Two addresses of one network make accounts until they are refused, and then a third. Each address makes as many as
// it may in an hour, however many it made before, and the network as many as two addresses.
TEST(HostileAccounts, SignUpsFromAnAddressAndItsNetworkAreCappedForAnHour)
{
    constexpr int kTries = kMaxSignUpsPerAddressPerHour + 10;
    Deployment deployment(Topology::SocketOnSqlite, {"--addresses-per-network", "2"});
    Bystanders bystanders(deployment);
    const std::vector<std::pair<std::string, int>> addresses = {
        {"127.0.8.1", kMaxSignUpsPerAddressPerHour}, {"127.0.8.2", kMaxSignUpsPerAddressPerHour}, {"127.0.8.3", 0}};
    for (const auto& [address, expected] : addresses) {
        SCOPED_TRACE(address);
        Attacker attacker(deployment.url(), address);
        size_t link = attacker.open().value();
        int made = 0;
        int error = 0;
        for (int i = 0; i < kTries; ++i) {
            if (!attacker.isOpen(link))
                link = attacker.open().value();
            error = signUp(attacker, link, newEmail());
            made += error == 0;
        }
        EXPECT_EQ(made, expected);
        EXPECT_EQ(error, kAuthErrorTooManyRequests);
    }
    // Somewhere else, an account is made as ever.
    Attacker elsewhere(deployment.url(), "127.0.9.1");
    EXPECT_EQ(signUp(elsewhere, elsewhere.open().value(), newEmail()), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// An account's sign-in taken up on other links, and then ended on the first: the others are closed with it.
TEST(HostileAccounts, SigningOutEndsEveryLinkThatHoldsTheToken)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Attacker attacker(deployment.url(), "127.0.8.4");
    const size_t first = attacker.open().value();
    attacker.send(first, {1, SignInWithDevice{randomDigits(kSecretLength)}});
    const std::string token = attacker.answer(first).value().value.child("token").text();
    std::vector<size_t> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(attacker.open().value());
        attacker.send(others.back(), {1, Resume{token}});
        ASSERT_EQ(attacker.answer(others.back()).value().error, 0);
    }
    attacker.send(first, {2, SignOut{token}});
    EXPECT_EQ(attacker.answer(first).value().error, 0);
    for (const size_t link : others)
        EXPECT_TRUE(attacker.awaitClosed(link, 2s));
    EXPECT_TRUE(attacker.isOpen(first));
    const size_t later = attacker.open().value();
    attacker.send(later, {1, Resume{token}});
    EXPECT_EQ(attacker.answer(later).value().error, kAuthErrorInvalidUserToken);
}

// Sixty addresses in three networks guess an owner's password, and other accounts', as fast as they are answered.
// The owner signs in within two seconds meanwhile, and a guess is still told a wrong password from no account.
TEST(HostileAccounts, GuessesDoNotHoldUpAnOwnersSignIn)
{
    constexpr int kNetworks = 3;
    constexpr int kAddressesPerNetwork = 20;
    constexpr auto kAttack = 6s;
    const std::string owner = newEmail();
    Deployment deployment(Topology::SocketOnSqlite);
    {
        TestClient client(deployment.transport());
        client.app.auth().CreateUserWithEmailAndPassword(owner, kPassword);
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
    }
    std::vector<std::string> victims = {owner};
    for (int i = 0; i < 3; ++i) {
        victims.push_back(newEmail());
        TestClient client(deployment.transport());
        client.app.auth().CreateUserWithEmailAndPassword(victims.back(), kPassword);
        ASSERT_EQ(client.await(client.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
    }
    Bystanders bystanders(deployment);

    std::atomic<bool> isAttacking = true;
    std::atomic<int> wrong = 0;
    std::atomic<int> unknown = 0;
    std::thread guessing([&] {
        std::vector<std::unique_ptr<Attacker>> attackers;
        std::vector<size_t> links;
        for (int network = 0; network < kNetworks; ++network) {
            for (int address = 1; address <= kAddressesPerNetwork; ++address) {
                attackers.push_back(std::make_unique<Attacker>(
                    deployment.url(), "127.0." + std::to_string(10 + network) + "." + std::to_string(address)));
                links.push_back(attackers.back()->open().value_or(0));
            }
        }
        for (int round = 0; isAttacking; ++round) {
            for (size_t i = 0; i < attackers.size(); ++i) {
                if (!attackers[i]->isOpen(links[i]))
                    links[i] = attackers[i]->open().value_or(links[i]);
                const std::string email = i % 10 == 0 ? newEmail() : victims[(i + round) % victims.size()];
                attackers[i]->send(links[i], {1, SignInWithPassword{email, "guess1234"}});
            }
            for (size_t i = 0; i < attackers.size(); ++i) {
                const std::optional<Answer> answer = attackers[i]->answer(links[i]);
                wrong += answer && answer->error == kAuthErrorWrongPassword;
                unknown += answer && answer->error == kAuthErrorUserNotFound;
            }
        }
    });

    std::vector<double> signIns;
    for (const auto until = steady_clock::now() + kAttack; steady_clock::now() < until;) {
        TestClient client(deployment.transport());
        const auto start = steady_clock::now();
        client.app.auth().SignInWithEmailAndPassword(owner, kPassword);
        EXPECT_EQ(client.await(client.app.auth().SignInWithEmailAndPasswordLastResult()), 0);
        signIns.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        std::this_thread::sleep_for(300ms);
    }
    isAttacking = false;
    guessing.join();
    const double slowest = *std::ranges::max_element(signIns);
    std::printf("%zu sign-ins of the owner, the slowest %.0f ms; %d guesses told a wrong password, %d no account\n",
                signIns.size(), slowest, wrong.load(), unknown.load());
    EXPECT_LE(slowest, 2000);
    EXPECT_GT(wrong, 0);
    EXPECT_GT(unknown, 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// A link that begins a message and sends the rest a byte at a time, before sign-in and after: it is closed once the
// message has taken longer than its deadline.
TEST(HostileAccounts, AMessageThatNeverEndsClosesItsLink)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    asio::io_context context;
    std::vector<std::unique_ptr<beast::websocket::stream<asio::ip::tcp::socket>>> links;
    for (const bool signsIn : {false, true}) {
        auto& link = *links.emplace_back(std::make_unique<beast::websocket::stream<asio::ip::tcp::socket>>(context));
        asio::connect(link.next_layer(), asio::ip::tcp::resolver(context).resolve(server.host, server.port));
        link.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& request) {
            request.set(beast::http::field::sec_websocket_protocol, kSubprotocol);
        }));
        link.handshake(server.authority(), "/");
        link.binary(true);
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
    while (steady_clock::now() < start + kMessageDeadline + 6s &&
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
    EXPECT_LE(seconds, static_cast<double>(kMessageDeadline.count()) + 4);
    EXPECT_THAT(deployment.server().log(), HasSubstr("a message did not arrive whole within"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

} // namespace
