// Accounts of several networks fill their records nearly to the quota, and then links of theirs that never read listen
// to their record and ask for it whole, again and again, while a tiny write to each record has it read again for its
// listeners. What the server holds of the answers that it read and has not told or sent stays within its memory, and
// an honest player saves beside them.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr int kNetworks = 8;
constexpr int kAccountsPerNetwork = 2;
constexpr auto kAttack = 5s;
constexpr auto kWriteEvery = 200ms;
// Each write touches no more rows than a turn of the store holds, so that it is made at once.
constexpr int kValuesPerWrite = 450;
constexpr double kServerPeakMb = 384;

struct Shape {
    const char* name;
    int linksPerAccount;
    // The record's values, each a text of `valueBytes`: about 3 MB in all.
    int values;
    size_t valueBytes;
    int readsPerLink;
};

// A link of the account that signs in, listens to the record and asks for it whole, and then never reads again.
std::unique_ptr<WireLink> openSilentLink(boost::asio::io_context& context, const cloud::ServerAddress& server,
                                         const RecordAccount& account, const Shape& shape)
{
    auto link = std::make_unique<WireLink>(context);
    openWireLink(*link, server, account.address);
    link->write(boost::asio::buffer(encode({1, SignInWithDevice{account.secret}})));
    boost::beast::flat_buffer answer;
    link->read(answer);
    link->next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
    link->write(boost::asio::buffer(encode({2, Listen{{.path = account.home, .orderedBy = {}}}})));
    for (int read = 0; read < shape.readsPerLink; ++read)
        link->write(boost::asio::buffer(
            encode({static_cast<uint64_t>(3 + read), Read{.path = account.home, .orderedBy = {}}})));
    return link;
}

// Each shape against a server of its own, with an honest player saving and newcomers signing in beside it.
void expectTheServerHoldsItsOwn(const Shape& shape)
{
    SCOPED_TRACE(shape.name);
    static_assert(kValuesPerWrite + 3 <= kMaxRowsInTurn);
    ASSERT_EQ(shape.values % kValuesPerWrite, 0);
    // The records are filled a few at a time as fast as the store takes them, faster than all accounts may write a
    // second: this is a test of the answers' memory, not of what writes bring to the store.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    std::vector<RecordAccount> accounts;
    for (int network = 0; network < kNetworks; ++network)
        for (int index = 1; index <= kAccountsPerNetwork; ++index) {
            RecordAccount& account = accounts.emplace_back();
            account.address = "127.42." + std::to_string(network) + '.' + std::to_string(index);
            account.writer = std::make_unique<Attacker>(deployment.url(), account.address);
            account.secret = randomDigits(kSecretLength);
            account.home = "/users/" + deviceUserId(account.secret);
            account.link = account.writer->open().value();
            ASSERT_EQ(account.writer->signIn(account.link, account.secret), 0);
        }
    fillRecords(accounts, shape.values, shape.valueBytes, kValuesPerWrite);
    if (testing::Test::HasFatalFailure())
        return;

    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    boost::asio::io_context context;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    std::vector<std::unique_ptr<WireLink>> silent;
    for (const RecordAccount& account : accounts)
        for (int link = 0; link < shape.linksPerAccount; ++link)
            silent.push_back(openSilentLink(context, server, account, shape));
    uint64_t id = 1'000;
    int written = 0;
    for (const auto until = steady_clock::now() + kAttack; steady_clock::now() < until;) {
        const auto due = steady_clock::now() + kWriteEvery;
        ++written;
        for (RecordAccount& account : accounts) {
            account.writer->send(
                account.link, {++id, Update{{"tiny", written}, account.home, firebase::Variant::Map{{"t", written}}}});
            account.writer->drop(account.link);
        }
        std::this_thread::sleep_until(due);
    }
    const milliseconds signIn = newcomers.stop();
    std::printf("%s: %zu silent links, %d writes each; slowest sign-in %lld ms; %s\n", shape.name, silent.size(),
                written, static_cast<long long>(signIn.count()), bystanders.summary().c_str());
    std::fflush(stdout);
    EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(HonestBounds{.saveP99 = 250ms, .saveMax = 2s, .serverPeakMb = kServerPeakMb});
}

// Well within the bar of every attack, for the wholes of other shared things add to what these hold. Records of
// 9,000 values are read in parts, each read waiting for a place among those reads; those of 4,500 are read at once.
TEST(HostileAnswers, LinksThatNeverReadTheirLargeRecordsHoldNoMoreThanTheServerHas)
{
    const Shape shapes[] = {
        {"three links an account, each asking 32 times", 3, 9'000, 300, 32},
        {"one link an account", 1, 9'000, 300, 32},
        {"half the values, each twice as long, read at once", 3, 4'500, 600, 32},
    };
    for (const Shape& shape : shapes)
        expectTheServerHoldsItsOwn(shape);
}

// Links of two networks that never read ask for their large records, each read in parts, while the honest player reads
// its own: links that have no room to take an answer in must not hold the places of those reads while they wait.
TEST(HostileAnswers, LinksThatNeverReadHoldNoPlaceOfTheReadsInParts)
{
    constexpr int kSilentNetworks = 2;
    constexpr int kSilentAccountsPerNetwork = 4;
    constexpr int kHonestReads = 3;
    const Shape shape{"four accounts of two networks, a link each asking 8 times", 1, 9'000, 300, 8};
    // The records are filled as in the test above, faster than all accounts may write a second.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    const auto signedIn = [&](const std::string& address) {
        RecordAccount account;
        account.address = address;
        account.writer = std::make_unique<Attacker>(deployment.url(), account.address);
        account.secret = randomDigits(kSecretLength);
        account.home = "/users/" + deviceUserId(account.secret);
        account.link = account.writer->open().value();
        EXPECT_EQ(account.writer->signIn(account.link, account.secret), 0);
        return account;
    };
    std::vector<RecordAccount> accounts;
    for (int network = 0; network < kSilentNetworks; ++network)
        for (int index = 1; index <= kSilentAccountsPerNetwork; ++index)
            accounts.push_back(signedIn("127.43." + std::to_string(network) + '.' + std::to_string(index)));
    accounts.push_back(signedIn("127.43.9.1"));
    fillRecords(accounts, shape.values, shape.valueBytes, kValuesPerWrite);
    if (testing::Test::HasFatalFailure())
        return;
    RecordAccount honest = std::move(accounts.back());
    accounts.pop_back();

    boost::asio::io_context context;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    std::vector<std::unique_ptr<WireLink>> silent;
    for (const RecordAccount& account : accounts)
        silent.push_back(openSilentLink(context, server, account, shape));
    // Long enough for their links to be full and their later reads to wait, well within the time that a link which
    // takes in nothing is given.
    std::this_thread::sleep_for(2s);
    milliseconds slowest{0};
    for (int read = 0; read < kHonestReads; ++read) {
        const auto start = steady_clock::now();
        honest.writer->send(honest.link,
                            {static_cast<uint64_t>(10'000 + read), Read{.path = honest.home, .orderedBy = {}}});
        const std::optional<Answer> answer = honest.writer->answer(honest.link);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
        slowest = std::max(slowest, took);
        EXPECT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer within 10 s");
        if (!answer)
            break;
    }
    std::printf("%zu silent links; the honest player's slowest read of its record of %d values: %lld ms\n",
                silent.size(), shape.values, static_cast<long long>(slowest.count()));
    std::fflush(stdout);
    EXPECT_LE(slowest, 2s * kSanitizedTimeFactor);
}

} // namespace
