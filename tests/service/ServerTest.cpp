/*
 * Checks how the server keeps, orders, refuses, logs and releases things, mostly by running it as
 * a process of its own. A Deployment starts the server and hands out its address or a transport; a
 * TestClient acts through it as a well-behaved client, while RawLink and WireLink write messages
 * to the wire directly. Verdicts come from values read back, from the server's log and from its
 * exit status. Two tests need no running server: one asks the environment for networks, the last
 * drives both ends of a channel on a single thread.
 */
#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/Service.h"
#include "service/support/Attacker.h"
#include "service/support/Deployment.h"
#include "service/support/TestClient.h"
#include "service/support/WireLink.h"
#include "support/processes/LocalCertificate.h"

#include <gmock/gmock.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <random>
#include <regex>

using namespace std::chrono_literals;
using firebase::kFutureStatusComplete;
using firebase::Variant;
using testing::HasSubstr;

namespace {

// Speaks to the server past the client, so that it can misbehave.
class RawLink {
public:
    // Blocks until the link has opened or the wait runs out, so that a message sent right after
    // construction does not race the opening.
    explicit RawLink(Deployment& deployment) : _transport(deployment.transport()), _link(_transport->connect(_state))
    {
        waitFor(_state->isOpen);
    }

    void send(std::string bytes) { _link->send(std::move(bytes)); }
    bool awaitClosed() { return waitFor(_state->isClosed); }

private:
    // The observer's flags are atomic because the waiting thread polls them while the link reports
    // its events.
    struct State final : protocol::LinkObserver {
        void onOpened() override { isOpen = true; }
        void onMessage(std::string) override {}
        void onClosed(const std::string&) override { isClosed = true; }

        std::atomic<bool> isOpen = false;
        std::atomic<bool> isClosed = false;
    };

