#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/net/Server.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/Deployment.h"
#include "service/support/Household.h"
#include "service/support/WireLink.h"

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

struct Shape {
    const char* name;
    int addresses;
    int linksPerAddress;
    // One device account for all the links, or one for each.
    bool isOneAccount;
    // What each key of a write begins with: the fewer its bytes, the more a write holds once decoded beside them.
    size_t keyBytes = 24;
    int writesPerLink = 5;
    // After each write, as many relay hellos as a link may have requests open: each is answered at once, before the
    // writes that wait.
    bool isHelloAfterEachWrite = false;
    // A name of so many bytes that each write's values lie below, and how many values it holds: values at the end of
    // long paths hold those paths once decoded, which their bytes as they came do not tell.
    size_t baseBytes = 0;
    size_t valuesPerWrite = protocol::kMaxValuesPerWrite;
};

class HostileWaitingRequests : public testing::TestWithParam<Shape> {};

// Writes of 20,000 values, 700 KB as they go with keys of 24 bytes and more, into the accounts' own records. The values
// of a link are the same in each of its writes, and they come last in a write's bytes: they are encoded once for each
// link, and each write is the bytes of its head before them.
class LargeWrites {
public:
    LargeWrites(const Shape& shape, std::vector<std::string> uids)
        : _shape(shape), _uids(std::move(uids)), _encoded(_uids.size()), _once(_uids.size())
    {
    }

    std::string make(size_t link, int write, uint64_t id)
    {
        std::call_once(_once[link], [&] {
            protocol::WireWriter writer;
            writer(values(link));
            _encoded[link] = writer.take();
        });
        std::string base = "/users/" + _uids[link] + "/p" + std::to_string(write);
        if (_shape.baseBytes > 0)
            base += '/' + std::string(_shape.baseBytes, 'b');
        const protocol::WriteStamp stamp{"c" + std::to_string(link), int64_t{write + 1}};
        protocol::WireWriter head;
        head(id, protocol::Request::Body(protocol::Update{}).index(), stamp, base);
        std::string bytes = head.take() + _encoded[link];
        if (link == 0 && write == 0 &&
            bytes != protocol::encode(protocol::Request{id, protocol::Update{stamp, base, values(link)}}))
            throw std::logic_error("a write's bytes are not its head and then its values");
        return bytes;
    }

private:
    Variant values(size_t link) const
    {
        Variant values;
        for (size_t value = 0; value < _shape.valuesPerWrite; ++value)
            values
                .mutable_map()[std::string(_shape.keyBytes, 'k') + std::to_string(value) + '_' + std::to_string(link)] =
                static_cast<int64_t>(value);
        return values;
    }

    const Shape& _shape;
    const std::vector<std::string> _uids;
    std::vector<std::string> _encoded;
    std::vector<std::once_flag> _once;
};

// Messages made on a few threads of their own, a few ahead of the one taken: a write of 20,000 values takes far longer
// to make than to send, and the attack is the writes coming as fast as their links take them.
class EncodedAhead {
public:
    EncodedAhead(size_t count, std::function<std::string(size_t)> make, int threads = 3, size_t ahead = 12)
        : _made(count), _ahead(ahead)
    {
        for (int thread = 0; thread < threads; ++thread)
            _threads.emplace_back([this, count, make] {
                for (size_t index = _next++; index < count; index = _next++) {
                    {
                        std::unique_lock lock(_mutex);
                        _changed.wait(lock, [&] { return _isStopping || index < _taken + _ahead; });
                        if (_isStopping)
                            return;
                    }
                    std::string bytes = make(index);
                    const std::lock_guard lock(_mutex);
                    _made[index] = std::move(bytes);
                    _changed.notify_all();
                }
            });
    }
    EncodedAhead(const EncodedAhead&) = delete;
    EncodedAhead& operator=(const EncodedAhead&) = delete;
    ~EncodedAhead()
    {
        {
            const std::lock_guard lock(_mutex);
            _isStopping = true;
        }
        _changed.notify_all();
        for (std::thread& thread : _threads)
            thread.join();
    }

