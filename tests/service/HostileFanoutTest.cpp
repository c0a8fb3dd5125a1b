// What the threads that read and send do for many links at once. Links of 40 networks over TLS ask for what costs the
// network threads outside the turns of messages: handshakes again once the first is over, each a signature of the
// server's; frames a byte in each record; new keys before each byte. And one best list, saved to by a writer of each
// of 40 networks as fast as it is answered, is sent to 160 listeners of 40 networks that take in little or nothing.
// An honest player saves beside them, another device of it hears its saves, and newcomers sign in.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "platform/protocol/Wire.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"
#include "service/support/TlsBytes.h"
#include "service/support/WireLink.h"
#include "support/processes/LocalCertificate.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr int kNetworks = 40;
constexpr int kLinksPerNetwork = 4;
constexpr auto kShapeTime = 3s;

// A TLS link of an attacker's, with OpenSSL straight on its socket, which asks the server for what it likes.
class AttackingTlsLink {
public:
    AttackingTlsLink() = default;
    AttackingTlsLink(const AttackingTlsLink&) = delete;
    AttackingTlsLink& operator=(const AttackingTlsLink&) = delete;
    ~AttackingTlsLink() { close(); }

    // Whether it shook hands, in TLS and then WebSocket, and signed in as a new device where it `signsIn`.
    bool open(uint16_t port, const std::string& from, bool signsIn, int version)
    {
        close();
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        if (_socket < 0)
            return false;
        const timeval timeout{2, 0};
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
        SSL_set_min_proto_version(_ssl, version);
        SSL_set_max_proto_version(_ssl, version);
        SSL_set_fd(_ssl, _socket);
        if (SSL_connect(_ssl) != 1)
            return false;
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
        if (!signsIn)
            return true;
        const std::string signIn = encode({1, SignInWithDevice{randomDigits(kSecretLength)}});
        if (!write(frameHead(signIn.size()) + signIn))
            return false;
        std::string frame;
        return read(frame, 2) && (frame[1] & 0x7f) < 126 && read(frame, 2 + (frame[1] & 0x7f));
    }

    // Asks for a new handshake and takes it to its end; whether the server went along.
    bool renegotiate()
    {
        if (!_ssl || SSL_renegotiate(_ssl) != 1)
            return false;
        return SSL_do_handshake(_ssl) == 1;
    }

