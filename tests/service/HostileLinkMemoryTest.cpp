// Links of many networks hold what they can of the server's memory, while an honest player saves beside them: each
// begins a message and goes quiet before its end, or asks for large values and reads nothing. What the server holds
// for them all stays within its send budget, as its buffers hold it, and the server as a whole within its bound.
#include "platform/cloud/ServerAddress.h"
#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "platform/protocol/Wire.h"
#include "service/net/Server.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"
#include "service/support/TlsBytes.h"
#include "service/support/WireLink.h"
#include "support/processes/LocalCertificate.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// A sanitized server takes longer for each link, and several times the memory for each: it is asked for a share of
// the links, and given the same share of the send budget, so that its links are shed as the plain server's are.
constexpr int kLinkShare = kIsSanitized ? 4 : 1;
// The bound of the whole server, and the send budget within it.
constexpr double kServerMb = 512;
constexpr size_t kBudgetMb = (kMaxLinkMemoryOfAllLinks >> 20) / kLinkShare;
constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInMax = 2s;
constexpr int kNetworks = 40;
constexpr int kAddressesPerNetwork = 8;

struct Shape {
    const char* name;
    int links;
    // Of a message that is never finished; none for links that ask for large values and read nothing.
    size_t partialBytes;
    // Or each link writes as many values as a write may have into its account's record, so many times at once, under
    // a send budget of so many MiB (a sanitized server a share of it): each write is made in slices, and the store
    // copies it to make them.
    int writesPerLink = 0;
    size_t budgetMb = 0;
};

// The bytes of a write of as many values as a write may have, texts that fill a request of the largest size, into
// `base`: the head of the message and then its values, which are the same in every write and encoded once.
std::string largeWrite(uint64_t id, const std::string& base)
{
    static const std::string values = [] {
        firebase::Variant values;
        for (size_t value = 0; value < kMaxValuesPerWrite; ++value)
            values.mutable_map()["v" + std::to_string(value)] =
                std::string(kMaxRequestBytes / kMaxValuesPerWrite - 24, 'w');
        WireWriter writer;
        writer(values);
        return writer.take();
    }();
    WireWriter head;
    head(id, Request::Body(Update{}).index(), WriteStamp{"c", static_cast<int64_t>(id)}, base);
    return head.take() + values;
}

class HostileLinkMemory : public testing::TestWithParam<Shape> {};