    static bool waitFor(const std::atomic<bool>& flag)
    {
        // At most 15,000 sleeps of at least 1 ms, so a wait gives up after some 15 seconds. The
        // flag is read once more for the result, which is false when time ran out.
        for (int tries = 0; tries < 15'000 && !flag; ++tries)
            std::this_thread::sleep_for(1ms);
        return flag;
    }

    // Declared first because members are initialised in this order: the constructor's connect
    // needs the state to exist already. Destruction runs the other way, so the link goes before
    // its transport.
    std::shared_ptr<State> _state = std::make_shared<State>();
    std::shared_ptr<protocol::Transport> _transport;
    std::unique_ptr<protocol::Link> _link;
};

// Addresses are counted by their networks; an IPv4 address that comes to a listener on IPv6 is counted by its own.
TEST(Server, CountsAnAddressByItsNetwork)
{
    const service::Environment environment;
    const std::pair<const char*, const char*> cases[] = {
        {"203.0.113.7", "203.0.113.0/24"},
        {"::ffff:203.0.113.7", "203.0.113.0/24"},
        {"::ffff:198.51.100.9", "198.51.100.0/24"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, network] : cases)
        EXPECT_EQ(environment.networkOf(address), network) << address;
}

// Each step writes one number to fifty keys in a single update and counts a ranking up once. After
// each kill the stored keys must agree with each other and be no older than the last acknowledged
// step; at the end the ranking must equal the number of steps sent, which a lost or repeated count
// would upset.
TEST(Server, KilledAtRandomItLosesNoAcknowledgedWriteAndRepeatsNone)
{
    constexpr int kKills = 15;
    constexpr int kKeys = 50;
    Deployment deployment(Topology::SocketOnSqlite);
    TestClient me(deployment.transport());
    me.signIn();

    int sent = 0;
    int acknowledged = 0;
    firebase::Future<void> write;
    firebase::Future<firebase::database::DataSnapshot> count;
    // Keeps one step in flight. The first call finds sent at 0, skips the wait and sends step 1;
    // once both futures complete, the next call sets acknowledged to 1 and sends step 2. After a
    // step goes out, sent is thus one more than acknowledged.
    const auto keepWriting = [&] {
        if (sent > 0 && (write.status() != kFutureStatusComplete || count.status() != kFutureStatusComplete))
            return;
        ASSERT_EQ(write.error() + count.error(), 0);
        acknowledged = sent++;
        Variant values;
        for (int key = 0; key < kKeys; ++key)
            values.mutable_map()["k" + std::to_string(key)] = sent;
        write = me.at(me.home()).UpdateChildren(values);
        count = me.countUp("/ranking/ri1/bucket/bi1");
    };

    std::mt19937 random(1);
    for (int kill = 0; kill < kKills; ++kill) {
        // Two more steps must be acknowledged before each kill, which proves that the client
        // resumed after the restart and that the first kill finds the keys already stored.
        const int goal = acknowledged + 2;
        me.runUntil([&] { return keepWriting(), acknowledged >= goal; });
        // Waits 0 to 1,499 microseconds so that the kill lands at varying points of the step in
        // flight. The fixed seed gives the same series of delays in each run.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
        deployment.server().stop(SIGKILL);

        // Reads the database file directly while no server runs. The temporary service is gone at
        // the end of this statement, before the server is started again on the same file.
        const Variant stored = service::Service({deployment.databaseFile()}).read(me.home());
        ASSERT_EQ(stored.map().size(), size_t{kKeys});
        for (const auto& [key, value] : stored.map()) {
            // A stored value may be one above acknowledged: the step in flight can have been
            // committed before its answer got out. With acknowledged at 7, both 7 and 8 pass, and
            // 6 would be a lost write.
            ASSERT_GE(value.int64_value(), acknowledged);
            ASSERT_EQ(value.int64_value(), stored.child("k0").int64_value()) << "half an update";
        }
        deployment.restartServer();
    }
    // The last count may still be in flight when the loop ends, so it is awaited before the
    // ranking is compared with sent.
    ASSERT_EQ(me.await(count), 0);
    EXPECT_EQ(me.get("/ranking/ri1/bucket/bi1"), std::to_string(sent));
}

// A count asked for during the outage must stay pending rather than fail, then complete without
// error and be applied once, leaving 1.
TEST(Server, WritesWaitOutAnOutageOfPostgres)
{
    Deployment deployment(Topology::TwoServersOnPostgres);
    TestClient me(deployment.transport());
    me.signIn();

    deployment.stopPostgres();
    const auto count = me.countUp(me.home() + "/n");
    // Waiting for the client to lose its connection makes sure that the outage has been felt
    // before Postgres returns; otherwise the count might be checked too early to show anything.
    me.runUntil([&] { return !me.app.connection().isConnected(); });
    EXPECT_NE(count.status(), kFutureStatusComplete);
    deployment.startPostgres();
    EXPECT_EQ(me.await(count), 0);
    EXPECT_EQ(me.get(me.home() + "/n"), "1");
}

TEST(Server, MisbehaviourClosesOnlyItsOwnLinkAndSigtermStopsCleanly)
{
    Deployment deployment(Topology::SocketOnSqlite);
    TestClient me(deployment.transport());
    me.signIn();

    const std::string badSignIn = protocol::encode({1, protocol::SignInWithDevice{"guess"}});
    // Each message comes with the number of times it is sent. The first four close a link at once:
    // nothing at all, bytes that do not decode, a valid message with bytes left over, and one byte
    // more than a request may have. The last is well formed but carries a wrong secret, and is
    // repeated 40 times.
    const std::pair<std::string, int> abuses[] = {
        {"", 1},
        {"\xff\xff\xff", 1},
        {badSignIn + "more", 1},
        {std::string(protocol::kMaxRequestBytes + 1, 'x'), 1},
        {badSignIn, 40},
    };
    for (const auto& [message, times] : abuses) {
        // A fresh link for each case, so that its closing can be put down to that message alone.
        RawLink link(deployment);
        for (int i = 0; i < times; ++i)
            link.send(message);
        EXPECT_TRUE(link.awaitClosed()) << message.size() << " bytes";
    }
    // The client that signed in before the abuses still writes, and its own link has recorded no
    // error.
    EXPECT_EQ(me.set(me.home() + "/gold", "1"), 0);
    EXPECT_EQ(me.app.connection().lastLinkError(), "");

    // Stopping comes last, since the final check relies on nobody listening any more: a new
    // sign-in then has to throw.
    EXPECT_EQ(deployment.server().stop(SIGTERM), 0);
    EXPECT_THAT(deployment.server().log(), HasSubstr("signed in as " + me.uid()));
    EXPECT_THAT(deployment.server().log(), HasSubstr("malformed message"));
    EXPECT_THROW(TestClient(deployment.transport()).signIn(), std::runtime_error);
}

// Otherwise a client that asks for much and reads nothing would fill the server's memory: whether its reads are
// answered at once, or read in parts, which wait for their link to take in without a place among those reads.
TEST(Server, CutsOffALinkThatDoesNotReadWhatItAskedFor)
{
    namespace beast = boost::beast;
    struct Shape {
        const char* name;
        int texts;
        size_t textBytes;
    };
    // The first shape is four texts of 200,000 bytes, 800,000 in all, in few values. The second
    // has 1,000 values more than one part may hold, so it is the count of values and not their
    // size that splits it.
    const Shape shapes[] = {
        {"a value read at once", 4, 200'000},
        {"a value read in parts", static_cast<int>(protocol::kMaxValuesPerPart) + 1'000, 100},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A new server for each shape, so that the line awaited in the log cannot be one left by
        // the shape before.
        Deployment deployment(Topology::SocketOnSqlite);
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        Variant large;
        for (int i = 0; i < shape.texts; ++i)
            large.mutable_map()["t" + std::to_string(i)] = std::string(shape.textBytes, 'x');
        ASSERT_EQ(boss.await(boss.at("/server/common/large").SetValue(large)), 0);

        const cloud::ServerAddress address = cloud::ServerAddress::parse(deployment.url());
        boost::asio::io_context context;
        // A bare link reads just when told to. After the answer to the sign-in nothing more is
        // read from it, so the answers to the reads pile up on the server's side.
        WireLink socket(context);
        openWireLink(socket, address);
        socket.write(boost::asio::buffer(protocol::encode({1, protocol::SignInWithDevice{std::string(64, '1')}})));
        beast::flat_buffer answer;
        socket.read(answer);

        constexpr uint64_t kReads = 90;
        // The server may cut the link while requests are still being written. Taking the error as
        // a value ends the loop there instead of throwing out of the test. For the first shape, 90
        // reads ask for 72,000,000 bytes of text.
        boost::system::error_code error;
        for (uint64_t id = 2; id < 2 + kReads && !error; ++id)
            socket.write(boost::asio::buffer(
                             protocol::encode({id, protocol::Read{.path = "/server/common/large", .orderedBy = {}}})),
                         error);
        EXPECT_NO_THROW(deployment.server().awaitLine("does not take in what it is sent"));
        // Another client is still served after the cut. The 2 stands for the quotes around the
        // text in JSON: 200,000 bytes come back as 200,002.
        EXPECT_EQ(boss.get("/server/common/large/t0").size(), shape.textBytes + 2);
    }
}

// A link's requests are handled in the order in which they came, the large ones that are decoded apart from the small
// ones among them: of two writes to one place, sent one after the other before the first answer comes, the second
// stays.
TEST(Server, HandlesALinksRequestsInTheirOrderWhateverTheirSizes)
{
    Deployment deployment(Topology::SocketOnSqlite);
    boost::asio::io_context context;
    WireLink socket(context);
    openWireLink(socket, cloud::ServerAddress::parse(deployment.url()));
    // An answer that never comes fails the test rather than holding it.
    const timeval patience{.tv_sec = 20, .tv_usec = 0};
    // The option is set on the socket beneath the WebSocket layer, where the blocking reads wait.
    setsockopt(socket.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const std::string secret(protocol::kSecretLength, '2');
    socket.write(boost::asio::buffer(protocol::encode({1, protocol::SignInWithDevice{secret}})));
    boost::beast::flat_buffer buffer;
    socket.read(buffer);
    // The user's path is derived from the secret, so the answer to the sign-in need not be decoded
    // to know where to write.
    const std::string home = "/users/" + protocol::deviceUserId(secret);

    // Messages of many values take longest to decode; a text only just past the bound, and one below it.
    const auto manyValues = [](int count) {
        Variant values;
        for (int i = 0; i < count; ++i)
            values.mutable_map()["v" + std::to_string(i)] = i;
        return values;
    };
    // The text alone is as long as the bound, and the rest of its message takes it past. Half the
    // bound leaves room for that rest and stays below.
    const std::string pastBound(protocol::kMaxMessageBytesDecodedInTurn, 'c');
    const std::string belowBound(protocol::kMaxMessageBytesDecodedInTurn / 2, 'e');
    // Both halves of a pair go to one key, and the second must be what remains. A large first
    // value followed by a small one is the telling case: if the small one overtook it, the large
    // one would be stored last.
    const std::pair<Variant, Variant> pairs[] = {
        {manyValues(10'000), "small"}, {manyValues(2'000), belowBound}, {pastBound, "small"},
        {belowBound, "small"},         {manyValues(10'000), pastBound}, {"small", manyValues(2'000)},
    };
    constexpr int kRounds = 3;
    uint64_t id = 1;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t pair = 0; pair < std::size(pairs); ++pair) {
            const std::string key = "note" + std::to_string(round) + "_" + std::to_string(pair);
            // Walks pointers so that values of up to 10,000 entries are not copied merely to be
            // visited.
            for (const Variant* value : {&pairs[pair].first, &pairs[pair].second}) {
                // Number 1 went to the sign-in, so the writes take 2 and up. Three rounds of six
                // pairs make 36 writes, numbered 2 to 37. The number also serves in the stamp,
                // which makes each stamp distinct.
                ++id;
                const protocol::Update write{
                    .stamp = {"order", static_cast<int64_t>(id)}, .base = home, .values = Variant::Map{{key, *value}}};
                socket.write(boost::asio::buffer(protocol::encode({id, write})));
            }
        }
    }
    std::map<uint64_t, protocol::Answer> answers;
    // One answer is due for each write, id - 1 = 36 in all. Replies of other kinds are passed
    // over, and keying by id lets a failure name its write.
    while (answers.size() < id - 1) {
        buffer.clear();
        socket.read(buffer);
        const protocol::Reply reply =
            protocol::decodeReply({static_cast<const char*>(buffer.data().data()), buffer.size()});
        if (const auto* answer = std::get_if<protocol::Answer>(&reply.body))
            answers[answer->id] = *answer;
    }
    // Refused writes must show up here; otherwise a second write that failed would look like one
    // that was overtaken.
    for (const auto& [written, answer] : answers)
        EXPECT_EQ(answer.error, 0) << "write " << written << ": " << answer.message;

    TestClient me(deployment.transport());
    // The same secret gives the same user, and so access to the home that the bare link wrote to.
    me.signIn(secret);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t pair = 0; pair < std::size(pairs); ++pair) {
            const std::string key = "note" + std::to_string(round) + "_" + std::to_string(pair);
            EXPECT_EQ(me.get(home + "/" + key), protocol::toJson(pairs[pair].second)) << key;
        }
    }
}

TEST(Server, TheClientAcceptsOnlyATrustedCertificateForItsHost)
{
    // The certificate's paths are among the arguments of the server under test, so they must exist
    // before it starts. A separate embedded deployment lends its folder for them.
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());

    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
    const std::string port = cloud::ServerAddress::parse(deployment.url()).port;
    // Takes an address that ends in a colon and adds the server's port. Yields the home as JSON,
    // or the error's text when signing in or reading throws, so that success and failure are
    // compared alike.
    const auto attempt = [&](const std::string& url, const std::string& trusted) -> std::string {
        TestClient me(std::make_shared<cloud::SocketTransport>(cloud::ServerAddress::parse(url + port), trusted));
        try {
            me.signIn();
            return me.get(me.home());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    };
    // An empty home reads as null, which shows that both the sign-in and a read went through. The
    // other attempts change one thing or more: no trusted certificate given, a host that the
    // certificate does not name, or no TLS towards a port that expects it.
    EXPECT_EQ(attempt("wss://localhost:", certificate), "null");
    EXPECT_THAT(attempt("wss://localhost:", ""), HasSubstr("certificate verify failed"));
    EXPECT_THAT(attempt("wss://127.0.0.1:", certificate), HasSubstr("certificate verify failed"));
    EXPECT_THAT(attempt("ws://localhost:", ""), HasSubstr("out of reach"));
}

TEST(Server, RefusesToStartWithAClearMessage)
{
    Deployment running(Topology::SocketOnSqlite);
    const std::string file = running.folder() + "/other.sqlite";
    // Arguments, then words that the log must hold. The second case asks for the address that the
    // running server already listens on. In the bounds, 300,000,000 times 8 is 2,400,000,000, more
    // than a signed 32-bit number holds. In the quotas, 2^60 times 8 times 8 is 2^66, and 10^12
    // times 8 times 2,000,000 is 1.6 times 10^19, above 2^63.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--database", file, "--listen", "7460"}, "HOST:PORT"},
        {{"--database", file, "--listen", cloud::ServerAddress::parse(running.url()).authority()}, "cannot listen"},
        {{"--database", running.folder() + "/no/such/folder"}, "unable to open"},
        {{"--database", "postgresql://me:hunter2@[broken"}, "URL is malformed"},
        // A network's share of a bound of an address would not fit in the number that counts it.
        {{"--database", file, "--links-per-address", "1000000000"},
         "--links-per-address 1000000000 times --addresses-per-network 8 is more than the server counts"},
        {{"--database", file, "--addresses-per-network", "100000000"}, "times --addresses-per-network 100000000"},
        {{"--database", file, "--random-searches-per-address", "300000000"},
         "--random-searches-per-address 300000000 times --addresses-per-network 8 is more than the server counts"},
        // A network's share of a quota in bytes would not fit in the number that counts it.
        {{"--database", file, "--record-quota", "1152921504606846976"},
         "--record-quota 1152921504606846976 times the 8 quotas of an address times --addresses-per-network 8 is more "
         "bytes than the server counts"},
        {{"--database", file, "--outside-quota", "1000000000000", "--addresses-per-network", "2000000"},
         "--outside-quota 1000000000000 times the 8 quotas of an address times --addresses-per-network 2000000"},
    };
    // Taken by copy because the program's path is put in front of the arguments. The log is also
    // searched for the password in the malformed database address, which must not be repeated
    // there.
    for (auto [command, words] : cases) {
        command.insert(command.begin(), VEXLO_SERVER_PROGRAM);
        ChildProcess server(command, running.folder() + "/refused.log");
        EXPECT_EQ(server.wait(), 1);
        EXPECT_THAT(server.log(), testing::AllOf(HasSubstr(words), testing::Not(HasSubstr("hunter2"))));
    }
}

