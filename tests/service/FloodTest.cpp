#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"
#include "service/support/WireLink.h"

#include <gmock/gmock.h>

#include <sys/socket.h>

#include <atomic>
#include <optional>

using namespace std::chrono_literals;
using firebase::Variant;
using testing::HasSubstr;

namespace {

namespace beast = boost::beast;

// A sanitized server takes several times as long for each value, so it is given fewer.
constexpr int kValueShare = kIsSanitized ? 8 : 1;

const std::string kAttackerSecret(64, '7');

// One link of a hostile client, spoken past the client's own bounds: it sends what it likes, and reads what comes
// only if told to.
class HostileLink {
public:
    explicit HostileLink(const std::string& url, const std::string& secret = kAttackerSecret) : _socket(_context)
    {
        openWireLink(_socket, cloud::ServerAddress::parse(url));
        _socket.read_message_max(2 * protocol::kMaxReplyBytes);
        send({1, protocol::SignInWithDevice{secret}});
        beast::flat_buffer answer;
        _socket.read(answer);
    }

    ~HostileLink()
    {
        ::shutdown(_socket.next_layer().native_handle(), SHUT_RDWR);
        if (_reader.joinable())
            _reader.join();
    }

    // False once the server has closed the link.
    bool send(const protocol::Request& request)
    {
        boost::system::error_code error;
        _socket.write(boost::asio::buffer(protocol::encode(request)), error);
        return !error;
    }

    // From now on, reads and drops all that comes, on a thread of its own; the link is then written to no more.
    void keepReading()
    {
        _reader = std::thread([this] {
            boost::system::error_code error;
            for (beast::flat_buffer buffer; !error; buffer.clear()) {
                _socket.read(buffer, error);
                if (!error)
                    ++_messages;
            }
            _isClosed = true;
        });
    }

    // Before `keepReading`: waits for the answer to request `id`, and answers its error, or -1 if the link closed.
    int awaitAnswer(uint64_t id)
    {
        boost::system::error_code error;
        for (beast::flat_buffer buffer; !error; buffer.clear()) {
            _socket.read(buffer, error);
            if (error)
                break;
            const protocol::Reply reply = protocol::decodeReply(beast::buffers_to_string(buffer.data()));
            if (const auto* answer = std::get_if<protocol::Answer>(&reply.body); answer && answer->id == id)
                return answer->error;
        }
        return -1;
    }

    // The system takes in little for it, so that what the server sends it, and it does not read, waits in the server
    // rather than in the system's buffers.
    void takeInLittle() { _socket.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(64 * 1024)); }

    size_t messages() const { return _messages; }
    bool isClosed() const { return _isClosed; }

private:
    boost::asio::io_context _context;
    WireLink _socket;
    std::thread _reader;
    std::atomic<size_t> _messages = 0;
    std::atomic<bool> _isClosed = false;
};

// Gives the attacker's record `count` small values, more than its quota lets it write itself.
void fillRecord(Deployment& deployment, int count)
{
    constexpr int kPerWrite = 20'000;
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const std::string home = "/users/" + protocol::deviceUserId(kAttackerSecret);
    for (int part = 0; part * kPerWrite < count; ++part) {
        Variant values;
        for (int i = part * kPerWrite; i < std::min(count, (part + 1) * kPerWrite); ++i)
            values.mutable_map()["v" + std::to_string(i)] = int64_t{i};
        ASSERT_EQ(boss.set(home + "/p" + std::to_string(part), protocol::toJson(values)), 0);
    }
}

std::string attackerHome()
{
    return "/users/" + protocol::deviceUserId(kAttackerSecret);
}