    // Sends `bytes` a byte in each record of its own, in runs that fill the socket, and before each byte asks for
    // new keys where `updatesKeys`; whether the server took it all in.
    bool sendInTinyRecords(const std::string& bytes, bool updatesKeys)
    {
        if (!_made) {
            _made = BIO_new(BIO_s_mem());
            SSL_set0_wbio(_ssl, _made);
        }
        for (const char byte : bytes) {
            if (updatesKeys && SSL_key_update(_ssl, SSL_KEY_UPDATE_REQUESTED) != 1)
                return false;
            if (SSL_write(_ssl, &byte, 1) != 1)
                return false;
        }
        std::string records(BIO_ctrl_pending(_made), '\0');
        BIO_read(_made, records.data(), static_cast<int>(records.size()));
        for (size_t at = 0; at < records.size();) {
            const ssize_t put = ::send(_socket, records.data() + at, records.size() - at, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            at += static_cast<size_t>(put);
        }
        return true;
    }

    bool isOpen() const { return _ssl != nullptr; }

    // Lets go of what has come to the socket, undecrypted, without waiting.
    void takeIn()
    {
        char scratch[16 * 1024];
        while (::recv(_socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
        }
    }

    void close()
    {
        if (_ssl)
            SSL_free(_ssl);
        _ssl = nullptr;
        _made = nullptr;
        if (_socket >= 0)
            ::close(_socket);
        _socket = -1;
    }

private:
    static SSL_CTX* clientContext()
    {
        static SSL_CTX* const context = [] {
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
            // Each handshake is a whole one, with the server's signature, and not a resumption.
            SSL_CTX_set_session_cache_mode(made, SSL_SESS_CACHE_OFF);
            SSL_CTX_set_options(made, SSL_OP_NO_TICKET);
            return made;
        }();
        return context;
    }

    bool write(const std::string& bytes) { return writeWhole(_ssl, bytes); }

    bool read(std::string& bytes, size_t size) { return readUntil(_ssl, bytes, size); }

    int _socket = -1;
    SSL* _ssl = nullptr;
    BIO* _made = nullptr;
};

// A masked frame from a client, with a key of zeros.
std::string frame(unsigned char first, std::string_view payload)
{
    std::string bytes = frameHead(payload.size());
    bytes[0] = static_cast<char>(first);
    return bytes + std::string(payload);
}

struct Shape {
    const char* name;
    enum class Asks { HandshakeAgain, TinyRecords, NewKeys } asks;
    bool signsIn;
    int version = TLS1_3_VERSION;
    // For tiny records: what goes a byte in each record, over and over.
    std::string unit = {};
    // Whether the link takes in, unread, what the server sends it, so that nothing it answers is held back.
    bool takesIn = false;
};

struct Done {
    size_t opened = 0;
    size_t units = 0;
    size_t closed = 0;
};

// Each of 160 links of 40 networks asks for its shape's work as fast as the server takes it, for `time`, opening its
// link again where the server closed it, a bounded number of times. A few threads take the links in turn, each link
// sending a run of its records as soon as the last has gone, so that the attack costs this machine little more
// than what it makes the server do.
Done attack(uint16_t port, const Shape& shape, steady_clock::duration time)
{
    constexpr int kThreads = 4;
    std::atomic<size_t> opened = 0;
    std::atomic<size_t> units = 0;
    std::atomic<size_t> closed = 0;
    std::string run;
    while (!shape.unit.empty() && run.size() < 4096)
        run += shape.unit;
    const std::string bytes = shape.asks == Shape::Asks::NewKeys ? std::string(64, '\0') : run;
    const auto until = steady_clock::now() + time;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                struct Link {
                    AttackingTlsLink link;
                    std::string from;
                    int openings = 0;
                };
                std::vector<std::unique_ptr<Link>> links;
                for (int network = thread; network < kNetworks; network += kThreads) {
                    for (int i = 0; i < kLinksPerNetwork; ++i) {
                        auto& link = *links.emplace_back(std::make_unique<Link>());
                        link.from = "127." + std::to_string(110 + network) + ".0." + std::to_string(1 + i);
                    }
                }
                while (steady_clock::now() < until) {
                    bool didAny = false;
                    for (auto& held : links) {
                        if (steady_clock::now() >= until)
                            break;
                        if (!held->link.isOpen()) {
                            if (held->openings >= 20)
                                continue;
                            ++held->openings;
                            if (!held->link.open(port, held->from, shape.signsIn, shape.version)) {
                                ++closed;
                                held->link.close();
                                continue;
                            }
                            ++opened;
                        }
                        const bool went = shape.asks == Shape::Asks::HandshakeAgain
                                              ? held->link.renegotiate()
                                              : held->link.sendInTinyRecords(bytes, shape.asks == Shape::Asks::NewKeys);
                        if (went && shape.takesIn)
                            held->link.takeIn();
                        if (went) {
                            ++units;
                            didAny = true;
                        } else {
                            ++closed;
                            held->link.close();
                        }
                    }
                    if (!didAny)
                        std::this_thread::sleep_for(1ms);
                }
            });
        }
    }
    return {opened.load(), units.load(), closed.load()};
}

// The seconds of the processor that a process has used, or 0 if it is gone.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(HostileFanout, TlsRecordsAndHandshakesLeaveOthersTheirPace)
{
    using enum Shape::Asks;
    const Shape shapes[] = {
        {"TLS 1.2 handshakes again after sign-in", HandshakeAgain, true, TLS1_2_VERSION},
        {"pings a byte in each record, their pongs never read", TinyRecords, true, TLS1_3_VERSION,
         frame(0x89, std::string(125, 'p'))},
        {"pings of no payload a byte in each record, their pongs taken in", TinyRecords, true, TLS1_3_VERSION,
         frame(0x89, ""), true},
        {"new keys asked for before each byte", NewKeys, true, TLS1_3_VERSION},
    };
    // OpenSSL writes on the socket itself, which the server may have closed.
    std::signal(SIGPIPE, SIG_IGN);
    const Deployment scratch(Topology::Embedded);
    const auto [certificate, key] = makeLocalCertificate(scratch.folder(), "rsa:4096");
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite, {"--tls-cert", certificate, "--tls-key", key});
        deployment.trust(certificate);
        const uint16_t port = static_cast<uint16_t>(std::stoi(cloud::ServerAddress::parse(deployment.url()).port));
        Bystanders bystanders(deployment);
        SigningIn newcomers(deployment);
        const double before = processorSeconds(deployment.server().pid());
        const Done done = attack(port, shape, kShapeTime);
        const double used = processorSeconds(deployment.server().pid()) - before;
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %zu links opened, %zu closed or refused, %zu units; the server used %.1f s of processor; "
                    "slowest sign-in %lld ms; %s\n",
                    shape.name, done.opened, done.closed, done.units, used, static_cast<long long>(signIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        // A handshake again would cost a signature outside the turns of handshakes; the server takes none.
        if (shape.asks == HandshakeAgain)
            EXPECT_EQ(done.units, 0u);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt();
    }
}

