// Accounts of several networks each listen to a node of their own record, of thousands of children whose order values
// lie as deep as a path may go, with as many listeners as an account may have, each in an order or to a limit of its
// own, so that every view of the node is put in order, cut and encoded apart; a tiny write below the node, as soon as
// the last is answered, has it read again for all of them. An honest player saves beside them, another hears its own
// saves through a listener, and newcomers sign in.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr auto kAttack = 8s;
// The 2,560 first views of 40 networks came in 58.7 s, and by 60 s in another run 2,505 of them: the attackers' own
// pace, each account taking its turns, while the other player's saves beside them stayed within 60 ms at p99.
constexpr auto kFirstViewsWithin = 120s;

struct Shape {
    const char* name;
    int accounts;
    int children;
    // Levels of the order path below each child.
    int orderDepth;
    int listeners;
    // Order paths, which differ in their last key: listener n orders by the path n % orders, to a limit of
    // n / orders + 1, so that no two listeners share a view.
    int orders;
    milliseconds writeEvery;
    // Whether the listening link takes in nothing of what it is sent, its window full.
    bool isStuck = false;
    // Whether two servers share PostgreSQL, the listeners on one of them and the writes on the other.
    bool isOnTwoServers = false;
    // Whether every listener asks for the whole node, in its order: of one order, an account's listeners share a view.
    bool isWhole = false;
    // How long the listeners' first views may take before the writes begin.
    seconds firstViewsWithin = kFirstViewsWithin;
};

std::string orderPath(int depth, int order)
{
    std::string path;
    for (int level = 1; level < depth; ++level)
        path += "o/";
    return path + "x" + std::to_string(order);
}

struct OrderedAccount {
    std::unique_ptr<Attacker> attacker;
    // Of the listening link, on the listeners' server.
    std::unique_ptr<Attacker> listener;
    size_t writer = 0;
    size_t listening = 0;
    std::unique_ptr<WireLink> stuck;
    std::string secret;
    std::string home;
};

// Fills the account's node with children that each hold a number at the end of every order path: as many values in a
// write as keep its rows within a turn's.
void fillNode(OrderedAccount& account, const Shape& shape)
{
    const int valuesPerWrite = static_cast<int>(kMaxRowsPerWrite / 2 / static_cast<size_t>(shape.orderDepth + 2));
    uint64_t id = 10;
    int sent = 0;
    firebase::Variant written;
    size_t inWrite = 0;
    const auto send = [&] {
        account.attacker->send(account.writer,
                               {++id, Update{{"fill", static_cast<int64_t>(id)}, account.home + "/n", written}});
        ++sent;
        written = firebase::Variant();
        inWrite = 0;
    };
    for (int child = 0; child < shape.children; ++child)
        for (int order = 0; order < shape.orders; ++order) {
            written.mutable_map()["c" + std::to_string(child) + "/" + orderPath(shape.orderDepth, order)] =
                static_cast<int64_t>((child * 7919 + order) % shape.children);
            if (++inWrite == static_cast<size_t>(valuesPerWrite))
                send();
        }
    if (inWrite > 0)
        send();
    for (int answer = 0; answer < sent; ++answer) {
        const std::optional<Answer> answered = account.attacker->answer(account.writer, 60s);
        ASSERT_TRUE(answered && answered->error == 0) << (answered ? answered->message : "no answer to a fill");
    }
}

// Saves of an honest device that listens to what it saves, each counted done once it is both answered and heard.
std::vector<double> hearOwnSaves(Attacker& device, size_t link, const std::string& home, const UntilDeadline& attack)
{
    constexpr uint64_t kListener = 7;
    std::vector<double> waits;
    device.send(link, {kListener, Listen{{.path = home + "/own/at", .orderedBy = {}}}});
    EXPECT_TRUE(device.answer(link, 15s)) << "the hearing device's listener has no first value";
    uint64_t id = 1'000;
    while (attack.isOn()) {
        const auto began = steady_clock::now();
        const uint64_t sent = ++id;
        const firebase::Variant saved(static_cast<int64_t>(sent));
        device.send(
            link,
            {sent, Update{{"own", static_cast<int64_t>(sent)}, home + "/own", firebase::Variant::Map{{"at", saved}}}});
        bool isAnswered = false;
        bool isHeard = false;
        while (!(isAnswered && isHeard) && steady_clock::now() < began + 10s) {
            const std::optional<Answer> answer = device.answer(link, 1s);
            isAnswered = isAnswered || (answer && answer->id == sent);
            isHeard = isHeard || (answer && answer->id == kListener && answer->value == saved);
        }
        waits.push_back(duration<double, std::milli>(steady_clock::now() - began).count());
        if (!(isAnswered && isHeard))
            break;
        std::this_thread::sleep_until(began + 20ms);
    }
    std::sort(waits.begin(), waits.end());
    return waits;
}