// Times the saves of a player's own best-list entry, one every `interval` until `until`, and answers the times in ms.
std::vector<double> postBestEntries(TestClient& player, std::chrono::steady_clock::time_point until,
                                    std::chrono::milliseconds interval = 100ms)
{
    std::vector<double> times;
    for (int score = 1; std::chrono::steady_clock::now() < until; ++score) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(player.update("/ranking/ri1/best/" + player.uid(),
                                R"({"score": )" + std::to_string(score) + R"(, "nick": "Mina", "data": "1"})"),
                  0);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_until(start + interval);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

// A thousand reads of a huge record, twelve links at once: each is made and answered in its turn, and the store takes
// others' writes in between, rather than holding every answer until one commit.
TEST(Flood, ReadsOfAHugeRecordKeepNobodyElseWaiting)
{
    constexpr int kLinks = 6;
    constexpr uint64_t kReadsPerLink = 83;
    Deployment deployment(Topology::SocketOnSqlite);
    fillRecord(deployment, 240'000 / kValueShare);

    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link) {
        links.push_back(std::make_unique<HostileLink>(deployment.url()));
        for (uint64_t id = 2; id < 2 + kReadsPerLink; ++id)
            links.back()->send({id, protocol::Read{.path = attackerHome(), .orderedBy = "o" + std::to_string(id)}});
        links.back()->keepReading();
    }
    std::this_thread::sleep_for(8s);
    bystanders.expectUnhurt(1s, 2s, 512);

    size_t answered = 0;
    for (const auto& link : links)
        answered += link->messages();
    EXPECT_GT(answered, 0u) << "the attacker is served too, in its turn";
}

// Sixty-four listeners on a huge record, and small writes below it: each write reads the record once for all of them
// and encodes it once, and the link that cannot take in so much is closed rather than the server.
TEST(Flood, ListenersOnAHugeRecordCostOneReadForAll)
{
    constexpr int kWrites = 30;
    Deployment deployment(Topology::SocketOnSqlite);
    fillRecord(deployment, 240'000 / kValueShare);

    Bystanders bystanders(deployment);
    HostileLink listening(deployment.url());
    for (uint64_t id = 2; id < 2 + protocol::kMaxListeners; ++id)
        listening.send({id, protocol::Listen{{.path = attackerHome(), .orderedBy = {}}}});
    listening.send({100, protocol::Listen{{.path = attackerHome(), .orderedBy = {}}}});
    listening.keepReading();
    // Until the listeners' first values are in; the link waits for those in its turn.
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         listening.messages() < protocol::kMaxListeners + 1 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);

    // The record is past the quota of its owner, so the writes below it are an operator's.
    TestClient writer(deployment.transport());
    writer.signIn(Deployment::kOperatorSecret);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int write = 0; write < kWrites && std::chrono::steady_clock::now() < deadline; ++write) {
        EXPECT_EQ(writer.set(attackerHome() + "/p0/v0", std::to_string(write)), 0);
        std::this_thread::sleep_for(100ms);
    }
    bystanders.expectUnhurt(1s, 2s, 512);
    EXPECT_THAT(deployment.server().log(), HasSubstr("was refused a listener: a link may have 64"));
}

// Six links of three accounts that ask for much and read nothing, each for a value of its own of 768 KB, fourteen
// times and each time in an order of its own, cut to a limit, so that no two answers share a copy, which the budget
// would count once (the whole, uncut, is one copy in any order):
// each is given its budget, and its account its own, and then waits, and past the budget of all links the one that
// holds the most is closed, so that they pin no more memory than that. The links take in little, so that what they do
// not read waits in the server rather than in the system's buffers. The budget is reached within half a second (within
// three under ThreadSanitizer), the server at 54 MB (181 MB); without it no link is closed and the server holds 62 MB,
// all that the bounds of each link and account let it.
TEST(Flood, LinksThatNeverReadHoldNoMoreThanTheSendBudget)
{
    constexpr int kLinks = 6;
    constexpr uint64_t kReadsPerLink = 14;
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", "32"});
    const auto valueOf = [](int link) { return "/server/common/large" + std::to_string(link); };
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        Variant large;
        for (int i = 0; i < 3; ++i)
            large.mutable_map()["t" + std::to_string(i)] = std::string(protocol::kMaxTextBytes - 16, 'x');
        for (int link = 0; link < kLinks; ++link)
            ASSERT_EQ(boss.await(boss.at(valueOf(link)).SetValue(large)), 0);
    }

    Bystanders bystanders(deployment);
    // Every link is signed in before any asks: the answers of the first could otherwise take the budget while the
    // last are still signing in, and the server then sheds those before they are answered.
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link)
        links.push_back(
            std::make_unique<HostileLink>(deployment.url(), std::string(64, static_cast<char>('4' + link % 3))));
    for (const std::unique_ptr<HostileLink>& link : links)
        link->takeInLittle();
    const auto start = std::chrono::steady_clock::now();
    for (int link = 0; link < kLinks; ++link)
        for (uint64_t id = 2; id < 2 + kReadsPerLink; ++id)
            links[link]->send(
                {id, protocol::Read{.path = valueOf(link), .orderedBy = "o" + std::to_string(id), .limit = 100}});
    bool isShed = false;
    while (!isShed && std::chrono::steady_clock::now() < start + 10s) {
        std::this_thread::sleep_for(50ms);
        isShed = deployment.server().log().find("32 MB of links' memory in all") != std::string::npos;
    }
    const auto shedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_for(1s);
    std::printf("the send budget was reached within %lld ms; %s\n", static_cast<long long>(shedAfter.count()),
                bystanders.summary().c_str());
    bystanders.expectUnhurt(1s, 2s, 160);
    EXPECT_TRUE(isShed) << bystanders.summary();
}