// An honest player on two devices: one saves a value to its record, and the other, which listens to it, is told; each
// time from the save until the other device hears it is kept.
class HonestListener {
public:
    explicit HonestListener(Deployment& deployment) : _saver(deployment.transport()), _hearer(deployment.transport())
    {
        const std::string secret = randomDigits(kSecretLength);
        _saver.signIn(secret);
        _hearer.signIn(secret);
        _hearer.at(_saver.home() + "/heard").AddValueListener(&_heard);
        _thread = std::thread([this] { play(); });
    }
    ~HonestListener() { stop(); }

    void stop()
    {
        _isStopping = true;
        if (_thread.joinable())
            _thread.join();
    }

    // After `stop`: the slowest and the 99th percentile of the times that a save took to be heard, in ms.
    std::pair<double, double> p99AndMax()
    {
        std::ranges::sort(_heardMs);
        if (_heardMs.empty())
            return {0, 0};
        return {_heardMs[std::max<size_t>(1, (99 * _heardMs.size() + 99) / 100) - 1], _heardMs.back()};
    }
    size_t count() const { return _heardMs.size(); }

private:
    struct Heard : firebase::database::ValueListener {
        void OnValueChanged(const firebase::database::DataSnapshot& snapshot) override
        {
            last = snapshot.value().int64_value();
        }
        void OnCancelled(const firebase::database::Error&, const char*) override {}
        int64_t last = 0;
    };

    void play()
    {
        for (int64_t value = 1; !_isStopping; ++value) {
            const auto start = steady_clock::now();
            _saver.at(_saver.home() + "/heard").SetValue(firebase::Variant(value));
            while (_heard.last != value && steady_clock::now() < start + 10s) {
                _saver.app.connection().settle(1ms);
                _hearer.app.connection().settle(1ms);
            }
            _heardMs.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
            while (!_isStopping && steady_clock::now() < start + 20ms) {
                _saver.app.connection().settle(1ms);
                _hearer.app.connection().settle(1ms);
            }
        }
    }

    // Outlives the client that holds it.
    Heard _heard;
    TestClient _saver;
    TestClient _hearer;
    std::vector<double> _heardMs;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

// Signs the link in as a new device, and answers the user's id.
std::string signIn(WireLink& link)
{
    link.write(boost::asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})));
    boost::beast::flat_buffer answer;
    link.read(answer);
    const Reply told = decodeReply({static_cast<const char*>(answer.data().data()), answer.size()});
    return std::get<Answer>(told.body).value.map().at("uid").string_value();
}

// A best-list entry of the most that one may hold.
firebase::Variant bestEntry(const std::string& uid, int64_t score)
{
    return firebase::Variant::Map{{"score", score},
                                  {"nick", uid.substr(0, 16)},
                                  {"data", std::string(kMaxBestDataBytes, static_cast<char>('a' + score % 26))}};
}

struct Fanout {
    const char* name;
    // What each listener takes in a second; 0 takes in nothing.
    double readBytesPerSecond;
    // Whether the listeners of each network each have a view of their own, by order and limit, or all share one.
    bool isViewOfItsOwn;
};

struct Told {
    size_t saves = 0;
    size_t listenersClosed = 0;
};