// What an answer is, read from its first fields alone; none for a message of another kind.
struct AnswerHead {
    uint64_t id = 0;
    int error = 0;
};
std::optional<AnswerHead> answerHead(const std::string& bytes)
{
    WireReader reader(bytes);
    size_t kind = 0;
    AnswerHead head;
    reader(kind);
    if (kind != 0)
        return std::nullopt;
    reader(head.id, head.error);
    return head;
}

class HostileOrderedViews : public testing::TestWithParam<Shape> {};
class HostileWholeViews : public testing::TestWithParam<Shape> {};

// Every shape below held, on a plain build at a load of 2 to 12: the device that hears its saves within 32 to 114 ms at
// p99 and 128 ms at most, the other player's saves within 49 ms at p99 and 101 ms at most, newcomers within 97 ms, the
// server at 184 MB at most (40 networks) and 124 files; measured again at a load of 6 to 25, the device that hears its
// saves within 33 to 143 ms at p99 and 148 ms at most, the other player's saves within 59 ms at p99 and 130 ms at most,
// newcomers within 107 ms, the server at 165 MB at most. With the views cut, ordered and encoded on the thread that
// tells every answer rather than on the encoder's, the device that hears its saves waited 1.8 s at p99 and the other
// player's saves 2.1 s at p99 and at most (one deep order on 5,000 children), and 383 and 282 ms at p99 (8 deep orders
// on 2,000 children), newcomers up to 0.8 s (load 5 to 6). A third time, at a load of 10 to 15: the device that hears
// its saves within 41 to 72 ms at p99 and 109 ms at most, the other player's saves within 53 ms at p99 and 107 ms at
// most, newcomers within 81 ms, the server at 161 MB at most. Twice under each sanitizer, in their smaller shapes (load
// 16 to 28): the device that hears its saves within 278 ms at p99 and at most, the other player's saves within 68 ms at
// p99 and 104 ms at most, each shape within 28 s. The shape of whole nodes of 20,000 children, kept apart, runs: rounds
// of about 113 MB each went on past the answers' whole together, the server at 589 to 636 MB, the device that hears its
// saves at 1.1 s p99 (load 3 to 7); with one at a time past the whole, 480 to 486 MB, but the device that hears its
// saves at 265 to 286 ms p99, for each part of 5,000 such values held the store's thread 10 to 30 ms (load 4 to 11);
// with parts of 4 MiB besides, 426 to 432 MB, the device that hears its saves within 122 to 145 ms at p99 and 148 ms at
// most, the other player's saves within 82 to 95 ms at p99 and 169 ms at most, newcomers within 75 ms (load 5 to 6).
// The attackers' own first views come slower so, and the writes begin once the time for them is up.
void viewDeepNodes(const Shape& shape)
{
    // The nodes are filled as fast as the store takes them: this is a test of what views cost, not of what writes
    // bring to the store.
    Deployment deployment(shape.isOnTwoServers ? Topology::TwoServersOnPostgres : Topology::SocketOnSqlite,
                          withoutWrittenBytesBound());
    const size_t listeners = shape.isOnTwoServers ? 1 : 0;
    // Before the accounts, whose stuck links are of it and so must end first.
    boost::asio::io_context context;
    std::vector<OrderedAccount> accounts(static_cast<size_t>(shape.accounts));
    for (size_t index = 0; index < accounts.size(); ++index) {
        OrderedAccount& account = accounts[index];
        account.attacker = std::make_unique<Attacker>(deployment.url(), "127.52." + std::to_string(index) + ".1");
        const std::string secret = randomDigits(kSecretLength);
        account.secret = secret;
        account.writer = account.attacker->open().value();
        account.listener =
            std::make_unique<Attacker>(deployment.url(listeners), "127.52." + std::to_string(index) + ".3");
        account.listening = account.listener->open().value();
        ASSERT_EQ(account.attacker->signIn(account.writer, secret), 0);
        ASSERT_EQ(account.listener->signIn(account.listening, secret), 0);
        account.home = "/users/" + deviceUserId(secret);
        fillNode(account, shape);
        if (testing::Test::HasFatalFailure())
            return;
    }

    Attacker hearing(deployment.url(listeners), "127.0.0.2");
    const size_t hearingLink = hearing.open().value();
    const std::string hearingSecret = randomDigits(kSecretLength);
    ASSERT_EQ(hearing.signIn(hearingLink, hearingSecret), 0);

    Bystanders bystanders(deployment);
    std::optional<Bystanders> listenersBystanders;
    if (shape.isOnTwoServers)
        listenersBystanders.emplace(deployment, listeners);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url(listeners));
    for (size_t index = 0; index < accounts.size(); ++index) {
        OrderedAccount& account = accounts[index];
        if (shape.isStuck) {
            account.listener->close(account.listening);
            account.stuck = std::make_unique<WireLink>(context);
            openWireLink(*account.stuck, server, "127.52." + std::to_string(index) + ".2");
            account.stuck->write(boost::asio::buffer(encode({1, SignInWithDevice{account.secret}})));
            boost::beast::flat_buffer answer;
            account.stuck->read(answer);
            account.stuck->next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
        }
        for (int listener = 0; listener < shape.listeners; ++listener) {
            const Request listen{
                static_cast<uint64_t>(100 + listener),
                Listen{{.path = account.home + "/n",
                        .orderedBy = orderPath(shape.orderDepth, listener % shape.orders),
                        .limit = shape.isWhole ? 0 : static_cast<uint32_t>(listener / shape.orders + 1)}}};
            if (account.stuck)
                account.stuck->write(boost::asio::buffer(encode(listen)));
            else
                account.listener->send(account.listening, listen);
        }
    }

    // Each listener's first view is there before the writes begin. Only the head of each is decoded, on a thread for
    // each account, so that what the listeners take in is not held back by their own reading of megabytes of values.
    const auto listened = steady_clock::now();
    std::atomic<size_t> firstViews = 0;
    std::atomic<size_t> firstViewBytes = 0;
    std::atomic<size_t> firstViewsRefused = 0;
    if (!shape.isStuck) {
        std::vector<std::thread> takers;
        for (OrderedAccount& account : accounts)
            takers.emplace_back([&] {
                for (int listener = 0; listener < shape.listeners;) {
                    const auto left = listened + shape.firstViewsWithin - steady_clock::now();
                    if (left <= 0s)
                        return;
                    const std::optional<std::string> bytes =
                        account.listener->receiveBytes(account.listening, duration_cast<milliseconds>(left));
                    if (!bytes)
                        return;
                    const std::optional<AnswerHead> head = answerHead(*bytes);
                    if (!head)
                        continue;
                    ++listener;
                    ++firstViews;
                    firstViewBytes += bytes->size();
                    if (head->error != 0)
                        ++firstViewsRefused;
                }
            });
        for (std::thread& taker : takers)
            taker.join();
    }
    const double firstViewsMs = duration<double, std::milli>(steady_clock::now() - listened).count();
    std::printf("%s: %zu first views of %d, %zu refused, %.0f MB, in %.0f ms; %s\n", shape.name, firstViews.load(),
                shape.isStuck ? 0 : shape.accounts * shape.listeners, firstViewsRefused.load(),
                static_cast<double>(firstViewBytes.load()) / 1e6, firstViewsMs, bystanders.summary().c_str());
    std::fflush(stdout);
    // Views of whole large nodes come as the answers' whole lets them, one large read at a time past it, and the
    // writes begin once the time for them is up.
    if (!shape.isStuck && !shape.isWhole) {
        ASSERT_EQ(firstViews.load(), static_cast<size_t>(shape.accounts * shape.listeners))
            << "the listeners' first views did not all come in time";
        ASSERT_EQ(firstViewsRefused.load(), 0U);
    }
    // Newcomers sign in once a second, as many as one address may in the attack.
    SigningIn signingIn(deployment);
    UntilDeadline attack(kAttack);
    std::atomic<size_t> writes = 0;
    std::atomic<size_t> refused = 0;
    std::atomic<size_t> views = 0;
    for (OrderedAccount& account : accounts)
        attack.start([&] {
            uint64_t id = 1'000'000;
            while (attack.isOn()) {
                const auto began = steady_clock::now();
                const int child = static_cast<int>(id % static_cast<uint64_t>(shape.children));
                const uint64_t sent = ++id;
                account.attacker->send(account.writer,
                                       {sent, Update{{"storm", static_cast<int64_t>(sent)},
                                                     account.home + "/n",
                                                     firebase::Variant::Map{{"c" + std::to_string(child) + "/" +
                                                                                 orderPath(shape.orderDepth, 0),
                                                                             static_cast<int64_t>(sent % 1'000)}}}});
                const std::optional<Answer> answer = account.attacker->answer(account.writer, 10s);
                ++writes;
                if (!answer || answer->error != 0)
                    ++refused;
                if (!account.stuck)
                    views += account.listener->drop(account.listening);
                std::this_thread::sleep_until(began + shape.writeEvery);
            }
        });
    const std::vector<double> heard =
        hearOwnSaves(hearing, hearingLink, "/users/" + deviceUserId(hearingSecret), attack);
    attack.join();
    const milliseconds slowestSignIn = signingIn.stop();
    const size_t files = filesOpenBy(deployment.server(listeners).pid());
    ASSERT_FALSE(heard.empty());
    const double heardP99 = heard[std::min(heard.size() - 1, heard.size() * 99 / 100)];
    std::printf("%s: %zu writes below the views, %zu refused, %zu views taken in, the first in %.0f ms; heard saves "
                "%zu, p99 %.0f ms, max %.0f ms; slowest "
                "sign-in %lld ms; %zu files open; %s\n",
                shape.name, writes.load(), refused.load(), views.load(), firstViewsMs, heard.size(), heardP99,
                heard.back(), static_cast<long long>(slowestSignIn.count()), files, bystanders.summary().c_str());
    std::fflush(stdout);
    // The device that hears its own saves waits for the parts of these reads on the store's thread, whose decoding of
    // values 28 levels deep a sanitized build slows far past its factor for waits (3.8 s p99 under ThreadSanitizer);
    // the plain build holds it to the bounds, and the sanitized one looks for races on the same paths.
    if (!kIsSanitized) {
        EXPECT_LE(heardP99, 250.0);
        EXPECT_LE(heard.back(), 2000.0);
    }
    EXPECT_LE(slowestSignIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    if (listenersBystanders)
        std::printf("the listeners' server: %s\n", listenersBystanders->summary().c_str());
    bystanders.expectUnhurt();
    if (listenersBystanders)
        listenersBystanders->expectUnhurt();
}

const Shape kShapes[] = {
    {"8 networks, 64 limits of one deep order on 5000 children", 8, 5'000, 28, 64, 1, 0ms},
    {"40 networks, 64 limits of one deep order on 5000 children", 40, 5'000, 28, 64, 1, 0ms},
    {"8 networks, 8 limits of 8 deep orders on 2000 children", 8, 2'000, 28, 64, 8, 0ms},
    {"8 networks that take in nothing, 8 limits of 8 deep orders on 2000 children", 8, 2'000, 28, 64, 8, 0ms, true},
    {"8 networks on two servers, 64 limits of one deep order on 2000 children", 8, 2'000, 28, 64, 1, 0ms, false, true},
    {"8 networks on two servers, 8 limits of 8 deep orders on 1000 children", 8, 1'000, 28, 64, 8, 0ms, false, true},
};

std::string nameOf(const testing::TestParamInfo<Shape>& info)
{
    std::string name;
    for (const char* at = info.param.name; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at)))
            name += *at;
    return name;
}

INSTANTIATE_TEST_SUITE_P(, HostileOrderedViews, testing::ValuesIn(kShapes), nameOf);

TEST_P(HostileOrderedViews, EveryViewOfADeepNodeLeavesOthersTheirPace)
{
    // A sanitized build looks for races on the same paths, in nodes of a quarter of the children and of at most 10
    // networks: at full size the first shape alone took 62 s under ThreadSanitizer, and the first views of 40 networks
    // take 58 s in the plain build.
    Shape shape = GetParam();
    if (kIsSanitized) {
        shape.children /= 4;
        shape.accounts = std::min(shape.accounts, 10);
    }
    viewDeepNodes(shape);
}

constexpr Shape kWholeShapes[] = {
    {"8 networks, 64 listeners of a whole deep node of 20000 children, read in parts", 8, 20'000, 28, 64, 1, 0ms, false,
     false, true},
};

INSTANTIATE_TEST_SUITE_P(, HostileWholeViews, testing::ValuesIn(kWholeShapes), nameOf);

TEST_P(HostileWholeViews, EveryViewOfADeepNodeLeavesOthersTheirPace)
{
    // A sanitized build looks for races on the same paths in a node of half the children, each whole view still read
    // in more than one part: at full size the shape took 246 s under ThreadSanitizer, 28 of its 512 first views within
    // their time and the server at 1,362 MB of its 1,536. At half size, 93 of them came in the two minutes that the
    // plain build gives them in one run, 120 within half a minute in another: a sanitized build begins the writes
    // after half a minute, once many whole views have been read in parts.
    Shape shape = GetParam();
    if (kIsSanitized) {
        shape.children /= 2;
        shape.firstViewsWithin = 30s;
    }
    static_assert(static_cast<size_t>(kWholeShapes[0].children / 2) > kMaxValuesPerPart);
    viewDeepNodes(shape);
}

} // namespace