// What links may cost of their own caps them as the other bounds of links do: the server says that this bound sets the
// cap, and past it the network that holds the most gives a link up. A value that is no number of megabytes is refused
// before the server starts, naming the setting.
TEST(Server, TakesNoMoreLinksThanTheirOwnMemoryAllows)
{
    Deployment deployment(Topology::SocketOnSqlite, {"--link-own-memory", "1"});
    // One megabyte is 1,048,576 bytes; the division rounds down, so a link that would fit just in
    // part is not allowed.
    constexpr size_t kAllowed = (1 << 20) / protocol::kLinkOwnBytes;
    EXPECT_THAT(deployment.server().log(),
                HasSubstr("takes " + std::to_string(kAllowed) +
                          " links at most, within the 1 MB that links may cost of their own (--link-own-memory)"));
    constexpr int kNetworks = 10;
    constexpr int kLinksPerNetwork = 8;
    std::vector<std::unique_ptr<Attacker>> networks;
    for (int network = 0; network < kNetworks; ++network)
        networks.push_back(
            std::make_unique<Attacker>(deployment.url(), "127.0." + std::to_string(40 + network) + ".1"));
    // Opened in turns, one link for each network, so that the networks grow evenly. Together they
    // try 80 links.
    for (int link = 0; link < kLinksPerNetwork; ++link) {
        for (const auto& network : networks)
            network->open();
    }
    const auto openInAll = [&] {
        size_t open = 0;
        for (const auto& network : networks)
            open += network->openCount();
        return open;
    };
    // Links that are told to go take a moment to be seen as closed, so the count gets up to 500
    // waits of 10 ms, about 5 seconds, to come down.
    for (int tries = 0; tries < 500 && openInAll() > kAllowed; ++tries)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(openInAll(), kAllowed);
    // With even growth the links given up are spread too, so a network may end one below the
    // rounded share. Were 64 links allowed, the share of ten networks would be 6 and the least
    // accepted 5.
    for (const auto& network : networks)
        EXPECT_GE(network->openCount(), kAllowed / kNetworks - 1) << "one network gave up more than its turn";
    EXPECT_THAT(deployment.server().log(), HasSubstr("this one's network holds the most"));

    const std::string file = deployment.folder() + "/other.sqlite";
    for (const char* value : {"0", "-1", "lots", "1048577"}) {
        ChildProcess server({VEXLO_SERVER_PROGRAM, "--database", file, "--link-own-memory", value},
                            deployment.folder() + "/refused.log");
        EXPECT_NE(server.wait(), 0) << value;
        EXPECT_THAT(server.log(), HasSubstr("--link-own-memory")) << value;
    }
}