// 40 writers, one in each network, move their entries of one best list as fast as they are answered, 16 saves on the
// way at a time, while 160 listeners of 40 networks, each of an account of its own, listen to that list and take in
// what they are told at the shape's pace, or not at all.
Told fanOut(const Deployment& deployment, const Fanout& shape, steady_clock::duration time)
{
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    boost::asio::io_context context;
    std::vector<std::unique_ptr<WireLink>> listeners;
    for (int network = 0; network < kNetworks; ++network) {
        for (int i = 0; i < kLinksPerNetwork; ++i) {
            auto& link = *listeners.emplace_back(std::make_unique<WireLink>(context));
            openWireLink(link, server, "127." + std::to_string(150 + network) + ".0." + std::to_string(1 + i));
            const std::string uid = signIn(link);
            // Its own entry, so that the list is as large as its listeners can make it.
            link.write(
                boost::asio::buffer(encode({2, Update{{uid, 1}, "/ranking/ri0/best/" + uid, bestEntry(uid, 1)}})));
            boost::beast::flat_buffer answer;
            link.read(answer);
            constexpr const char* kOrders[] = {"score", "nick", "data", ""};
            const Read read = shape.isViewOfItsOwn ? Read{"/ranking/ri0/best", kOrders[i % 4],
                                                          static_cast<uint32_t>(1 + network * kLinksPerNetwork + i)}
                                                   : Read{"/ranking/ri0/best", "score", 100};
            link.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
            link.write(boost::asio::buffer(encode({3, Listen{read}})));
            link.next_layer().non_blocking(true);
        }
    }
    std::atomic<size_t> saves = 0;
    std::atomic<size_t> closed = 0;
    const auto until = steady_clock::now() + time;
    {
        std::vector<std::jthread> writers;
        for (int network = 0; network < kNetworks; ++network) {
            writers.emplace_back([&, network] {
                try {
                    boost::asio::io_context own;
                    WireLink link(own);
                    openWireLink(link, server, "127." + std::to_string(150 + network) + ".0.100");
                    const std::string uid = signIn(link);
                    uint64_t id = 2;
                    for (int64_t serial = 1; steady_clock::now() < until;) {
                        for (int i = 0; i < 16; ++i, ++serial, ++id)
                            link.write(boost::asio::buffer(encode(
                                {id, Update{{uid, serial}, "/ranking/ri0/best/" + uid, bestEntry(uid, serial)}})));
                        for (int i = 0; i < 16; ++i) {
                            boost::beast::flat_buffer answer;
                            link.read(answer);
                        }
                        saves += 16;
                    }
                } catch (const std::exception&) {
                }
            });
        }
        // The listeners take in what they are told at their pace, from one thread.
        std::vector<size_t> taken(listeners.size());
        const auto start = steady_clock::now();
        char scratch[64 * 1024];
        while (steady_clock::now() < until) {
            const double due = shape.readBytesPerSecond * duration<double>(steady_clock::now() - start).count();
            for (size_t i = 0; i < listeners.size(); ++i) {
                if (!listeners[i])
                    continue;
                const size_t wanted =
                    std::min(sizeof scratch, static_cast<size_t>(std::max(0.0, due - static_cast<double>(taken[i]))));
                if (wanted == 0)
                    continue;
                const ssize_t got = recv(listeners[i]->next_layer().native_handle(), scratch, wanted, MSG_DONTWAIT);
                if (got > 0) {
                    taken[i] += static_cast<size_t>(got);
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    ++closed;
                    listeners[i].reset();
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    return {saves.load(), closed.load()};
}

TEST(HostileFanout, ListenersOfOneListThatTakeInLittleLeaveOthersTheirPace)
{
    const Fanout shapes[] = {
        {"listeners of views of their own, never read", 0, true},
        {"listeners of one view, read at 2 KB/s", 2048, false},
    };
    for (const Fanout& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite);
        Bystanders bystanders(deployment);
        HonestListener listener(deployment);
        SigningIn newcomers(deployment);
        const double idleMb = static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
        const Told told = fanOut(deployment, shape, kShapeTime);
        const milliseconds signIn = newcomers.stop();
        listener.stop();
        const auto [heardP99, heardMax] = listener.p99AndMax();
        std::printf("%s: %zu saves of the list, %zu listeners closed; slowest sign-in %lld ms; another device heard "
                    "%zu saves, p99 %.0f ms, max %.0f ms; %s\n",
                    shape.name, told.saves, told.listenersClosed, static_cast<long long>(signIn.count()),
                    listener.count(), heardP99, heardMax, bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        EXPECT_GT(listener.count(), 0u);
        EXPECT_LE(heardP99, 250.0 * kSanitizedTimeFactor);
        EXPECT_LE(heardMax, 2000.0 * kSanitizedTimeFactor);
        // What waits to be sent to them stays within what all links may have waiting, with a fifth more for the list
        // and the saves that the server holds meanwhile; a sanitized server holds several times as much.
        EXPECT_LE(bystanders.peakRssMb() - idleMb,
                  1.2 * static_cast<double>(kMaxLinkMemoryOfAllLinks >> 20) * (kIsSanitized ? 3 : 1));
        bystanders.expectUnhurt();
    }
}

} // namespace
