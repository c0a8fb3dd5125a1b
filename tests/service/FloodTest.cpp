#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <sys/socket.h>

#include <atomic>

using namespace std::chrono_literals;
using firebase::Variant;
using testing::HasSubstr;

namespace {

namespace beast = boost::beast;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VEXLO_UNDER_SANITIZER
#endif
#endif

// A sanitized server takes several times as long for each value, so it is given fewer; and each byte that it holds
// takes more of its memory.
#ifdef VEXLO_UNDER_SANITIZER
constexpr int kValueShare = 8;
constexpr double kMemoryScale = 2;
#else
constexpr int kValueShare = 1;
constexpr double kMemoryScale = 1;
#endif

const std::string kAttackerSecret(64, '7');

// One link of a hostile client, spoken past the client's own bounds: it sends what it likes, and reads what comes
// only if told to.
class HostileLink {
public:
    explicit HostileLink(const std::string& url, const std::string& secret = kAttackerSecret) : _socket(_context)
    {
        const cloud::ServerAddress address = cloud::ServerAddress::parse(url);
        boost::asio::connect(_socket.next_layer(),
                             boost::asio::ip::tcp::resolver(_context).resolve(address.host, address.port));
        _socket.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& request) {
            request.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
        }));
        _socket.handshake(address.authority(), "/");
        _socket.binary(true);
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

    size_t messages() const { return _messages; }
    bool isClosed() const { return _isClosed; }

private:
    boost::asio::io_context _context;
    beast::websocket::stream<boost::asio::ip::tcp::socket> _socket;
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

} // namespace

// A thousand reads of a huge record, twelve links at once: each is made and answered in its turn, and the store takes
// others' writes in between, rather than holding every answer until one commit.
TEST(Flood, ReadsOfAHugeRecordKeepNobodyElseWaiting)
{
    constexpr int kLinks = 12;
    constexpr uint64_t kReadsPerLink = 83;
    Deployment deployment(Topology::SocketOnSqlite);
    fillRecord(deployment, 240'000 / kValueShare);

    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link) {
        links.push_back(std::make_unique<HostileLink>(deployment.url()));
        for (uint64_t id = 2; id < 2 + kReadsPerLink; ++id)
            links.back()->send({id, protocol::Read{.path = attackerHome(), .orderedBy = {}}});
        links.back()->keepReading();
    }
    std::this_thread::sleep_for(8s);
    bystanders.expectUnhurt(1s, 2s, 512 * kMemoryScale);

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
    bystanders.expectUnhurt(1s, 2s, 512 * kMemoryScale);
    EXPECT_THAT(deployment.server().log(), HasSubstr("was refused a listener: it has 64"));
}

// Thirty links that ask for much and read nothing: each is given its budget and then waits, and past the budget of
// all links the slowest are closed, so that they pin no more memory than that. The server holds some 65 MB then; with
// either limit gone it holds over 250 MB, which the bound must tell apart.
TEST(Flood, LinksThatNeverReadHoldNoMoreThanTheSendBudget)
{
    constexpr int kLinks = 30;
    constexpr uint64_t kReadsPerLink = 90;
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", "32"});
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        Variant large;
        for (int i = 0; i < 3; ++i)
            large.mutable_map()["t" + std::to_string(i)] = std::string(protocol::kMaxTextBytes - 16, 'x');
        ASSERT_EQ(boss.await(boss.at("/server/common/large").SetValue(large)), 0);
    }

    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<HostileLink>> links;
    for (int link = 0; link < kLinks; ++link) {
        links.push_back(std::make_unique<HostileLink>(deployment.url()));
        for (uint64_t id = 2; id < 2 + kReadsPerLink; ++id)
            links.back()->send({id, protocol::Read{.path = "/server/common/large", .orderedBy = {}}});
    }
    std::this_thread::sleep_for(6s);
    bystanders.expectUnhurt(1s, 2s, 160 * kMemoryScale);
    EXPECT_THAT(deployment.server().log(), HasSubstr("send budget of 32 MB")) << bystanders.summary();
}
