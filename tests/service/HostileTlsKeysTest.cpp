// Links of 40 networks over TLS 1.3 ask for new keys again and again, as fast as the server reads them, with a ping
// after every 30 requests so that OpenSSL does not end the link itself for asking without sending anything. Each
// request is a record of a few bytes that costs a network thread a derivation of keys, two where it asks for the
// server's too, outside the turns of messages. An honest player saves over TLS beside them and newcomers sign in.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "service/support/Bystander.h"
#include "service/support/ProcessorTime.h"
#include "service/support/TlsBytes.h"
#include "support/processes/LocalCertificate.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr int kNetworks = 40;
constexpr int kLinksPerNetwork = 4;
constexpr auto kShapeTime = 6s;
// Each link opens again where the server closed it, so many times at most.
constexpr int kOpensPerLink = 40;
constexpr auto kReopenPause = 100ms;
constexpr int kRequestsBetweenPings = 30;
// A ping of no payload, masked with a key of zeros, as every frame from a client must be.
const std::string kPing("\x89\x80\0\0\0\0", 6);

// A link over TLS 1.3 with its WebSocket handshake done, from `from`, on a blocking socket.
class KeyLink {
public:
    KeyLink(SSL_CTX* context, const std::string& from, int port)
    {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        const timeval timeout{3, 0};
        setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        const int one = 1;
        setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (bind(_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            connect(_socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0)
            return;
        _ssl = SSL_new(context);
        SSL_set_fd(_ssl, _socket);
        SSL_set_tlsext_host_name(_ssl, "localhost");
        if (SSL_connect(_ssl) != 1)
            return;
        std::string response;
        _isOpen = writeWhole(_ssl, "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                   "Sec-WebSocket-Protocol: vexlo.1\r\n\r\n");
        while (_isOpen && response.find("\r\n\r\n") == std::string::npos)
            _isOpen = readUntil(_ssl, response, response.size() + 1);
        _isOpen = _isOpen && response.starts_with("HTTP/1.1 101");
    }
    KeyLink(const KeyLink&) = delete;
    KeyLink& operator=(const KeyLink&) = delete;
    ~KeyLink()
    {
        if (_ssl)
            SSL_free(_ssl);
        if (_socket >= 0)
            close(_socket);
    }

    bool isOpen() const { return _isOpen; }

    // Sends `requests` requests for new keys, and a ping after them; false once the link has failed.
    bool askForKeys(int requests, bool asksForServers)
    {
        for (int i = 0; i < requests; ++i) {
            if (SSL_key_update(_ssl, asksForServers ? SSL_KEY_UPDATE_REQUESTED : SSL_KEY_UPDATE_NOT_REQUESTED) != 1 ||
                SSL_do_handshake(_ssl) != 1)
                return false;
        }
        return writeWhole(_ssl, kPing);
    }

    // Lets go of what the server sent, unread: the server's own new keys, which this end never reads with.
    void dropWhatCame()
    {
        char scratch[64 * 1024];
        while (recv(_socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
        }
    }

    // Whether a ping is answered with a pong, as the first frame that comes.
    bool isAnswered()
    {
        if (!writeWhole(_ssl, kPing))
            return false;
        std::string pong;
        return readUntil(_ssl, pong, 2) && static_cast<unsigned char>(pong[0]) == 0x8a;
    }

private:
    int _socket = -1;
    SSL* _ssl = nullptr;
    bool _isOpen = false;
};

struct Asked {
    std::atomic<size_t> requests = 0;
    std::atomic<size_t> opened = 0;
};

// Every link asks as fast as it may until `time` has passed, opening again where the server closed it.
void askFromManyNetworks(SSL_CTX* context, int port, bool asksForServers, steady_clock::duration time, Asked& asked)
{
    const auto until = steady_clock::now() + time;
    std::vector<std::thread> links;
    for (int network = 0; network < kNetworks; ++network) {
        for (int i = 0; i < kLinksPerNetwork; ++i) {
            links.emplace_back([&, network, i] {
                // Below the honest players of this process, so that what they see is what the server does.
                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
                const std::string from = "127.150." + std::to_string(network) + '.' + std::to_string(1 + i);
                for (int opens = 0; opens < kOpensPerLink && steady_clock::now() < until; ++opens) {
                    KeyLink link(context, from, port);
                    if (!link.isOpen()) {
                        std::this_thread::sleep_for(50ms);
                        continue;
                    }
                    ++asked.opened;
                    while (steady_clock::now() < until && link.askForKeys(kRequestsBetweenPings, asksForServers)) {
                        asked.requests += kRequestsBetweenPings;
                        link.dropWhatCame();
                    }
                    // As a client that comes back, rather than one that spends its own processor on handshakes.
                    std::this_thread::sleep_for(kReopenPause);
                }
            });
        }
    }
    for (std::thread& link : links)
        link.join();
}

// Waits a little for the server's log to say `text`.
bool logSays(Deployment& deployment, const std::string& text)
{
    for (const auto deadline = steady_clock::now() + 3s; steady_clock::now() < deadline;) {
        if (deployment.server().log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

} // namespace

TEST(HostileTlsKeys, LinksThatAskForNewKeysAgainAndAgainAreClosed)
{
    struct Shape {
        const char* name;
        bool asksForServers;
    };
    const Shape shapes[] = {{"the server's keys asked for too", true}, {"only the client's own keys", false}};
    if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::signal(SIGPIPE, SIG_IGN);
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder());
    Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
    deployment.trust(certificate);
    const int port = std::stoi(cloud::ServerAddress::parse(deployment.url()).port);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);

    // A link that asks as often as it may is left alone.
    {
        KeyLink link(context, "127.150.99.1", port);
        ASSERT_TRUE(link.isOpen());
        ASSERT_TRUE(link.askForKeys(kMaxTlsKeyUpdatesPerMinute, false));
        EXPECT_TRUE(link.isAnswered());
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Asked asked;
        clockid_t serverClock{};
        clock_getcpuclockid(deployment.server().pid(), &serverClock);
        const nanoseconds serverBefore = processorTimeOf(serverClock);
        const nanoseconds ownBefore = processProcessorTime();
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        askFromManyNetworks(context, port, shape.asksForServers, kShapeTime, asked);
        const milliseconds signIn = signingIn.stop();
        const size_t files = filesOpenBy(deployment.server().pid());
        const double serverSeconds = duration<double>(processorTimeOf(serverClock) - serverBefore).count();
        const double ownSeconds = duration<double>(processProcessorTime() - ownBefore).count();
        std::printf("%s: %zu requests for new keys sent on %zu links; %s; slowest sign-in %lld ms; the server's files "
                    "after %zu; processor time of the server %.1f s, of the attack and the players %.1f s\n",
                    shape.name, asked.requests.load(), asked.opened.load(), bystanders.summary().c_str(),
                    static_cast<long long>(signIn.count()), files, serverSeconds, ownSeconds);
        bystanders.expectUnhurt(250ms, 2s, HonestBounds{}.serverPeakMb);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        // The server closed the links past the bound, which opened again, and worked for their handshakes, not for
        // what they asked: read to the end, the requests of each link took it 47 to 150 ms.
        EXPECT_GT(asked.opened.load(), size_t{2} * kNetworks * kLinksPerNetwork);
        EXPECT_LE(serverSeconds, static_cast<double>(asked.opened.load()) * 0.01 * kSanitizedTimeFactor);
        EXPECT_TRUE(logSays(deployment, "kMaxTlsKeyUpdatesPerMinute"));
    }
    SSL_CTX_free(context);
}
