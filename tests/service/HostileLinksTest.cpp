// Links of 40 networks send, as fast as the server takes it, what costs its network threads outside the turns of
// their messages, or its store without a sign-in: control frames, frames of no payload, messages in pieces of a byte,
// sign-outs and returns before sign-in; or saves that change a top list that they all listen to, and events to rooms
// of players, none of them reading what they are sent. An honest player saves beside them and newcomers sign in.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/net/Server.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <barrier>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;

namespace {

constexpr int kNetworks = 40;
constexpr int kLinksPerNetwork = 4;
constexpr int kSenderThreads = 4;
constexpr auto kShapeTime = 5s;

// A frame from a client, masked with a key of zeros, as every frame from a client must be.
std::string frame(unsigned char first, std::string_view payload)
{
    std::string bytes(1, static_cast<char>(first));
    if (payload.size() < 126) {
        bytes += static_cast<char>(0x80 | payload.size());
    } else {
        bytes += static_cast<char>(0x80 | 126);
        bytes += static_cast<char>(payload.size() >> 8);
        bytes += static_cast<char>(payload.size() & 0xff);
    }
    bytes.append(4, '\0');
    bytes += payload;
    return bytes;
}

// A binary message in frames of `piece` bytes each.
std::string inPieces(std::string_view message, size_t piece)
{
    std::string bytes;
    for (size_t at = 0; at < message.size(); at += piece) {
        const bool isFirst = at == 0;
        const bool isLast = at + piece >= message.size();
        bytes +=
            frame(static_cast<unsigned char>((isLast ? 0x80 : 0) | (isFirst ? 0x02 : 0x00)), message.substr(at, piece));
    }
    return bytes;
}

struct Shape {
    const char* name;
    // Sent once on each link as it opens, and then `unit` over and over.
    std::string prefix;
    std::string unit;
    // Whether the links read and drop what they are sent.
    bool reads;
    // What each link sends a second at most; 0 sends as fast as the server takes it.
    double bytesPerSecond = 0;
    // Done on each link as it opens, before its prefix, by the link's network and its place in it. What it answers, if
    // anything, is sent once in place of the units.
    std::function<std::string(WireLink&, int network, int index)> setUp = {};
};

struct Sent {
    size_t bytes = 0;
    size_t reopened = 0;
};

// Opens every link, and then keeps it full of the shape's units for `time`, each sender thread for its part of the
// links, opening a link again where the server closed it, up to `reopenings` times in all.
Sent attack(const Deployment& deployment, const Shape& shape, steady_clock::duration time,
            int linksPerNetwork = kLinksPerNetwork, size_t reopenings = 10 * kNetworks * kLinksPerNetwork)
{
    std::barrier allOpen(kSenderThreads);
    steady_clock::time_point until;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    std::atomic<size_t> bytes = 0;
    std::atomic<size_t> reopened = 0;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenderThreads; ++sender) {
        senders.emplace_back([&, sender] {
            boost::asio::io_context context;
            struct Link {
                std::unique_ptr<WireLink> wire;
                std::string address;
                std::string once;
                int network = 0;
                int index = 0;
                size_t offset = 0;
                steady_clock::time_point openedAt{};
            };
            std::vector<Link> links;
            const auto open = [&](Link& link) {
                link.wire = std::make_unique<WireLink>(context);
                link.offset = 0;
                link.openedAt = steady_clock::now();
                try {
                    openWireLink(*link.wire, server, link.address);
                    if (shape.setUp)
                        link.once = shape.setUp(*link.wire, link.network, link.index);
                    boost::asio::write(link.wire->next_layer(), boost::asio::buffer(shape.prefix));
                    link.wire->next_layer().non_blocking(true);
                } catch (const std::exception&) {
                    link.wire.reset();
                }
            };
            for (int network = sender; network < kNetworks; network += kSenderThreads) {
                for (int i = 0; i < linksPerNetwork; ++i) {
                    Link& link = links.emplace_back();
                    link.network = network;
                    link.index = i;
                    link.address = "127." + std::to_string(10 + network) + ".0." + std::to_string(1 + i);
                    open(link);
                }
            }
            // A run of units long enough that one send fills a socket's buffer.
            std::string run;
            while (!shape.unit.empty() && run.size() < 64 * 1024)
                run += shape.unit;
            char scratch[64 * 1024];
            allOpen.arrive_and_wait();
            if (sender == 0)
                until = steady_clock::now() + time;
            allOpen.arrive_and_wait();
            // Paced links begin at phases spread over one unit, so that their units do not all come whole at once.
            for (size_t i = 0; i < links.size(); ++i) {
                const double unitSeconds =
                    shape.bytesPerSecond > 0 ? static_cast<double>(shape.unit.size()) / shape.bytesPerSecond : 0;
                links[i].openedAt = steady_clock::now() - duration_cast<steady_clock::duration>(duration<double>(
                                                              unitSeconds * static_cast<double>(i) / links.size()));
            }
            while (steady_clock::now() < until) {
                size_t putInRound = 0;
                for (Link& link : links) {
                    if (!link.wire) {
                        if (reopened < reopenings) {
                            ++reopened;
                            open(link);
                        }
                        continue;
                    }
                    const int socket = link.wire->next_layer().native_handle();
                    bool isClosed = false;
                    if (shape.reads) {
                        for (ssize_t got = 1; got > 0;) {
                            got = recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
                            isClosed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                        }
                    }
                    const std::string& stream = link.once.empty() ? run : link.once;
                    const size_t from = !link.once.empty()   ? link.offset
                                        : shape.unit.empty() ? 0
                                                             : link.offset % shape.unit.size();
                    size_t most = stream.size() - from;
                    if (shape.bytesPerSecond > 0) {
                        const double due =
                            shape.bytesPerSecond * duration<double>(steady_clock::now() - link.openedAt).count();
                        most =
                            std::min(most, static_cast<size_t>(std::max(0.0, due - static_cast<double>(link.offset))));
                    }
                    const ssize_t put =
                        most == 0 ? 0 : send(socket, stream.data() + from, most, MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (put > 0) {
                        link.offset += static_cast<size_t>(put);
                        bytes += static_cast<size_t>(put);
                        putInRound += static_cast<size_t>(put);
                    } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                        isClosed = true;
                    }
                    if (isClosed) {
                        boost::system::error_code error;
                        link.wire->next_layer().close(error);
                        link.wire.reset();
                    }
                }
                if (putInRound == 0)
                    std::this_thread::sleep_for(1ms);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    return {bytes.load(), reopened.load()};
}

// Signs the link in as a new device, and answers the user's id.
std::string signIn(WireLink& link)
{
    link.write(boost::asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})));
    boost::beast::flat_buffer answer;
    link.read(answer);
    const Reply told = decodeReply({static_cast<const char*>(answer.data().data()), answer.size()});
    return std::get<Answer>(told.body).value.map().at("uid").string_value();
}

// Signs the link in and takes it into the room of that name, reading what it is told until then.
void enterRoom(WireLink& link, const std::string& room)
{
    namespace beast = boost::beast;
    signIn(link);
    link.write(boost::asio::buffer(encode(
        {2,
         JoinRoom{.mode = JoinMode::JoinOrCreate, .roomName = room, .settings = {.maxPlayers = kMaxPlayersPerRoom}}})));
    for (int heard = 0; heard < 64; ++heard) {
        beast::flat_buffer reply;
        link.read(reply);
        const Reply told = decodeReply({static_cast<const char*>(reply.data().data()), reply.size()});
        if (std::holds_alternative<RoomEntered>(told.body) || std::holds_alternative<JoinRefused>(told.body))
            break;
    }
    // Takes in as little as it may, so that what it is sent waits in the server rather than in this socket.
    link.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
}

// Each shape against a server of its own, with an honest player saving and newcomers signing in beside it.
void expectOthersKeepTheirPace(std::span<const Shape> shapes)
{
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Deployment deployment(Topology::SocketOnSqlite);
        Bystanders bystanders(deployment);
        SigningIn newcomers(deployment);
        const Sent sent = attack(deployment, shape, kShapeTime);
        const milliseconds signIn = newcomers.stop();
        std::printf("%s: %.0f MB sent, %zu links opened again; slowest sign-in %lld ms; %s\n", shape.name,
                    static_cast<double>(sent.bytes) / 1e6, sent.reopened, static_cast<long long>(signIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
        bystanders.expectUnhurt();
    }
}

TEST(HostileLinks, FramesAndAnswersOfManyNetworksLeaveOthersTheirPace)
{
    const std::string signOut = encode({1, SignOut{std::string(64, 'f')}});
    // Listens to the top list that every link's best entry changes, and then moves its entry up, a save at a time.
    const auto listenAndPost = [](WireLink& link, int, int) {
        const std::string uid = signIn(link);
        std::string stream = frame(0x82, encode({2, Listen{{"/ranking/ri0/best", "score", 100}}}));
        for (int64_t serial = 1; serial <= 4'000; ++serial) {
            const firebase::Variant entry = firebase::Variant::Map{{"score", serial}, {"nick", "Nick"}, {"data", "1"}};
            stream += frame(0x82, encode({static_cast<uint64_t>(serial + 2),
                                          Update{{uid, serial}, "/ranking/ri0/best/" + uid, entry}}));
        }
        return stream;
    };
    const Shape shapes[] = {
        {"pings, their pongs never read", {}, frame(0x89, std::string(125, 'p')), false},
        {"empty continuations of a message that never ends", frame(0x02, "x"), frame(0x00, ""), true},
        {"sign-outs before sign-in in frames of one byte", {}, inPieces(signOut, 1), true},
        {"sign-outs before sign-in, answers never read", {}, frame(0x82, signOut), false},
        {"listeners of a top list that their own saves change, never read", {}, {}, false, 0, listenAndPost},
    };
    expectOthersKeepTheirPace(shapes);
}

// Each link sends events of 16 KiB to the rest of its room, all of them together within what the relay may send, and
// no link reads what it is sent: rooms of four within a network, and rooms of sixteen across sixteen networks.
TEST(HostileLinks, EventsToPlayersWhoNeverReadLeaveOthersTheirPace)
{
    const std::string event =
        frame(0x82, encode({0, RoomEvent{.content = std::string(kMaxRelayRequestBytes - 64, 'e')}}));
    // Within a share of what all links together may make the relay send, so that the relay passes on what they send
    // and all of it waits for readers who never come.
    const auto withinTheWhole = [&](int others) {
        constexpr int kLinks = kNetworks * kLinksPerNetwork;
        return 0.5 * static_cast<double>(kDefaultRelayBytesInAll) / kLinks * static_cast<double>(event.size()) /
               static_cast<double>(others * (event.size() + kRelayDeliveryBytes));
    };
    const auto ofNetwork = [](WireLink& link, int network, int) {
        enterRoom(link, "n" + std::to_string(network));
        return std::string();
    };
    const auto acrossNetworks = [](WireLink& link, int network, int index) {
        enterRoom(link, "m" + std::to_string((network * kLinksPerNetwork + index) % 10));
        return std::string();
    };
    const Shape shapes[] = {
        {"rooms of a network", {}, event, false, withinTheWhole(kLinksPerNetwork - 1), ofNetwork},
        {"rooms across networks", {}, event, false, withinTheWhole(15), acrossNetworks},
    };
    expectOthersKeepTheirPace(shapes);
}

// Links of 40 networks, 200 of each from 8 addresses, each begin a message that never ends, in frames of 60 KB, and
// read nothing; each is opened again as soon as the server closes it. What they hold is past the links' whole again
// and again, and the server sheds link after link of them, on every network thread, while an honest player saves and
// newcomers sign in. The server as a whole stays within its bound, the links told to go included while they close.
TEST(HostileLinks, GrowingMessagesOnLinksOpenedAgainAsTheyAreShedLeaveOthersTheirPace)
{
    // A sanitized server takes longer for each link, and several times the memory for each: it is sent a share of the
    // links, and given the same share of the links' whole, so that they are shed as often as the plain server's are.
    constexpr int kShare = kIsSanitized ? 4 : 1;
    service::Server::raiseFileLimit();
    Deployment deployment(Topology::SocketOnSqlite,
                          {"--send-budget", std::to_string((kMaxLinkMemoryOfAllLinks >> 20) / kShare)});
    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    const Shape shape{"a message growing 60 KB a frame, never ending, unread", frame(0x02, "x"),
                      frame(0x00, std::string(60'000, 'y')), false};
    const Sent sent = attack(deployment, shape, 4s, 200 / kShare, std::numeric_limits<size_t>::max());
    const milliseconds signIn = newcomers.stop();
    std::printf("%s: %.0f MB sent, %zu links opened again; slowest sign-in %lld ms; %s\n", shape.name,
                static_cast<double>(sent.bytes) / 1e6, sent.reopened, static_cast<long long>(signIn.count()),
                bystanders.summary().c_str());
    std::fflush(stdout);
    // The server was made to shed: at least as many links closed as there are. The slowest save and sign-in are held to
    // half the usual bound: the passes that shed must not queue the network threads behind one another, which took
    // them past a second here.
    EXPECT_GE(sent.reopened, static_cast<size_t>(kNetworks * 200 / kShare));
    EXPECT_LE(signIn, 1s * kSanitizedTimeFactor);
    // Links told to go count their buffers past a sixty-fourth of the whole within it: counted as given back whole,
    // they held the server at 423 to 487 MB here.
    bystanders.expectUnhurt(HonestBounds{.saveP99 = 250ms, .saveMax = 1s, .serverPeakMb = 410});
}

// Control frames that the server answers as they come, outside the turns of messages, from links that read the
// answers, so that nothing holds the pongs back: alone, between the events of rooms, and between returns to the link's
// own sign-in sent in frames of a byte, as fast as the server takes them.
TEST(HostileLinks, PingsWhosePongsAreReadLeaveOthersTheirPace)
{
    const std::string ping = frame(0x89, "");
    std::string pings;
    for (int i = 0; i < 64; ++i)
        pings += ping;
    const std::string event = frame(0x82, encode({0, RoomEvent{.content = std::string(200, 'e')}}));
    const auto inRoom = [](WireLink& link, int network, int) {
        enterRoom(link, "p" + std::to_string(network));
        return std::string();
    };
    // A sign-in of the link's own, and then returns to it, each a frame of a byte at a time, with a ping after each.
    const auto returns = [&ping](WireLink& link, int, int) {
        link.write(boost::asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})));
        boost::beast::flat_buffer answer;
        link.read(answer);
        const Reply told = decodeReply({static_cast<const char*>(answer.data().data()), answer.size()});
        const std::string token = std::get<Answer>(told.body).value.map().at("token").string_value();
        std::string stream;
        for (uint64_t id = 2; id < 4'000; ++id)
            stream += inPieces(encode({id, Resume{token}}), 1) + ping;
        return stream;
    };
    const Shape shapes[] = {
        {"pings of no payload, their pongs read", {}, ping, true},
        {"pongs that nobody asked for", {}, frame(0x8A, ""), true},
        {"in rooms of their network, pings between small events, all read", {}, event + pings, true, 0, inRoom},
        {"returns to their own sign-in in frames of a byte, a ping after each, read", {}, {}, true, 0, returns},
    };
    expectOthersKeepTheirPace(shapes);
}

} // namespace