    // The message of that index, once made; each is taken once, in order.
    std::string take(size_t index)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _made[index].has_value(); });
        std::string bytes = std::move(*_made[index]);
        _made[index].reset();
        _taken = index + 1;
        _changed.notify_all();
        return bytes;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::optional<std::string>> _made;
    const size_t _ahead;
    size_t _taken = 0;
    bool _isStopping = false;
    std::atomic<size_t> _next = 0;
    std::vector<std::thread> _threads;
};

} // namespace

// Links that each send as many large writes at once as a link may have unanswered, far faster than the store takes
// them in: what waits holds several times its bytes once decoded, so that one account's 28 links held 750 MB of the
// server's memory; and while the requests were weighed by their bytes, 160 links of 40 networks, each network let
// through one more write past the whole, held 600 to 650 MB, or with keys of a few bytes 1.5 GB; and while an answer
// gave back what the oldest request of its link held, hellos answered at once behind each write left those of 56
// links uncounted, and they held 1.6 GB; and while a value was weighed alike wherever it lay, writes of values at the
// end of paths of 1,000 bytes from 160 links of 40 networks held 800 MB. The requests of an account, an address, a
// network and of all links that wait are bounded by what they hold, those past them refused naming the bound, while an
// honest player saves and newcomers sign in beside them.
TEST_P(HostileWaitingRequests, HoldNoMoreThanTheirShareOfTheServer)
{
    constexpr auto kAttackTime = 5s;
    const Shape& shape = GetParam();
    // The honest side signs in a new player every second, each a new account, as long as a slow build takes.
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"});
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);

    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<std::pair<Attacker*, size_t>> links;
    std::vector<std::string> uids;
    const std::string shared = protocol::randomDigits(protocol::kSecretLength);
    for (int address = 0; address < shape.addresses; ++address) {
        Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
            deployment.url(), "127.0." + std::to_string(9 + address / 4) + "." + std::to_string(1 + address % 4)));
        for (int link = 0; link < shape.linksPerAddress; ++link) {
            const std::string secret = shape.isOneAccount ? shared : protocol::randomDigits(protocol::kSecretLength);
            const size_t number = attacker.open().value();
            ASSERT_EQ(attacker.signIn(number, secret), 0);
            links.emplace_back(&attacker, number);
            uids.push_back(protocol::deviceUserId(secret));
        }
    }
    // Each write to each link in turn, the hellos after each taking the ids that follow its own.
    const uint64_t idsPerWrite = 1 + (shape.isHelloAfterEachWrite ? protocol::kMaxOpenRequests : 0);
    LargeWrites large(shape, uids);
    EncodedAhead writes(links.size() * shape.writesPerLink, [&](size_t index) {
        return large.make(index % links.size(), static_cast<int>(index / links.size()), 1001 + index * idsPerWrite);
    });
    size_t writeBytes = 0;
    for (size_t index = 0; index < links.size() * shape.writesPerLink; ++index) {
        const auto& [attacker, link] = links[index % links.size()];
        const std::string bytes = writes.take(index);
        writeBytes = bytes.size();
        attacker->sendBytes(link, bytes);
        uint64_t id = 1001 + index * idsPerWrite;
        for (size_t hello = 0; shape.isHelloAfterEachWrite && hello < protocol::kMaxOpenRequests; ++hello)
            attacker->send(link, {++id, protocol::RelayHello{}});
    }
    // The refusals come at once; the rest wait for the store, which the test does not wait for.
    std::this_thread::sleep_for(kAttackTime);
    size_t refused = 0;
    std::string refusal;
    for (const auto& [attacker, link] : links) {
        while (const auto reply = attacker->receive(link, 1ms)) {
            const auto* answer = std::get_if<protocol::Answer>(&reply->body);
            if (answer && answer->message.find("requests unanswered") != std::string::npos) {
                ++refused;
                refusal = answer->message;
            }
        }
    }
    const HonestBounds bounds;
    const std::chrono::milliseconds signIn = signingIn.stop();
    bystanders.expectUnhurt(bounds);
    EXPECT_LE(signIn, bounds.signIn);
    EXPECT_GT(refused, 0u);
    EXPECT_THAT(refusal, testing::HasSubstr("bytes of requests unanswered for"));
    std::printf("%s: %zu of %zu writes of %zu KB refused (%s); %s; slowest sign-in %lld ms\n", shape.name, refused,
                links.size() * shape.writesPerLink, writeBytes / 1000, refusal.c_str(), bystanders.summary().c_str(),
                static_cast<long long>(signIn.count()));
}