// Forty-eight links of three accounts that read nothing listen to one shared value of 768 KB, which changes a dozen
// times: each change is one copy that all of them are sent, as much as each link may have on the way. The server holds
// each copy once, some 10 MB of them, and so does the send budget of 32 MB, which no link is closed for; counted whole
// for each link that holds it, the budget saw over 300 MB and closed links for memory that the server did not hold.
TEST(Flood, LinksThatShareCopiesAreWithinTheSendBudgetAsTheServerHoldsThem)
{
    constexpr int kLinks = 48;
    constexpr int kChanges = 12;
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", "32", "--device-sign-ins-per-address", "1000"});
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const auto setLarge = [&](int change) {
        Variant large;
        for (int i = 0; i < 3; ++i)
            large.mutable_map()["t" + std::to_string(i)] =
                std::to_string(change) + std::string(protocol::kMaxTextBytes - 32, 'x');
        return boss.await(boss.at("/server/common/large").SetValue(large));
    };
    ASSERT_EQ(setLarge(0), 0);

    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link) {
        links.push_back(
            std::make_unique<HostileLink>(deployment.url(), std::string(64, static_cast<char>('4' + link % 3))));
        links.back()->send({2, protocol::Listen{{.path = "/server/common/large", .orderedBy = {}}}});
    }
    for (int change = 1; change <= kChanges; ++change) {
        ASSERT_EQ(setLarge(change), 0);
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    EXPECT_THAT(deployment.server().log(), testing::Not(HasSubstr("of the network that holds the most")))
        << bystanders.summary();
    bystanders.expectUnhurt(250ms, 2s, 160);
}

// Eight links of one account that read nothing, each asking for the account's record of 3 MB again and again, are all
// given the one copy that the server holds of it, each as much as its link may have on the way. The copy counts once
// for the account, so the owner's own device still reads at once beside them; counted for each link that holds it,
// the account's share was taken and the device waited until those links were closed for taking in nothing.
TEST(Flood, LinksOfOneAccountHoldingOneCopyLeaveItsOtherDevicesRoom)
{
    constexpr int kLinks = 8;
    constexpr uint64_t kReadsPerLink = 14;
    Deployment deployment(Topology::SocketOnSqlite, {"--device-sign-ins-per-address", "1000"});
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(boss.await(boss.at(attackerHome() + "/texts/t" + std::to_string(i))
                                     .SetValue(std::string(protocol::kMaxTextBytes - 16, 'x'))),
                      0);
        }
    }
    TestClient device(deployment.transport());
    device.signIn(kAttackerSecret);
    ASSERT_EQ(device.set(attackerHome() + "/nick", R"("Mina")"), 0);

    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link)
        links.push_back(std::make_unique<HostileLink>(deployment.url()));
    for (const std::unique_ptr<HostileLink>& link : links)
        for (uint64_t id = 2; id < 2 + kReadsPerLink; ++id)
            link->send({id, protocol::Read{.path = attackerHome(), .orderedBy = "o" + std::to_string(id)}});
    std::this_thread::sleep_for(1s);

    double slowestMs = 0;
    for (int read = 0; read < 5; ++read) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.get(attackerHome() + "/nick"), R"("Mina")");
        slowestMs = std::max(
            slowestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(200ms);
    }
    std::printf("the owner's device read within %.0f ms; %s\n", slowestMs, bystanders.summary().c_str());
    EXPECT_LE(slowestMs, 1000) << "the account's links hold one copy, which counts once for it";
    bystanders.expectUnhurt(250ms, 2s, 160);
}