// Each shape asks the server to hold more than twice its budget, or, of small messages, holds all the links that it
// takes by default: their buffers count, and so does what they cost each.
TEST_P(HostileLinkMemory, ManyLinksHoldNoMoreThanTheServerMay)
{
    constexpr uint64_t kReadsPerLink = 16;
    const Shape& shape = GetParam();
    const int links = shape.links / kLinkShare;
    service::Server::raiseFileLimit();
    const size_t budgetMb = shape.budgetMb == 0 ? kBudgetMb : shape.budgetMb / kLinkShare;
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", std::to_string(budgetMb)});
    if (shape.partialBytes == 0 && shape.writesPerLink == 0) {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        const std::string text = '"' + std::string(kMaxTextBytes - 16, 'x') + '"';
        ASSERT_EQ(boss.set("/server/common/large", "{\"a\":" + text + ",\"b\":" + text + ",\"c\":" + text + '}'), 0);
    }
    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    const double idleMb = static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    // A message that says it is as long as a message may be, so that the server's buffer grows as for one.
    const std::string head = frameHead(kMaxRequestBytes);
    const std::string payload(shape.partialBytes, 'x');
    asio::io_context context;
    std::vector<std::unique_ptr<WireLink>> opened;
    size_t asked = 0;
    // The links that write, each with its account's record, write once all are open, so that they come at once.
    std::vector<std::pair<WireLink*, std::string>> writers;
    const auto start = steady_clock::now();
    for (int i = 0; i < links; ++i) {
        auto& link = *opened.emplace_back(std::make_unique<WireLink>(context));
        const int network = i % kNetworks;
        const int address = i / kNetworks % kAddressesPerNetwork + 1;
        try {
            openWireLink(link, server, "127.70." + std::to_string(network) + '.' + std::to_string(address));
        } catch (const boost::system::system_error&) {
            continue;
        }
        boost::system::error_code error;
        if (shape.partialBytes > 0) {
            asio::write(link.next_layer(), asio::buffer(head), error);
            asio::write(link.next_layer(), asio::buffer(payload), error);
            asked += error ? 0 : shape.partialBytes;
            continue;
        }
        const std::string secret = randomDigits(kSecretLength);
        link.write(asio::buffer(encode({1, SignInWithDevice{secret}})), error);
        beast::flat_buffer answer;
        link.read(answer, error);
        if (!error && shape.writesPerLink > 0)
            writers.emplace_back(&link, "/users/" + deviceUserId(secret) + "/p");
        for (uint64_t id = 2; id < 2 + kReadsPerLink && !error && shape.writesPerLink == 0; ++id) {
            link.write(asio::buffer(encode({id, Read{.path = "/server/common/large", .orderedBy = {}}})), error);
            asked += error ? 0 : 3 * kMaxTextBytes;
        }
    }
    for (int write = 0; write < shape.writesPerLink; ++write)
        for (const auto& [link, record] : writers) {
            const auto id = static_cast<uint64_t>(2 + write);
            const std::string bytes = largeWrite(id, record + std::to_string(id));
            boost::system::error_code error;
            link->write(asio::buffer(bytes), error);
            asked += error ? 0 : bytes.size();
        }
    const double openSeconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(2s);
    const milliseconds signIn = newcomers.stop();
    std::printf("%s: %d links opened in %.1f s, %zu MB asked of the server to hold; server at %.0f MB before, %.0f MB "
                "after, at most %.0f MB; newcomers signed in within %lld ms\n",
                shape.name, links, openSeconds, asked >> 20, idleMb, bystanders.memory().lastMb(),
                bystanders.memory().peakMb(), static_cast<long long>(signIn.count()));
    if (shape.partialBytes * static_cast<size_t>(links) > 2 * (kBudgetMb << 20))
        EXPECT_GT(asked, 2 * (kBudgetMb << 20));
    EXPECT_LE(signIn, kSignInMax * kSanitizedTimeFactor);
    // Where only the links' memory is taken, the server holds no more than its whole beside what it held before, its
    // store's pages, which the writes fill, and the free memory that the allocator may keep before it gives it back. A
    // server under AddressSanitizer keeps what it frees for a while, more than the whole of these writes, and is held
    // only to its bound.
    constexpr double kStorePagesMb = 33;
    const double wholeMb = static_cast<double>(budgetMb + budgetMb / kLinkMemoryOverrunPart);
    const double freeKeptMb = static_cast<double>(kMaxFreeMemoryKept >> 20);
    if (shape.writesPerLink > 0 && !kIsAddressSanitized)
        EXPECT_LE(bystanders.memory().peakMb(),
                  (idleMb + wholeMb + kStorePagesMb + freeKeptMb) * kSanitizedMemoryFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

INSTANTIATE_TEST_SUITE_P(, HostileLinkMemory,
                         testing::Values(Shape{"idle links, each with 2 KB of a message", 10'000, 2 * 1024},
                                         Shape{"links with 60 KB of a message", 10'000, 60 * 1024},
                                         Shape{"links with 600 KB of a message", 1'000, 600 * 1024},
                                         Shape{"links that ask for much and read nothing", 400, 0},
                                         Shape{"links of 40 networks that each write 20,000 values twice at once", 320,
                                               0, 2}),
                         [](const auto& info) {
                             const Shape& shape = info.param;
                             if (shape.writesPerLink > 0)
                                 return std::string("SlicedWrites");
                             return shape.partialBytes == 0 ? std::string("ReadNothing")
                                                            : std::to_string(shape.partialBytes >> 10) + "KbPartial";
                         });

struct FairShape {
    const char* name;
    // Of each attacker's link, a message that is never finished.
    size_t partialBytes;
    // How much more the honest network holds than each attacker's when the server is full.
    double honestOverAttacker;
};

class HostileLinkMemoryShares : public testing::TestWithParam<FairShape> {};

// One /24 of many quiet players holds a little more of the links' memory than each of 40 networks whose links hold
// parts of messages, which come in turn until the whole is taken. The networks are made level again, each giving up
// about what it holds past the others: the players' network loses little more than the eighth that each network gives
// up, not all of its links, while the attackers' networks give way as well.
TEST_P(HostileLinkMemoryShares, TheNetworkHoldingTheMostGivesUpNoMoreThanItsExcess)
{
    const FairShape& shape = GetParam();
    constexpr int kHonestLinks = 300 / kLinkShare;
    constexpr int kHonestAccounts = 20;
    constexpr int kHonestAddresses = 6;
    // A quiet link counts what it costs of its own and the buffer that it keeps between messages, as large as the
    // first read of a message asks for: a frame's worth of TCP.
    constexpr size_t kQuietBufferBytes = 1536;
    constexpr size_t kHonestLinkBytes = kLinkOwnBytes + kQuietBufferBytes;
    constexpr double kHonestBytes = double{kHonestLinks} * kHonestLinkBytes;
    // The whole is taken once the attackers' networks each hold about the honest one's share of it.
    const size_t budgetMb = static_cast<size_t>(
        std::ceil((kHonestBytes + kNetworks * kHonestBytes / shape.honestOverAttacker) / (1 << 20)));
    service::Server::raiseFileLimit();
    // The players of the honest network sign in faster than a minute allows by default.
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--send-budget", std::to_string(budgetMb), "--device-sign-ins-per-address", "100"});
    const pid_t pid = deployment.server().pid();
    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    asio::io_context context;

    std::vector<std::string> secrets;
    for (int account = 0; account < kHonestAccounts; ++account)
        secrets.push_back(randomDigits(kSecretLength));
    std::vector<std::unique_ptr<WireLink>> honest;
    for (int i = 0; i < kHonestLinks; ++i) {
        auto& link = *honest.emplace_back(std::make_unique<WireLink>(context));
        openWireLink(link, server, "127.76.0." + std::to_string(i % kHonestAddresses + 1));
        link.write(asio::buffer(encode({1, SignInWithDevice{secrets[static_cast<size_t>(i % kHonestAccounts)]}})));
        beast::flat_buffer answer;
        link.read(answer);
        const Reply reply = decodeReply(beast::buffers_to_string(answer.data()));
        ASSERT_TRUE(std::holds_alternative<Answer>(reply.body) && std::get<Answer>(reply.body).error == 0)
            << "honest link " << i << " could not sign in: "
            << (std::holds_alternative<Answer>(reply.body) ? std::get<Answer>(reply.body).message : "");
    }

    // The attackers' networks each open a link in turn, until the server has let links go and a round more.
    const std::string head = frameHead(kMaxRequestBytes);
    const std::string payload(shape.partialBytes, 'x');
    std::vector<std::vector<std::unique_ptr<WireLink>>> attackers(kNetworks);
    const auto anyClosed = [&] {
        for (auto& link : honest)
            if (isClosedByServer(*link))
                return true;
        for (auto& network : attackers)
            for (auto& link : network)
                if (isClosedByServer(*link))
                    return true;
        return false;
    };
    const size_t mostRounds = 2 * static_cast<size_t>(budgetMb << 20) / kNetworks / shape.partialBytes;
    size_t rounds = 0;
    size_t peakFiles = 0;
    bool isShed = false;
    const auto start = steady_clock::now();
    for (; rounds < mostRounds && !isShed; ++rounds) {
        for (int network = 0; network < kNetworks; ++network) {
            auto& link = *attackers[static_cast<size_t>(network)].emplace_back(std::make_unique<WireLink>(context));
            const auto count = attackers[static_cast<size_t>(network)].size();
            try {
                openWireLink(link, server,
                             "127.77." + std::to_string(network) + '.' +
                                 std::to_string(count % kAddressesPerNetwork + 1));
            } catch (const boost::system::system_error&) {
                continue;
            }
            boost::system::error_code error;
            asio::write(link.next_layer(), asio::buffer(head), error);
            asio::write(link.next_layer(), asio::buffer(payload), error);
        }
        std::this_thread::sleep_for(20ms);
        isShed = anyClosed();
        peakFiles = std::max(peakFiles, filesOpenBy(pid));
    }
    const double attackSeconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(1s);
    peakFiles = std::max(peakFiles, filesOpenBy(pid));
    const milliseconds signIn = newcomers.stop();

    const auto honestLost = std::ranges::count_if(honest, [](auto& link) { return isClosedByServer(*link); });
    size_t attackersLost = 0;
    int networksShed = 0;
    for (auto& network : attackers) {
        const auto lost = std::ranges::count_if(network, [](auto& link) { return isClosedByServer(*link); });
        attackersLost += static_cast<size_t>(lost);
        networksShed += lost > 0;
    }
    std::printf("%s: a whole of %zu MB taken after %zu rounds in %.1f s, %zu attackers' links; the honest network lost "
                "%td of its %d links, the attackers %zu links of %d of their %d networks; the server's files at most "
                "%zu; newcomers signed in within %lld ms\n",
                shape.name, budgetMb, rounds, attackSeconds, rounds * kNetworks, honestLost, kHonestLinks,
                attackersLost, networksShed, kNetworks, peakFiles, static_cast<long long>(signIn.count()));
    ASSERT_TRUE(isShed) << "the attackers never took the whole";
    EXPECT_LE(honestLost, kHonestLinks / 4);
    EXPECT_GE(networksShed, kNetworks * 3 / 4);
    EXPECT_GT(attackersLost, static_cast<size_t>(honestLost));
    EXPECT_LE(peakFiles, static_cast<size_t>(kHonestLinks) + rounds * kNetworks + kReservedFileDescriptors);
    EXPECT_LE(signIn, kSignInMax * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

INSTANTIATE_TEST_SUITE_P(, HostileLinkMemoryShares,
                         testing::Values(FairShape{"attackers' links with 60 KB of a message", 60 * 1024, 1.06},
                                         FairShape{"attackers' links with 30 KB of a message", 30 * 1024, 1.06},
                                         FairShape{"an eighth more in the honest network", 60 * 1024, 1.12}),
                         [](const auto& info) {
                             const FairShape& shape = info.param;
                             return std::to_string(shape.partialBytes >> 10) + "KbPartial" +
                                    std::to_string(static_cast<int>(std::lround(shape.honestOverAttacker * 100))) +
                                    "PercentHonest";
                         });

// A link over TLS as an attacker holds it, on a socket of its own with OpenSSL straight on it and its buffers given
// back while idle: the test holds thousands of them for little, so that what is measured is the server's. Each is
// taken as far as its stage, and then left alone.
class HeldLink {
public:
    // Signed in, and then partway into a record, which holds the server's buffer for it.
    enum class Stage { Tls, WebSocket, SignedIn, PartwayIntoARecord };

    HeldLink() = default;
    HeldLink(const HeldLink&) = delete;
    HeldLink& operator=(const HeldLink&) = delete;
    ~HeldLink()
    {
        if (_ssl)
            SSL_free(_ssl);
        if (_socket >= 0)
            close(_socket);
    }

    // Whether it got as far as its stage: a TLS handshake, a WebSocket one after, and a device sign-in with `secret`
    // after that, which the server answered without an error.
    bool open(uint16_t port, const std::string& from, Stage stage, const std::string& secret)
    {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        if (_socket < 0)
            return false;
        const timeval timeout{5, 0};
        setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(_socket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
            return false;
        _ssl = SSL_new(clientContext());
        SSL_set_fd(_ssl, _socket);
        if (SSL_connect(_ssl) != 1)
            return false;
        if (stage == Stage::Tls)
            return true;
        const std::string upgrade =
            "GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
            "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: " +
            std::string(kSubprotocol) + "\r\n\r\n";
        if (!write(upgrade))
            return false;
        std::string response;
        while (response.find("\r\n\r\n") == std::string::npos) {
            if (!read(response, response.size() + 1))
                return false;
        }
        if (!response.starts_with("HTTP/1.1 101"))
            return false;
        if (stage == Stage::WebSocket)
            return true;
        const std::string signIn = encode({1, SignInWithDevice{secret}});
        if (!write(frameHead(signIn.size()) + signIn))
            return false;
        // A short answer of the server: its frame's head of two bytes, and what it says.
        std::string frame;
        if (!read(frame, 2) || (frame[1] & 0x7f) >= 126 || !read(frame, 2 + (frame[1] & 0x7f)))
            return false;
        const Reply reply = decodeReply(std::string_view(frame).substr(2));
        const auto* answer = std::get_if<Answer>(&reply.body);
        if (!answer || answer->error != 0)
            return false;
        if (stage == Stage::SignedIn)
            return true;
        // The head of a record of 16 KiB, and a little of it.
        const std::string partway = std::string("\x17\x03\x03\x40\x00", 5) + std::string(200, '\x5a');
        return ::send(_socket, partway.data(), partway.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(partway.size());
    }

    // Once signed in: sends the head of a frame of 1,000 bytes, each of its bytes in a record of its own, and each
    // record a byte at a time over `perRecord`. Answers the seconds from its first byte until the server closed the
    // link, or none if it had not within `most`.
    std::optional<double> trickleRecords(duration<double> perRecord, duration<double> most)
    {
        // The records are made here and sent as this chooses.
        BIO* made = BIO_new(BIO_s_mem());
        SSL_set0_wbio(_ssl, made);
        const std::string head = frameHead(1000);
        const auto start = steady_clock::now();
        for (const char byte : head) {
            if (SSL_write(_ssl, &byte, 1) != 1)
                return std::nullopt;
            std::string record(BIO_ctrl_pending(made), '\0');
            BIO_read(made, record.data(), static_cast<int>(record.size()));
            for (const char raw : record) {
                const auto sent = steady_clock::now();
                while (steady_clock::now() < sent + perRecord / record.size()) {
                    pollfd watched{_socket, POLLRDHUP, 0};
                    if (poll(&watched, 1, 10) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
                        return duration<double>(steady_clock::now() - start).count();
                    if (steady_clock::now() > start + most)
                        return std::nullopt;
                }
                if (::send(_socket, &raw, 1, MSG_NOSIGNAL) != 1)
                    return duration<double>(steady_clock::now() - start).count();
            }
        }
        return std::nullopt;
    }

private:
    static SSL_CTX* clientContext()
    {
        static SSL_CTX* const context = [] {
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_mode(made, SSL_MODE_RELEASE_BUFFERS);
            SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
            return made;
        }();
        return context;
    }

    bool write(const std::string& bytes) { return writeWhole(_ssl, bytes); }

    // Reads until `bytes` holds `size`.
    bool read(std::string& bytes, size_t size) { return readUntil(_ssl, bytes, size); }

    int _socket = -1;
    SSL* _ssl = nullptr;
};

// A player over TLS who saves beside the attack, as the honest players of the other tests do, and newcomers who sign
// in over TLS once a second, each timed.
class HonestOverTls {
public:
    HonestOverTls(const std::string& url, const std::string& certificate)
        : _server(cloud::ServerAddress::parse(url)), _certificate(certificate)
    {
        _player = std::thread([this] { play(); });
        _newcomers = std::thread([this] { signInNewcomers(); });
        for (const auto deadline = steady_clock::now() + 60s; !_isReady && steady_clock::now() < deadline;)
            std::this_thread::sleep_for(1ms);
    }
    ~HonestOverTls() { stop(); }

    void stop()
    {
        _isStopping = true;
        if (_player.joinable())
            _player.join();
        if (_newcomers.joinable())
            _newcomers.join();
    }

    // After `stop`.
    void expectUnhurt() const
    {
        std::vector<double> sorted = _savesMs;
        std::ranges::sort(sorted);
        const double p99 = sorted.empty() ? 0 : sorted[std::max<size_t>(1, (99 * sorted.size() + 99) / 100) - 1];
        const double max = sorted.empty() ? 0 : sorted.back();
        std::printf("%zu honest saves over TLS, %zu failed (%s), p99 %.0f ms, max %.0f ms; newcomers signed in within "
                    "%.0f ms\n",
                    sorted.size(), _failures.load(), _firstFailure.c_str(), p99, max, _slowestSignInMs.load());
        EXPECT_EQ(_failures, 0u) << _firstFailure;
        EXPECT_GT(sorted.size(), 0u);
        EXPECT_LE(p99, static_cast<double>(milliseconds(kHonestP99).count() * kSanitizedTimeFactor));
        EXPECT_LE(max, static_cast<double>(milliseconds(kHonestMax).count() * kSanitizedTimeFactor));
        EXPECT_LE(_slowestSignInMs.load(),
                  static_cast<double>(milliseconds(kSignInMax).count() * kSanitizedTimeFactor));
    }

private:
    std::shared_ptr<cloud::SocketTransport> transport() const
    {
        return std::make_shared<cloud::SocketTransport>(cloud::ServerAddress::parse("wss://localhost:" + _server.port),
                                                        _certificate);
    }

    void fail(const std::string& why)
    {
        if (_failures++ == 0)
            _firstFailure = why;
    }

    void play()
    {
        try {
            TestClient client(transport());
            client.signIn();
            const std::string path = client.home() + "/honest";
            for (int64_t save = 1; !_isStopping; ++save) {
                const auto start = steady_clock::now();
                const auto future = client.at(path).SetValue(firebase::Variant(save));
                client.app.Update();
                while (future.status() != firebase::kFutureStatusComplete &&
                       (!_isStopping || steady_clock::now() < start + kHonestMax * kSanitizedTimeFactor)) {
                    std::this_thread::sleep_for(200us);
                    client.app.connection().settle(5ms);
                }
                const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
                if (future.status() != firebase::kFutureStatusComplete || future.error() != 0) {
                    fail("save " + std::to_string(save) + " after " + std::to_string(ms) + " ms");
                    break;
                }
                if (save > 1)
                    _savesMs.push_back(ms);
                _isReady = true;
                while (!_isStopping && steady_clock::now() < start + 20ms)
                    client.app.connection().settle(5ms);
            }
        } catch (const std::exception& error) {
            fail(error.what());
        }
        _isReady = true;
    }

    // As one device each time, which signs in again rather than make an account.
    void signInNewcomers()
    {
        const std::string secret = randomDigits(kSecretLength);
        while (!_isStopping) {
            const auto start = steady_clock::now();
            try {
                TestClient newcomer(transport());
                newcomer.signIn(secret);
            } catch (const std::exception& error) {
                fail(std::string("a newcomer: ") + error.what());
            }
            _slowestSignInMs =
                std::max(_slowestSignInMs.load(), duration<double, std::milli>(steady_clock::now() - start).count());
            for (int i = 0; i < 10 && !_isStopping; ++i)
                std::this_thread::sleep_for(100ms);
        }
    }

    const cloud::ServerAddress _server;
    const std::string _certificate;
    std::atomic<bool> _isReady = false;
    std::atomic<bool> _isStopping = false;
    std::vector<double> _savesMs;
    std::atomic<size_t> _failures = 0;
    std::string _firstFailure;
    std::atomic<double> _slowestSignInMs = 0;
    std::thread _player;
    std::thread _newcomers;
};

struct HeldShape {
    const char* name;
    HeldLink::Stage stage;
    int links;
    // Whether every link signs in as the same device, and so the same account.
    bool isOneAccount = false;
};

class HostileTlsLinks : public testing::TestWithParam<HeldShape> {};

// Links from 40 networks that each take the server's handshakes as far as a stage and then hold their place, many
// more than the server takes over TLS, while an honest player saves over TLS beside them. What the links cost the
// server of its own, outside the send budget, stays within what all of them may cost, and so do its descriptors.
TEST_P(HostileTlsLinks, CostTheServerNoMoreThanAllLinksMay)
{
    const HeldShape& shape = GetParam();
    const int links = shape.links / kLinkShare;
    // OpenSSL writes on the socket itself, which the server may have closed.
    std::signal(SIGPIPE, SIG_IGN);
    service::Server::raiseFileLimit();
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
    const pid_t pid = deployment.server().pid();
    const uint16_t port = static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(deployment.url()).port));
    HonestOverTls honest(deployment.url(), certificate);
    MemorySampler memory(pid);
    std::this_thread::sleep_for(200ms);
    const double idleMb = static_cast<double>(MemorySampler::residentKb(pid)) / 1024;
    const size_t idleFiles = filesOpenBy(pid);

    // Opened from threads that each take some of the networks, so that all are open long before the server's
    // deadlines for links that say nothing and answer no ping.
    constexpr int kOpeners = 8;
    const std::string oneSecret = randomDigits(kSecretLength);
    std::vector<std::unique_ptr<HeldLink>> held(static_cast<size_t>(links));
    std::atomic<int> reached = 0;
    std::atomic<size_t> peakFiles = 0;
    const auto start = steady_clock::now();
    {
        std::vector<std::jthread> openers;
        for (int opener = 0; opener < kOpeners; ++opener) {
            openers.emplace_back([&, opener] {
                for (int i = 0; i < links; ++i) {
                    const int network = i % kNetworks;
                    if (network % kOpeners != opener)
                        continue;
                    const int address = i / kNetworks % kAddressesPerNetwork + 1;
                    held[static_cast<size_t>(i)] = std::make_unique<HeldLink>();
                    reached += held[static_cast<size_t>(i)]->open(
                        port, "127.71." + std::to_string(network) + '.' + std::to_string(address), shape.stage,
                        shape.isOneAccount ? oneSecret : randomDigits(kSecretLength));
                    if (opener == 0 && i % 256 == 0)
                        peakFiles = std::max(peakFiles.load(), filesOpenBy(pid));
                }
            });
        }
    }
    const double openSeconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(1s);
    peakFiles = std::max(peakFiles.load(), filesOpenBy(pid));
    const double heldMb = static_cast<double>(MemorySampler::residentKb(pid)) / 1024;
    const size_t heldFiles = filesOpenBy(pid) - idleFiles;
    memory.stop();
    std::printf(
        "%s: %d links in %.1f s, %d reached their stage; the server holds %zu of them, at %.0f MB idle, %.0f MB "
        "after (%.1f KiB for each held), at most %.0f MB; its files at most %zu\n",
        shape.name, links, openSeconds, reached.load(), heldFiles, idleMb, heldMb,
        heldFiles == 0 ? 0.0 : (heldMb - idleMb) * 1024 / static_cast<double>(heldFiles), memory.peakMb(),
        peakFiles.load());
    honest.stop();
    honest.expectUnhurt();
    // What the links cost of their own, with a tenth more for the rest that the server holds meanwhile; a sanitized
    // server holds several times as much for each, and under AddressSanitizer the blocks of the handshakes and sign-ins
    // that it has freed wait in quarantine besides: the links stopped partway into a record held the server 422 MB
    // above idle there, and 185 MB with the quarantine off, where the plain build's held 117 MB.
    const double sanitizedFactor = kIsSanitized ? 3 : 1;
    EXPECT_LE(memory.peakMb() - idleMb,
              1.1 * (kMaxOwnBytesOfAllLinks >> 20) * sanitizedFactor + kSanitizerQuarantineMb);
    EXPECT_LE(memory.peakMb(), kServerMb * sanitizedFactor);
    EXPECT_GT(MemorySampler::residentKb(pid), 0u) << "the server is gone";
    // Past all that it takes, those told to give way may still be closing.
    const size_t allowed = kMaxOwnBytesOfAllLinks / kTlsLinkOwnBytes;
    EXPECT_LE(peakFiles, idleFiles + allowed + kReservedFileDescriptors / 2);
    const std::string log = deployment.server().log();
    if (heldFiles >= allowed)
        EXPECT_NE(log.find("this one's network holds the most"), std::string::npos);
    EXPECT_NE(log.find("takes " + std::to_string(allowed) + " links at most, within the " +
                       std::to_string(kMaxOwnBytesOfAllLinks >> 20) + " MB that links may cost"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    , HostileTlsLinks,
    testing::Values(HeldShape{"links that stop after TLS", HeldLink::Stage::Tls, 3'000},
                    HeldShape{"links that shook hands and never sign in", HeldLink::Stage::WebSocket, 3'000},
                    HeldShape{"links signed in, each as a device of its own", HeldLink::Stage::SignedIn, 3'000},
                    HeldShape{"links of one account", HeldLink::Stage::SignedIn, 1'000, true},
                    HeldShape{"links signed in that stop partway into a record", HeldLink::Stage::PartwayIntoARecord,
                              3'000}),
    [](const auto& info) {
        const HeldShape& shape = info.param;
        if (shape.isOneAccount)
            return std::string("SignedInAsOneAccount");
        return std::string(shape.stage == HeldLink::Stage::Tls         ? "StopAfterTls"
                           : shape.stage == HeldLink::Stage::WebSocket ? "NeverSignIn"
                           : shape.stage == HeldLink::Stage::SignedIn  ? "SignedIn"
                                                                       : "PartwayIntoARecord");
    });

// Signed-in links over TLS that send the head of a frame a byte in each record, and each record a byte at a time, as
// slowly as keeps the link from going silent. TLS hands on nothing of a record until it is whole, and yet the link is
// closed within the message deadline of its first byte, while an honest player saves over TLS beside it.
TEST(HostileTlsRecords, TrickledAreClosedWithinTheMessageDeadline)
{
    std::signal(SIGPIPE, SIG_IGN);
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    // A deadline shorter than the server's own, to which the link is held in the same way. A record takes three fifths
    // of it, so that the link is closed while its second record is coming in, and would be three seconds later if the
    // deadline were counted from the first byte that TLS hands on.
    constexpr std::chrono::seconds kDeadline{5};
    constexpr auto kPerRecord = 3s;
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key, "--message-deadline",
                                                     std::to_string(kDeadline.count())});
    const uint16_t port = static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(deployment.url()).port));
    HonestOverTls honest(deployment.url(), certificate);
    constexpr int kLinks = 4;
    std::vector<std::optional<double>> closedAfter(kLinks);
    {
        std::vector<std::jthread> links;
        for (int i = 0; i < kLinks; ++i) {
            links.emplace_back([&, i] {
                HeldLink link;
                if (!link.open(port, "127.72." + std::to_string(i) + ".1", HeldLink::Stage::SignedIn,
                               randomDigits(kSecretLength)))
                    return;
                closedAfter[static_cast<size_t>(i)] = link.trickleRecords(kPerRecord, kDeadline + 20s);
            });
        }
    }
    honest.stop();
    for (int i = 0; i < kLinks; ++i) {
        std::printf("a link that trickled its records, a byte of a frame's head in each, closed after %s\n",
                    closedAfter[static_cast<size_t>(i)]
                        ? (std::to_string(*closedAfter[static_cast<size_t>(i)]) + " s").c_str()
                        : "no close");
        ASSERT_TRUE(closedAfter[static_cast<size_t>(i)].has_value());
        EXPECT_GE(*closedAfter[static_cast<size_t>(i)], static_cast<double>(kDeadline.count()) - 1);
        EXPECT_LE(*closedAfter[static_cast<size_t>(i)], static_cast<double>(kDeadline.count()) + 2);
    }
    EXPECT_THAT(deployment.server().log(), testing::HasSubstr("a message did not arrive whole within"));
    honest.expectUnhurt();
}

} // namespace