// Where the process may open few files, the links that the server holds and those still closing after they were told
// to go leave it the rest of them for the store, the log and accepting.
TEST(Server, LeavesItselfFilesUnderALowFileLimit)
{
    // Soft and hard limits are set alike through prlimit, which then runs the server's command
    // that follows the two dashes.
    constexpr size_t kFiles = 256;
    Deployment deployment(Topology::SocketOnSqlite, {},
                          {"prlimit", "--nofile=" + std::to_string(kFiles) + ':' + std::to_string(kFiles), "--"});
    // Kept in a variable because the matches point into this text and are read after the search.
    const std::string log = deployment.server().log();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(log, found,
                                  std::regex("takes (\\d+) links at most, within the files that the process may open, "
                                             "and (\\d+) more while those told to go are closing")))
        << log;
    const size_t links = std::stoul(found[1]) + std::stoul(found[2]);
    std::printf("at %zu files: %s links at most and %s closing\n", kFiles, found[1].str().c_str(),
                found[2].str().c_str());
    // The links held and those still closing are bounded together: no more than 128 of the 256
    // files.
    EXPECT_LE(links, kFiles / 2);
    EXPECT_GT(std::stoul(found[2]), 0u);
}

} // namespace

// What a link counts for its network follows what it holds, through its queue growing and going out, a message coming
// in and the buffer kept between messages, and comes back to nothing once it ends, as the total of all links does.
TEST(Server, ALinksCountForItsNetworkFollowsWhatItHoldsAndEndsAtNothing)
{
    namespace asio = boost::asio;
    using Channel = protocol::WebSocketChannel<false>;
    asio::io_context context;
    // Port 0 lets the system choose a free one, which the far end then learns from the acceptor.
    asio::ip::tcp::acceptor acceptor(context, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket near(context);
    asio::ip::tcp::socket far(context);
    acceptor.async_accept(near, [](boost::system::error_code) {});
    far.connect(acceptor.local_endpoint());
    context.run_for(1s);
    ASSERT_TRUE(near.is_open());
    // The context stopped when it ran out of work after accepting; without a restart the later
    // runs would return at once. The guard on the next line then keeps it from stopping whenever
    // it falls idle between steps.
    context.restart();
    auto work = asio::make_work_guard(context);

    const auto total = std::make_shared<std::atomic<size_t>>(0);
    const auto group = std::make_shared<std::atomic<size_t>>(0);
    auto server = std::make_shared<Channel>(std::move(near));
    auto client = std::make_shared<Channel>(std::move(far));
    // The counters are shared before anything is sent, so that they cover the link from its start.
    // The test keeps its own references and can read them after the channel is gone.
    server->shareQueuedBytes(total, {}, {}, group);
    server->configure(protocol::kMaxRequestBytes);
    client->configure(protocol::kMaxRequestBytes);
    std::atomic<int> shaken = 0;
    // Each side of the handshake waits for the other, so both run as coroutines on the one
    // context. A blocking call on this thread would wait for a peer that cannot proceed.
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            co_await server->stream().async_accept(asio::use_awaitable);
            ++shaken;
        },
        asio::detached);
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            co_await client->stream().async_handshake("127.0.0.1", "/", asio::use_awaitable);
            ++shaken;
        },
        asio::detached);
    for (int turn = 0; turn < 100 && shaken < 2; ++turn)
        context.run_for(20ms);
    ASSERT_EQ(shaken, 2);
    // What the link says it holds: bytes queued to go out and bytes kept for incoming messages.
    // This thread runs the context itself, so nothing changes between two runs and exact equality
    // can be asked for.
    const auto holds = [&] { return server->queuedBytes() + server->partialBytes(); };

    // A far end that reads nothing: the queue holds what the socket does not take.
    for (int message = 0; message < 80; ++message)
        server->send(std::string(256 * 1024, 'x'));
    // 80 messages of 256 KiB make 20,971,520 bytes, and the client is not yet receiving.
    context.run_for(200ms);
    EXPECT_GT(server->queuedBytes(), 1'000'000u);
    EXPECT_EQ(*group, holds());
    EXPECT_EQ(*total, holds());

    // Messages coming in, one stopped partway, while the far end begins to read.
    std::atomic<int> received = 0;
    asio::co_spawn(context, server->receiveAll([&](std::string_view) { ++received; }), asio::detached);
    asio::co_spawn(context, client->receiveAll([](std::string_view) {}), asio::detached);
    for (int message = 0; message < 3; ++message)
        client->send(std::string(300 * 1024, 'y'));
    // Short runs of 10 ms stop the transfer at many points, and the counts must agree at each of
    // them, not just when all is done.
    for (int turn = 0; turn < 200 && (received < 3 || server->queuedBytes() > 0); ++turn) {
        context.run_for(10ms);
        EXPECT_EQ(*group, holds());
    }
    EXPECT_EQ(received, 3);
    EXPECT_EQ(server->queuedBytes(), 0u);
    // With the queue empty, what remains counted is the buffer kept between messages, which has a
    // bound of its own.
    EXPECT_EQ(*group, server->partialBytes());
    EXPECT_LE(*group, 2 * protocol::kMaxKeptBufferBytes);

    // Ending with a queue that was not sent.
    client->abort("done");
    for (int message = 0; message < 4; ++message)
        server->send(std::string(64 * 1024, 'z'));
    server->abort("done");
    context.run_for(200ms);
    // Drops the test's references to both channels and then the guard, so that the last run can
    // finish the remaining handlers and return early. The zeros are checked after that, since
    // bytes may be given back as late as then.
    server.reset();
    client.reset();
    work.reset();
    context.run_for(1s);
    EXPECT_EQ(*group, 0u);
    EXPECT_EQ(*total, 0u);
}