// One account's listeners, as many as it may have, in shapes that differ in limit, order and path, on its own large
// record or on a shared best list, and its own tiny writes below them. Each changed path is read once for all its
// listeners, whatever their orders and limits, and in the turn of its owner rather than in the writer's.
TEST(Flood, ListenersOfManyLimitsOrdersAndPathsCostOneReadOfEachPath)
{
    constexpr int kValues = 60'000 / kValueShare;
    constexpr int kBestEntries = 1'200;
    constexpr auto kAttack = 5s;
    const int listeners = static_cast<int>(protocol::kMaxListenersPerAccount);
    const std::string pile = attackerHome() + "/pile";
    struct Shape {
        const char* name;
        std::function<protocol::Read(int)> listener;
        std::function<std::pair<std::string, std::string>(int)> write;
    };
    const auto nearlyAll = [&](int i) { return static_cast<uint32_t>(kValues - i); };
    const std::vector<Shape> shapes = {
        {"limits",
         [&](int i) {
             return protocol::Read{pile, "", nearlyAll(i)};
         },
         [&](int i) {
             return std::pair{pile, R"({"v0": )" + std::to_string(i) + "}"};
         }},
        {"orders",
         [&](int i) {
             return protocol::Read{pile, "o" + std::to_string(i), nearlyAll(i)};
         },
         [&](int i) {
             return std::pair{pile, R"({"v1": )" + std::to_string(i) + "}"};
         }},
        // Listeners on as many paths as there may be, all of which the write reaches.
        {"paths",
         [&](int i) {
             return protocol::Read{i == 0 ? attackerHome() : i == 1 ? pile : pile + "/v" + std::to_string(i), "", 0};
         },
         [&](int i) {
             std::string values;
             for (int v = 2; v < listeners; ++v)
                 values += (values.empty() ? "{\"v" : ", \"v") + std::to_string(v) + "\": " + std::to_string(i);
             return std::pair{pile, values + "}"};
         }},
        {"best list",
         [&](int i) {
             return protocol::Read{"/ranking/ri1/best", "score", static_cast<uint32_t>(1000 - i)};
         },
         [&](int i) {
             return std::pair{"/ranking/ri1/best/" + protocol::deviceUserId(kAttackerSecret),
                              R"({"score": )" + std::to_string(i) + R"(, "nick": "Pad", "data": "1"})"};
         }},
    };

    Deployment deployment(Topology::SocketOnSqlite);
    TestClient attacker(deployment.transport());
    attacker.signIn(kAttackerSecret);
    for (int part = 0; part * 20'000 < kValues; ++part) {
        Variant values;
        for (int i = part * 20'000; i < std::min(kValues, (part + 1) * 20'000); ++i)
            values.mutable_map()["v" + std::to_string(i)] = int64_t{i};
        ASSERT_EQ(attacker.await(attacker.at(pile).UpdateChildren(values)), 0);
    }
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        Variant best;
        for (int i = 0; i < kBestEntries; ++i)
            best.mutable_map()["u" + std::to_string(i)] =
                Variant::Map{{"score", int64_t{i}}, {"nick", "Nick"}, {"data", std::string(200, 'd')}};
        ASSERT_EQ(boss.await(boss.at("/ranking/ri1/best").SetValue(best)), 0);
    }
    TestClient poster(deployment.transport());
    poster.signIn();

    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        auto listening = std::make_unique<HostileLink>(deployment.url());
        for (int i = 0; i < listeners; ++i)
            listening->send({100 + static_cast<uint64_t>(i), protocol::Listen{shape.listener(i)}});
        listening->keepReading();
        for (const auto deadline = std::chrono::steady_clock::now() + 60s;
             listening->messages() < static_cast<size_t>(listeners) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        // One more on another link of the same account is one more than the account may have.
        HostileLink another(deployment.url());
        another.send({2, protocol::Listen{shape.listener(0)}});
        EXPECT_EQ(another.awaitAnswer(2), firebase::database::kErrorTooLarge);

        Bystanders bystanders(deployment);
        const auto until = std::chrono::steady_clock::now() + kAttack;
        std::jthread writing([&] {
            for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
                const auto [base, values] = shape.write(i);
                EXPECT_EQ(attacker.update(base, values), 0);
            }
        });
        const std::vector<double> posts = postBestEntries(poster, until);
        writing.join();
        bystanders.expectUnhurt(250ms, 2s, 512);
        // The rounds of telling them take the account's own turns, and may end after its writes.
        for (const auto deadline = std::chrono::steady_clock::now() + 20s;
             listening->messages() <= static_cast<size_t>(listeners) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        const size_t heard = listening->messages();
        ASSERT_FALSE(posts.empty());
        std::printf("%s: %zu values heard; honest best-list posts: median %.1f ms, max %.1f ms\n", shape.name, heard,
                    posts[posts.size() / 2], posts.back());
        EXPECT_LE(posts[posts.size() / 2], 250);
        EXPECT_LE(posts.back(), 2000);
        EXPECT_GT(heard, static_cast<size_t>(listeners)) << "the listeners hear the writes";
        // Their link closes, and its listeners count for the account no more once the server has seen it go.
        listening.reset();
        std::this_thread::sleep_for(2s);
    }
    EXPECT_THAT(deployment.server().log(), HasSubstr("an account may have 64 on all its links"));
}