INSTANTIATE_TEST_SUITE_P(
    , HostileWaitingRequests,
    testing::Values(Shape{"one account on 28 links of one address", 1, 28, true},
                    Shape{"an account on each of 56 links of 8 addresses in 2 networks", 8, 7, false},
                    Shape{"an account on each of 160 links of 160 addresses in 40 networks", 160, 1, false},
                    Shape{"the same with keys of a few bytes, 260 KB a write", 160, 1, false, 0},
                    Shape{"the second with hellos after each write, each answered at once", 8, 7, false, 24, 5, true},
                    Shape{"the third with 4,000 values a write, each at the end of a path of 1,000 bytes", 160, 1,
                          false, 0, 5, false, 940, 4'000}),
    [](const testing::TestParamInfo<Shape>& info) { return std::to_string(info.index); });

namespace {

// Links that each sit in a relay room of their own and have sent a part of a message as large as a request may be,
// and then nothing, of 8 addresses in each of 40 networks.
class StalledLinks {
public:
    explicit StalledLinks(const std::string& url) : _server(cloud::ServerAddress::parse(url)) {}

    // Answers how many got as far as their part.
    int open(int links, size_t partBytes)
    {
        constexpr int kNetworks = 40;
        constexpr int kOpeners = 8;
        const std::string part = frameHead(protocol::kMaxRequestBytes) + std::string(partBytes, 'x');
        std::atomic<int> stalled = 0;
        std::vector<std::vector<std::unique_ptr<WireLink>>> opened(kOpeners);
        while (_contexts.size() < kOpeners)
            _contexts.push_back(std::make_unique<boost::asio::io_context>());
        {
            std::vector<std::jthread> openers;
            for (int opener = 0; opener < kOpeners; ++opener)
                openers.emplace_back([&, opener] {
                    auto& context = *_contexts[static_cast<size_t>(opener)];
                    for (int i = opener; i < links; i += kOpeners) {
                        auto& link =
                            *opened[static_cast<size_t>(opener)].emplace_back(std::make_unique<WireLink>(context));
                        const std::string from =
                            "127.73." + std::to_string(i % kNetworks) + '.' +
                            std::to_string(i / kNetworks % protocol::kDefaultAddressesPerNetwork + 1);
                        try {
                            openWireLink(link, _server, from);
                            boost::beast::flat_buffer answer;
                            link.write(boost::asio::buffer(protocol::encode(
                                {1, protocol::SignInWithDevice{protocol::randomDigits(protocol::kSecretLength)}})));
                            link.read(answer);
                            link.write(boost::asio::buffer(
                                protocol::encode({0, protocol::JoinRoom{.mode = protocol::JoinMode::Create,
                                                                        .settings = {.maxPlayers = 2}}})));
                            link.read(answer);
                            boost::asio::write(link.next_layer(), boost::asio::buffer(part));
                            ++stalled;
                        } catch (const boost::system::system_error&) {
                        }
                    }
                });
        }
        for (auto& some : opened)
            for (auto& link : some)
                _links.push_back(std::move(link));
        return stalled;
    }

private:
    const cloud::ServerAddress _server;
    std::vector<std::unique_ptr<boost::asio::io_context>> _contexts;
    std::vector<std::unique_ptr<WireLink>> _links;
};

struct TogetherShape {
    const char* name;
    bool isLinksFirst;
    // Of the message that each link begins.
    size_t partBytes;
    // A sanitized server takes a share of the links: each costs it several times as much, and of large parts the
    // honest player waits on them for far longer.
    int sanitizedShare = 4;
};

class HostileLinksBesideWaitingRequests : public testing::TestWithParam<TogetherShape> {};

} // namespace

// Links past those that the server takes, each in a relay room and stalled partway into a message of 1 MiB, beside
// writes of 20,000 values from 160 links of 40 networks that wait for the store, in either order. With a whole of
// their own for what the links' queues and buffers hold, for the requests that wait and for what the links cost of
// their own, each held alone, and yet together the server came to 565 to 648 MB, what they held as counted 513 to
// 658 MiB, against a whole of 320 MiB for them all; it passed 512 MB too with its threads held to one or two of the
// allocator's pools, so that it is what the server holds and not what its pools keep. Its memory for them all stays
// within its bound, while an honest player saves and newcomers sign in beside them.
TEST_P(HostileLinksBesideWaitingRequests, HoldNoMoreThanTheServerTogether)
{
    const TogetherShape& together = GetParam();
    const int links = (protocol::kDefaultMaxLinks + 240) / (kIsSanitized ? together.sanitizedShare : 1);
    const Shape writing{"", 160, 1, false};
    service::Server::raiseFileLimit();
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"});
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    StalledLinks stalledLinks(deployment.url());
    int stalled = 0;
    const auto stall = [&] { stalled = stalledLinks.open(links, together.partBytes); };
    if (together.isLinksFirst)
        stall();

    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<std::pair<Attacker*, size_t>> writers;
    std::vector<std::string> uids;
    for (int address = 0; address < writing.addresses; ++address) {
        Attacker& attacker = *attackers.emplace_back(std::make_unique<Attacker>(
            deployment.url(), "127.0." + std::to_string(9 + address / 4) + "." + std::to_string(1 + address % 4)));
        const std::string secret = protocol::randomDigits(protocol::kSecretLength);
        const size_t number = attacker.open().value();
        ASSERT_EQ(attacker.signIn(number, secret), 0);
        writers.emplace_back(&attacker, number);
        uids.push_back(protocol::deviceUserId(secret));
    }
    LargeWrites large(writing, uids);
    const size_t writes = writers.size() * static_cast<size_t>(writing.writesPerLink);
    EncodedAhead encoded(writes, [&](size_t index) {
        return large.make(index % writers.size(), static_cast<int>(index / writers.size()), 1001 + index);
    });
    for (size_t index = 0; index < writes; ++index)
        writers[index % writers.size()].first->sendBytes(writers[index % writers.size()].second, encoded.take(index));
    if (!together.isLinksFirst)
        stall();
    std::this_thread::sleep_for(5s);

    const HonestBounds bounds;
    const std::chrono::milliseconds signIn = signingIn.stop();
    std::printf("%s: %d of %d links stalled partway into a message; %s; slowest sign-in %lld ms\n", together.name,
                stalled, links, bystanders.summary().c_str(), static_cast<long long>(signIn.count()));
    EXPECT_GT(stalled, links / 2);
    EXPECT_LE(signIn, bounds.signIn * kSanitizedTimeFactor);
    bystanders.expectUnhurt(bounds);
}

INSTANTIATE_TEST_SUITE_P(, HostileLinksBesideWaitingRequests,
                         testing::Values(TogetherShape{"links with 2 KB of a message, then writes", true, 2 * 1024},
                                         TogetherShape{"writes, then links with 2 KB of a message", false, 2 * 1024},
                                         TogetherShape{"links with 30 KB of a message, then writes", true, 30 * 1024,
                                                       8}),
                         [](const testing::TestParamInfo<TogetherShape>& info) {
                             return std::string(info.param.isLinksFirst ? "LinksFirst" : "WritesFirst") +
                                    std::to_string(info.param.partBytes >> 10) + "Kb";
                         });

// Links of 40 networks, each in a relay room and stalled partway into a message, past what the links' memory holds,
// while a household of a network of its own saves a record of 20,000 values on its one link, one save after another.
// Each save holds more once decoded while the store makes it than the links of any one of those networks hold, and yet
// closing the household's link would give none of it back, for the store goes on with a write that it has begun: while
// the networks were weighed with all that their requests that wait hold, its link went at its eighth or ninth save;
// and while a save was counted a moment before it was counted as its link's oldest, now and then at its twelfth, when
// the links' memory weighed the networks in that moment (the log names why the link went). It keeps its link and every
// save is answered, while the stalled links give way, naming the links' memory, and an honest player saves beside them.
// Another device of the household's network saves a little now and then meanwhile: its saves go on, for apart from the
// one large save its network has nothing waiting, though that one weighs more once decoded than its network's share.
TEST(HostileLinksBesideAHouseholdSave, TheHouseholdKeepsItsLinkAndEverySaveIsAnswered)
{
    // A sanitized server takes a share of the links, of the links' memory and of the save, which within the smaller
    // whole still weighs more than any stalled network and less than an eighth of the whole.
    constexpr int kShare = kIsSanitized ? 4 : 1;
    constexpr size_t kBudgetMb = 160 / kShare;
    constexpr int kLinks = 6'000 / kShare;
    constexpr size_t kValues = protocol::kMaxValuesPerWrite / kShare;
    constexpr size_t kPartBytes = 30 * 1024;
    service::Server::raiseFileLimit();
    Deployment deployment(Topology::SocketOnSqlite, {"--send-budget", std::to_string(kBudgetMb)});
    Bystanders bystanders(deployment);

    constexpr const char* kHousehold = "127.74.0.1";
    Attacker household(deployment.url(), kHousehold);
    const size_t link = household.open().value();
    const std::string secret = protocol::randomDigits(protocol::kSecretLength);
    ASSERT_EQ(household.signIn(link, secret), 0);
    Variant values;
    for (size_t value = 0; value < kValues; ++value)
        values.mutable_map()["slot" + std::to_string(value)] = static_cast<int64_t>(value);
    const std::string base = "/users/" + protocol::deviceUserId(secret) + "/inventory";

    std::atomic<bool> isFlooding = true;
    std::atomic<int> saves = 0;
    std::string failure;
    std::jthread saving([&] {
        // As many as the account's writes may bring to the store at once, as a household's devices might save.
        constexpr int64_t kSaves = 24;
        for (int64_t save = 1; isFlooding && save <= kSaves; ++save) {
            const uint64_t id = 100 + static_cast<uint64_t>(save);
            household.sendBytes(link, protocol::encode({id, protocol::Update{{"household", save}, base, values}}));
            const auto answer = household.answer(link, 30s);
            if (!answer || answer->id != id || answer->error != 0) {
                failure = !answer ? "save " + std::to_string(save) + " had no answer; the link is " +
                                        (household.isOpen(link) ? "open" : "closed")
                                  : "save " + std::to_string(save) + ": " + answer->message;
                return;
            }
            ++saves;
        }
    });
    Attacker device(deployment.url(), "127.74.0.2");
    const size_t deviceLink = device.open().value();
    const std::string deviceSecret = protocol::randomDigits(protocol::kSecretLength);
    ASSERT_EQ(device.signIn(deviceLink, deviceSecret), 0);
    std::atomic<int> smallSaves = 0;
    std::string smallFailure;
    std::jthread savingSmall([&] {
        const std::string home = "/users/" + protocol::deviceUserId(deviceSecret);
        Variant name;
        name.mutable_map()["name"] = "d";
        for (uint64_t id = 10; isFlooding; ++id) {
            device.send(deviceLink, {id, protocol::Update{{"name", static_cast<int64_t>(id)}, home, name}});
            const auto answer = device.answer(deviceLink, 10s);
            if (!answer || answer->error != 0) {
                smallFailure = answer ? answer->message : "no answer";
                return;
            }
            ++smallSaves;
            std::this_thread::sleep_for(50ms);
        }
    });
    StalledLinks stalledLinks(deployment.url());
    const int stalled = stalledLinks.open(kLinks, kPartBytes);
    isFlooding = false;
    saving.join();
    savingSmall.join();

    const std::string log = deployment.server().log();
    // Why the server let the household's link go, as its log has it.
    if (const size_t left = log.find(std::string(kHousehold) + " ("); !failure.empty() && left != std::string::npos)
        failure += " (" + log.substr(left, log.find('\n', left) - left) + ')';
    std::printf("%d of %d links stalled partway into a message; the household saved %d times%s%s, and its other "
                "device %d small saves%s%s; %s\n",
                stalled, kLinks, saves.load(), failure.empty() ? "" : ", then ", failure.c_str(), smallSaves.load(),
                smallFailure.empty() ? "" : ", then ", smallFailure.c_str(), bystanders.summary().c_str());
    EXPECT_EQ(failure, "");
    EXPECT_EQ(smallFailure, "");
    EXPECT_TRUE(household.isOpen(link));
    EXPECT_GE(saves, 2);
    EXPECT_NE(log.find(std::to_string(kBudgetMb) + " MB of links' memory in all (--send-budget)"), std::string::npos);
    bystanders.expectUnhurt(HonestBounds{});
}

// As many links as the server takes by default, each signed in as a player's device that saves its name of 2 KB and
// then only keeps its link, beside two households that each save a record of as many values as a write may have, one
// save after another, at once. Idle, the links keep their buffers for what comes in, grown for the name, and cost the
// server of their own: with 10,000 of them, the links' memory let idle links go for the saves. Now the links and the
// saves fit within it together: every save is answered and no idle link goes.
TEST(HostileIdleLinksAtTheCap, NoneGivesWayToAHouseholdSave)
{
    namespace asio = boost::asio;
    // A sanitized server takes a share of the links, of what they may cost and of the links' memory, and of the save.
    constexpr int kShare = kIsSanitized ? 4 : 1;
    constexpr int kMaxLinks = protocol::kDefaultMaxLinks / kShare;
    // The links that the honest player, the household and the server's own count keep beside them.
    constexpr int kLinks = kMaxLinks - 16;
    constexpr size_t kValues = protocol::kMaxValuesPerWrite / kShare;
    constexpr int64_t kSaves = 3;
    constexpr int kNetworks = 40;
    constexpr int kAddressesPerNetwork = 8;
    service::Server::raiseFileLimit();
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--max-links", std::to_string(kMaxLinks), "--link-own-memory",
                           std::to_string((protocol::kMaxOwnBytesOfAllLinks >> 20) / kShare), "--send-budget",
                           std::to_string((protocol::kMaxLinkMemoryOfAllLinks >> 20) / kShare),
                           "--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "5000"});
    constexpr int kHouseholds = 2;
    std::vector<std::unique_ptr<Attacker>> households;
    std::vector<std::string> secrets;
    for (int household = 0; household < kHouseholds; ++household) {
        households.push_back(
            std::make_unique<Attacker>(deployment.url(), "127.77." + std::to_string(household) + ".1"));
        secrets.push_back(protocol::randomDigits(protocol::kSecretLength));
        ASSERT_EQ(households.back()->open(), std::optional<size_t>(0));
        ASSERT_EQ(households.back()->signIn(0, secrets.back()), 0);
    }
    Bystanders bystanders(deployment);

    // Each link reads all that comes, as the game does, so that it answers the server's pings, and counts its answers
    // and whether the server closed it.
    struct IdleLink {
        explicit IdleLink(asio::io_context& context) : link(context) {}
        WireLink link;
        boost::beast::flat_buffer buffer;
    };
    asio::io_context context;
    auto work = asio::make_work_guard(context);
    std::atomic<int> answered = 0;
    std::atomic<int> closed = 0;
    std::function<void(IdleLink&)> readOn = [&](IdleLink& idle) {
        idle.link.async_read(idle.buffer, [&](boost::system::error_code error, size_t) {
            if (error) {
                ++closed;
                return;
            }
            idle.buffer.clear();
            ++answered;
            readOn(idle);
        });
    };
    std::vector<std::unique_ptr<IdleLink>> links;
    std::thread reading([&] { context.run(); });
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const auto start = std::chrono::steady_clock::now();
    int opened = 0;
    for (int i = 0; i < kLinks && std::chrono::steady_clock::now() < start + 60s; ++i) {
        IdleLink& idle = *links.emplace_back(std::make_unique<IdleLink>(context));
        const int network = i % kNetworks;
        const int address = i / kNetworks % kAddressesPerNetwork + 1;
        boost::system::error_code error;
        try {
            openWireLink(idle.link, server, "127.76." + std::to_string(network) + '.' + std::to_string(address));
            const std::string player = protocol::randomDigits(protocol::kSecretLength);
            idle.link.write(asio::buffer(protocol::encode({1, protocol::SignInWithDevice{player}})), error);
            idle.link.write(
                asio::buffer(protocol::encode({2, protocol::Update{{"name", 1},
                                                                   "/users/" + protocol::deviceUserId(player) + "/name",
                                                                   Variant(std::string(2'000, 'n'))}})),
                error);
        } catch (const boost::system::system_error&) {
            continue;
        }
        if (error)
            continue;
        ++opened;
        readOn(idle);
    }
    for (const auto until = std::chrono::steady_clock::now() + 60s;
         answered + closed < 2 * opened && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Variant values;
    for (size_t value = 0; value < kValues; ++value)
        values.mutable_map()["slot" + std::to_string(value)] = static_cast<int64_t>(value);
    std::atomic<int64_t> saves = 0;
    std::mutex failureMutex;
    std::string failure;
    {
        std::vector<std::jthread> saving;
        for (int household = 0; household < kHouseholds; ++household)
            saving.emplace_back([&, household] {
                Attacker& saver = *households[static_cast<size_t>(household)];
                const std::string base =
                    "/users/" + protocol::deviceUserId(secrets[static_cast<size_t>(household)]) + "/inventory";
                for (int64_t save = 1; save <= kSaves; ++save) {
                    const uint64_t id = 100 + static_cast<uint64_t>(save);
                    saver.sendBytes(0, protocol::encode({id, protocol::Update{{"household", save}, base, values}}));
                    const auto answer = saver.answer(0, 30s);
                    if (!answer || answer->id != id || answer->error != 0) {
                        const std::lock_guard lock(failureMutex);
                        failure = "save " + std::to_string(save) + (answer ? ": " + answer->message : " had no answer");
                        return;
                    }
                    ++saves;
                }
            });
    }
    std::this_thread::sleep_for(1s);
    const int closedAfter = closed;
    work.reset();
    context.stop();
    reading.join();
    const std::string log = deployment.server().log();
    std::printf("%d of %d links opened and signed in within %.1f s, %d answered; the households saved %lld times%s%s; "
                "%d links closed; %s\n",
                opened, kLinks, openSeconds, answered.load(), static_cast<long long>(saves.load()),
                failure.empty() ? "" : ", then ", failure.c_str(), closedAfter, bystanders.summary().c_str());
    EXPECT_GE(opened, kLinks - kLinks / 100);
    EXPECT_EQ(answered, 2 * opened);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(closedAfter, 0);
    EXPECT_EQ(log.find("while all links hold more than the"), std::string::npos) << "links gave way to the saves";
    EXPECT_EQ(saves, kHouseholds * kSaves);
    for (const auto& household : households)
        EXPECT_TRUE(household->isOpen(0));
    bystanders.expectUnhurt(HonestBounds{});
}

// Every account of 40 networks keeping as many writes of 88 KB unanswered as the game keeps on the way at once, from a
// fresh server, beside a household whose one device saves a full inventory, 3,300 values, every half second from the
// honest player's own network. The inventory holds several times its bytes once decoded while it waits, more than an
// even share of the whole among 41 networks: while a network was let past the whole only with no more than one
// request's bytes waiting in all, the honest player's small saves beside it were refused, 24 to 57 of about 300. The
// crowd also keeps every quarter past twice the written bytes of all, where a full save is past a quarter's even share:
// while its network carried what it left of the quarter before alone, 1 or 2 of 6 full saves were refused in 11 of 16
// runs, each taken in the quarter after the one of the save before.
TEST(HostileCrowdBesideAHouseholdSave, TheSmallSavesOfItsNetworkGoOn)
{
    // A server under ThreadSanitizer takes fewer accounts, which with their writes still take the whole many times
    // over; under AddressSanitizer as few leave the store's share of written bytes to refuse them all, and the whole
    // untaken.
    constexpr int kNetworks = 40;
    constexpr int kAccountsPerNetwork = kIsSanitized && !kIsAddressSanitized ? 4 : 8;
    constexpr int kInFlight = 8;
    constexpr int kValuesPerWrite = 200;
    constexpr auto kAttackTime = 3s;
    const std::string kPastTheWhole = "bytes of requests unanswered for all links";
    Deployment deployment(Topology::SocketOnSqlite);
    struct Writer {
        std::unique_ptr<Attacker> attacker;
        size_t link = 0;
        std::string home;
    };
    std::vector<Writer> writers;
    for (int network = 0; network < kNetworks; ++network)
        for (int account = 0; account < kAccountsPerNetwork; ++account) {
            Writer& writer = writers.emplace_back();
            writer.attacker = std::make_unique<Attacker>(deployment.url(), "127.65." + std::to_string(network) + "." +
                                                                               std::to_string(account + 1));
            const std::string secret = protocol::randomDigits(protocol::kSecretLength);
            writer.link = writer.attacker->open().value();
            ASSERT_EQ(writer.attacker->signIn(writer.link, secret), 0);
            writer.home = "/users/" + protocol::deviceUserId(secret);
        }
    HouseholdSaves household(deployment.url(), "127.0.0.5", 10s);
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);

    std::atomic<size_t> made = 0;
    std::atomic<size_t> refused = 0;
    std::atomic<size_t> refusedPastTheWhole = 0;
    const auto start = std::chrono::steady_clock::now() + 500ms;
    UntilDeadline crowd(kAttackTime + 500ms);
    for (Writer& writer : writers)
        crowd.start([&] {
            Variant values;
            for (int value = 0; value < kValuesPerWrite; ++value)
                values.mutable_map()["v" + std::to_string(value)] = std::string(430, 'p');
            std::this_thread::sleep_until(start);
            uint64_t id = 100;
            int waiting = 0;
            while (crowd.isOn() || waiting > 0) {
                for (; waiting < kInFlight && crowd.isOn(); ++waiting, ++id)
                    writer.attacker->send(writer.link,
                                          {id, protocol::Update{{"crowd", static_cast<int64_t>(id)},
                                                                writer.home + "/b" + std::to_string(id % 4),
                                                                values}});
                const std::optional<protocol::Answer> answer = writer.attacker->answer(writer.link, 10s);
                if (!answer)
                    break;
                --waiting;
                ++(answer->error == 0 ? made : refused);
                if (answer->error != 0 && answer->message.find(kPastTheWhole) != std::string::npos)
                    ++refusedPastTheWhole;
            }
        });
    std::this_thread::sleep_until(start);
    household.start(start + kAttackTime);
    crowd.join();
    household.join();
    const std::chrono::milliseconds signIn = signingIn.stop();
    std::printf("%zu accounts of %d networks: %zu writes made, %zu refused, %zu of them past the whole of waiting "
                "requests; the household's %s; %s; slowest sign-in %lld ms\n",
                writers.size(), kNetworks, made.load(), refused.load(), refusedPastTheWhole.load(),
                household.summary().c_str(), bystanders.summary().c_str(), static_cast<long long>(signIn.count()));
    // The crowd took the whole of waiting requests: had it not, nothing here was tried.
    EXPECT_GT(refusedPastTheWhole, 0u);
    EXPECT_LE(signIn, HonestBounds{}.signIn * kSanitizedTimeFactor);
    // Nor is any full save refused: past twice the written bytes of all, its network stays within its shares of a
    // second, though two saves may fall in quarters in a row.
    EXPECT_EQ(household.refusals().size(), 0u) << household.summary();
    // A sanitized store takes the crowd's writes several times slower, and its turns hold the player's saves longer:
    // there none may be refused, and the pace is judged within the sanitized factor, as beside the other crowds.
    bystanders.expectUnhurt();
}