namespace {

// Fills /ranking/ri1/best with entries of three values each, `values` in all.
void fillRanking(Deployment& deployment, int values)
{
    constexpr int kEntriesPerWrite = 6'000;
    TestClient boss(deployment.transport());
    boss.signIn(Deployment::kOperatorSecret);
    const int entries = values / 3;
    for (int first = 0; first < entries; first += kEntriesPerWrite) {
        Variant best;
        for (int i = first; i < std::min(entries, first + kEntriesPerWrite); ++i)
            best.mutable_map()["u" + std::to_string(i)] =
                Variant::Map{{"score", int64_t{i}}, {"nick", "Nick"}, {"data", "1"}};
        ASSERT_EQ(boss.await(boss.at("/ranking/ri1/best").UpdateChildren(best)), 0);
    }
}

class ListenerFlood : public testing::TestWithParam<Topology> {};

} // namespace

// Many listeners of one large value: of one account on its own record, on links that read and on links that never do,
// or opened and closed over and over; and of four accounts on a large shared best list. A tiny write below the value
// every 50 ms has it told again each time. The value is read once for all its listeners and encoded once, and the
// links hold that one copy of it; what waits for a link, an account or a network beyond its share is left out until
// there is room.
TEST_P(ListenerFlood, ListenersOfALargeValueHoldOneCopyOfIt)
{
    constexpr int kRecordValues = 70'000 / kValueShare;
    constexpr int kRankingValues = 235'000 / kValueShare;
    constexpr int kLinksPerAccount = 8;
    constexpr auto kAttack = 6s;
    const int listenersPerLink = static_cast<int>(protocol::kMaxListenersPerAccount) / kLinksPerAccount;
    struct Shape {
        const char* name;
        std::string path;
        std::vector<std::string> secrets;
        bool isReading;
        // Each link is opened, listens, and goes, again and again.
        bool isChurning;
        std::string written;
        // What the server may hold while it lasts; with a copy of the value for each listener, or without the shares
        // of links and accounts, it holds some 170 to 260 MB in the shapes of the record.
        double mostMb;
    };
    const std::string ownEntry = "/ranking/ri1/best/" + protocol::deviceUserId(kAttackerSecret) + "/score";
    const std::vector<Shape> shapes = {
        {"own record", attackerHome(), {kAttackerSecret}, true, false, attackerHome() + "/p0/v0", 150},
        {"own record, never read", attackerHome(), {kAttackerSecret}, false, false, attackerHome() + "/p0/v0", 150},
        {"own record, opened and closed",
         attackerHome(),
         {kAttackerSecret},
         true,
         true,
         attackerHome() + "/p0/v0",
         150},
        {"best list, four accounts",
         "/ranking",
         {kAttackerSecret, std::string(64, '4'), std::string(64, '5'), std::string(64, '6')},
         true,
         false,
         ownEntry,
         256},
    };

    // All of it comes from one address.
    Deployment deployment(GetParam(), {"--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "1000",
                                       "--links-per-address", "200"});
    fillRecord(deployment, kRecordValues);
    fillRanking(deployment, kRankingValues);
    // The writes are an operator's: the record is past its owner's quota.
    TestClient writer(deployment.transport());
    writer.signIn(Deployment::kOperatorSecret);
    // Besides its many small values, the record holds a few large texts, some 3 MB in all.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(writer.await(writer.at(attackerHome() + "/texts/t" + std::to_string(i))
                                   .SetValue(std::string(protocol::kMaxTextBytes - 16, 'x'))),
                  0);
    }

    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::unique_ptr<HostileLink>> links;
        const auto openLinks = [&] {
            links.clear();
            for (const std::string& secret : shape.secrets) {
                for (int link = 0; link < kLinksPerAccount; ++link) {
                    links.push_back(std::make_unique<HostileLink>(deployment.url(), secret));
                    for (int listener = 0; listener < listenersPerLink; ++listener)
                        links.back()->send(
                            {2 + static_cast<uint64_t>(listener), protocol::Listen{{shape.path, {}, 0}}});
                    if (shape.isReading)
                        links.back()->keepReading();
                }
            }
        };
        openLinks();

        Bystanders bystanders(deployment);
        std::optional<Bystanders> across;
        if (GetParam() == Topology::TwoServersOnPostgres)
            across.emplace(deployment, 1);
        const auto until = std::chrono::steady_clock::now() + kAttack;
        std::jthread writing([&] {
            for (int i = 1; std::chrono::steady_clock::now() < until; ++i) {
                const auto due = std::chrono::steady_clock::now() + 50ms;
                EXPECT_EQ(writer.set(shape.written, std::to_string(i)), 0);
                std::this_thread::sleep_until(due);
            }
        });
        double slowestSignInMs = 0;
        while (std::chrono::steady_clock::now() + 1s < until) {
            const auto start = std::chrono::steady_clock::now();
            TestClient newcomer(deployment.transport());
            newcomer.signIn();
            slowestSignInMs =
                std::max(slowestSignInMs,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (shape.isChurning)
                openLinks();
            std::this_thread::sleep_for(500ms);
        }
        writing.join();
        const size_t descriptors = filesOpenBy(deployment.server().pid());
        // Under AddressSanitizer the server also keeps the blocks that it freed in quarantine, 256 MB of them by
        // default, and the copies of the large record that it reads and frees fill it: there these shapes held the
        // server at 720 to 775 MB, and at 193 to 206 MB with the quarantine off. The judge scales what it is given.
        constexpr double kQuarantineMb = kIsAddressSanitized ? 2 * 256 : 0;
        const double mostMb = shape.mostMb + kQuarantineMb / kSanitizedMemoryFactor;
        bystanders.expectUnhurt(250ms, 2s, mostMb);
        if (across)
            across->expectUnhurt(250ms, 2s, mostMb);
        EXPECT_LE(slowestSignInMs, 2000);
        EXPECT_LE(descriptors, 64 + links.size());

        // The values that were left out come once their links have room, in their turns.
        const auto countHeard = [&] {
            size_t heard = 0;
            for (const auto& link : links)
                heard += link->messages();
            return heard;
        };
        for (const auto deadline = std::chrono::steady_clock::now() + 20s;
             shape.isReading && countHeard() <= links.size() * listenersPerLink &&
             std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        const size_t heard = countHeard();
        std::printf("%s: %zu values heard, slowest sign-in %.0f ms, %zu descriptors\n", shape.name, heard,
                    slowestSignInMs, descriptors);
        if (shape.isReading)
            EXPECT_GT(heard, links.size() * listenersPerLink) << "the listeners hear the writes, in their turn";
        // What the listeners held is given back with their links: the account may listen as much again.
        links.clear();
        std::this_thread::sleep_for(1s);
    }
    HostileLink again(deployment.url());
    again.send({2, protocol::Listen{{attackerHome() + "/p0", {}, 0}}});
    EXPECT_EQ(again.awaitAnswer(2), 0);
}

INSTANTIATE_TEST_SUITE_P(, ListenerFlood, testing::Values(Topology::SocketOnSqlite, Topology::TwoServersOnPostgres),
                         [](const auto& info) { return nameOf(info.param); });
