// One attacker of 40 networks takes each of the server's wholes of memory at once, while an honest player saves beside
// it: links that ask for much and read nothing, links that hold part of a message and go quiet, writes of as many
// values as a write may have that wait for the store, rooms at the bound of the bytes that rooms hold, their players
// meeting past the pairs that the relay remembers, and links that never take in asking for large records that are read
// again and again, while the writes fill more records than the sizes of their values are remembered for. Each whole
// is within its own bound in a test of its own; here they come together, and the server with them stays within
// 512 MB.
#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/net/Server.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"
#include "service/support/WireLink.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

namespace asio = boost::asio;

// A sanitized server holds several times the memory for each link: it is asked for a share of them.
constexpr int kShare = kIsSanitized ? 4 : 1;
constexpr double kServerMb = 512;
constexpr int kNetworks = 40;
// The attacker's addresses: 8 in each network, the first four for the links of the links' memory and the writes.
std::string address(int network, int number)
{
    return "127.73." + std::to_string(network) + '.' + std::to_string(number);
}
// The rooms' makers, each network's two addresses in a network of their own: they are players of networks that hold
// none of the links that fill the server, and get theirs as any newcomer does, from the network that holds the most.
std::string roomsAddress(int network, int number)
{
    return "127.75." + std::to_string(network) + '.' + std::to_string(number);
}

// Links that ask 16 times for a value of three texts at their bound, each time in an order of their own cut to a limit,
// so that no two answers share a copy, and read nothing.
constexpr int kReadNothingLinks = 400 / kShare;
// Links that begin a message as long as a message may be, and go quiet 60 KB into it, as many as the server takes
// beside the attacker's other links and the honest ones; each that the server closes, for the time that its message
// may take or for the links' memory, is opened again at once, until the attack ends.
constexpr int kOtherLinks = 1'000 / kShare;
constexpr int kPartialLinks = kDefaultMaxLinks / kShare - kReadNothingLinks - kOtherLinks;
constexpr size_t kPartialBytes = 60 * 1024;
// Accounts whose records of 9,000 texts of 300 bytes, 3 MB, links that never take in ask for again and again, each
// time in an order of its own, so that no two of those answers share a copy.
constexpr int kRecordAccounts = 16;
constexpr int kRecordValues = 9'000;
constexpr size_t kRecordValueBytes = 300;
constexpr int kValuesPerWrite = 450;
constexpr int kSilentLinksPerAccount = 3;
constexpr int kReadsPerSilentLink = 32;
// Rooms of each network at most, each at the property bound, with a name of 128 bytes.
constexpr int kRoomsPerNetwork = 400;
// The bytes that all rooms hold: a sanitized server is asked for a share of them too. At a sanitized pace the places
// of the first rooms ran out, a minute on, while the makers still filled the default whole, and made room for more:
// the makers went on past the two minutes of the attack, 11,022 rooms in 206 s under ThreadSanitizer, where the whole
// holds about 2,850 (4,085 in 21 s plain).
constexpr size_t kRoomBytes = kDefaultMaxRoomBytes / kShare;
// Links of each network that each send writes of as many values as a write may have, into their own accounts'
// records, as fast as their links take them: one on each of the network's first four addresses, a share of them on a
// sanitized server.
constexpr int kWritingLinksPerNetwork = 4 / kShare;
constexpr int kWritesPerLink = 5;
constexpr size_t kValuesPerLargeWrite = kMaxValuesPerWrite / kShare;

// The values of every large write, encoded once: a write's bytes are its head and then these, as they come last in
// it, so that 800 writes of 700 KB cost the attacker no more than a copy each.
Variant largeValues()
{
    Variant values;
    for (size_t value = 0; value < kValuesPerLargeWrite; ++value)
        values.mutable_map()[std::string(24, 'k') + std::to_string(value)] = static_cast<int64_t>(value);
    return values;
}

std::string largeWrite(const std::string& encodedValues, uint64_t id, const std::string& base, int write)
{
    const WriteStamp stamp{"large", int64_t{write + 1}};
    WireWriter head;
    head(id, Request::Body(Update{}).index(), stamp, base);
    return head.take() + encodedValues;
}

Variant atThePropertyBound()
{
    Variant map = Variant::EmptyMap();
    for (size_t key = 0; key < kMaxRoomPropertyValues; ++key)
        map.mutable_map()[std::to_string(key)] =
            Variant(std::string(kMaxRoomPropertyBytes / kMaxRoomPropertyValues - 2, 'v'));
    return map;
}

// Each network's rooms, made one after another, each filled with 16 players of long names whose accounts each keep
// their place in as many rooms as they may, until the relay refuses them or they have made all. Answers the rooms made.
int makeRooms(const std::string& url, int network, std::string& refusal)
{
    Attacker first(url, roomsAddress(network, 5));
    Attacker second(url, roomsAddress(network, 6));
    std::vector<std::pair<Attacker*, size_t>> players;
    for (int player = 0; player < kMaxPlayersPerRoom; ++player) {
        Attacker& attacker = player % 2 ? second : first;
        const std::optional<size_t> link = attacker.open();
        if (!link)
            return 0;
        players.emplace_back(&attacker, *link);
    }
    const Variant properties = atThePropertyBound();
    const std::string playerName(kMaxRoomNameBytes, 'p');
    // Whether the player came in, keeping its place as it leaves. A player whose link the server closes opens another
    // and signs in again, and the next room goes on.
    const auto enter = [&](std::pair<Attacker*, size_t>& player, JoinRoom request) {
        auto& [attacker, link] = player;
        attacker->send(link, {0, std::move(request)});
        const std::optional<Reply> reply = attacker->receive(link);
        if (!reply) {
            if (refusal.empty())
                refusal = attacker->isOpen(link) ? "a player had no answer" : "a player's link was closed";
            if (!attacker->isOpen(link))
                if (const std::optional<size_t> reopened = attacker->open()) {
                    link = *reopened;
                    attacker->signIn(link, randomDigits(kSecretLength));
                }
            return false;
        }
        if (const auto* refused = std::get_if<JoinRefused>(&reply->body)) {
            if (refusal.find("rooms hold") == std::string::npos)
                refusal = refused->message;
            return false;
        }
        attacker->send(link, {0, LeaveRoom{.willComeBack = true}});
        attacker->receive(link);
        return true;
    };
    int made = 0;
    int refusedInARow = 0;
    for (int room = 0; room < kRoomsPerNetwork && refusedInARow < 64; ++room) {
        if (room % kMaxKeptPlaces == 0)
            for (const auto& [attacker, link] : players)
                if (const int error = attacker->signIn(link, randomDigits(kSecretLength)); error != 0) {
                    if (refusal.empty())
                        refusal = "a player's sign-in ended in " + std::to_string(error) +
                                  (attacker->isOpen(link) ? "" : " on a closed link");
                    return made;
                }
        std::string name = std::to_string(network) + '-' + std::to_string(room) + '-';
        name.resize(kMaxRoomNameBytes, 'n');
        const RoomSettings settings{.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000, .properties = properties};
        if (!enter(players[0], {JoinMode::Create, name, playerName, settings, {}})) {
            ++refusedInARow;
            continue;
        }
        refusedInARow = 0;
        ++made;
        for (size_t player = 1; player < players.size(); ++player)
            if (!enter(players[player], {JoinMode::Join, name, playerName, {}, {}}))
                break;
    }
    return made;
}

// What went wrong on the attacker's own threads. A link of the attacker's that the server refuses or lets time out is
// what the attack asks for, so it is counted and shown, never thrown past the thread or asserted.
class AttackErrors {
public:
    // Runs the task, keeping what it throws.
    void guard(const std::function<void()>& task)
    {
        try {
            task();
        } catch (const std::exception& error) {
            const std::lock_guard lock(_mutex);
            if (_count++ == 0)
                _first = error.what();
        }
    }
    std::string summary()
    {
        const std::lock_guard lock(_mutex);
        return std::to_string(_count) + " errors on the attacker's threads" +
               (_first.empty() ? "" : ", the first: " + _first);
    }

private:
    std::mutex _mutex;
    int _count = 0;
    std::string _first;
};

} // namespace

TEST(HostileMemoryTogether, WholesOfOneAttackerAtOnceKeepTheServerWithinItsMemory)
{
    service::Server::raiseFileLimit();
    // The bounds of each address and network on rooms and accounts are not what this measures: the attacker's
    // networks may make rooms up to the bytes of all.
    Deployment deployment(
        Topology::SocketOnSqlite,
        withoutWrittenBytesBound({"--max-room-bytes", std::to_string(kRoomBytes), "--rooms-made-per-address", "1000",
                                  "--device-sign-ins-per-address", "1000", "--sign-ups-per-address", "5000"}));
    const std::string text = '"' + std::string(kMaxTextBytes - 16, 'x') + '"';
    {
        TestClient boss(deployment.transport());
        boss.signIn(Deployment::kOperatorSecret);
        ASSERT_EQ(boss.set("/server/common/large", "{\"a\":" + text + ",\"b\":" + text + ",\"c\":" + text + '}'), 0);
    }
    std::vector<RecordAccount> accounts;
    for (int index = 0; index < kRecordAccounts; ++index) {
        RecordAccount& account = accounts.emplace_back();
        account.network = index * kNetworks / kRecordAccounts;
        account.address = address(account.network, 7);
        account.writer = std::make_unique<Attacker>(deployment.url(), account.address);
        account.secret = randomDigits(kSecretLength);
        account.home = "/users/" + deviceUserId(account.secret);
        account.link = account.writer->open().value();
        ASSERT_EQ(account.writer->signIn(account.link, account.secret), 0);
    }
    fillRecords(accounts, kRecordValues, kRecordValueBytes, kValuesPerWrite);
    if (HasFatalFailure())
        return;

    Bystanders bystanders(deployment);
    SigningIn newcomers(deployment);
    const double idleMb = static_cast<double>(MemorySampler::residentKb(deployment.server().pid())) / 1024;
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    const auto start = steady_clock::now();

    AttackErrors attackErrors;
    // The rooms, a thread for each network.
    std::atomic<int> rooms = 0;
    std::atomic<int> done = 0;
    std::mutex refusalMutex;
    std::string roomRefusal;
    std::vector<std::thread> roomMakers;
    for (int network = 0; network < kNetworks; ++network)
        roomMakers.emplace_back([&, network] {
            std::string refusal;
            attackErrors.guard([&] { rooms += makeRooms(deployment.url(), network, refusal); });
            // A refusal for the rooms' bytes is kept over another network's refusal of any other bound.
            const std::lock_guard lock(refusalMutex);
            if (!refusal.empty() && roomRefusal.find("rooms hold") == std::string::npos)
                roomRefusal = refusal;
            ++done;
        });

    // The writes, from links of their own, each signed in to an account of its own; refused ones are as good to the
    // attacker, which only asks for all that it may.
    std::vector<std::unique_ptr<Attacker>> writers;
    std::atomic<int> writes = 0;
    std::thread writing([&] {
        attackErrors.guard([&] {
            const Variant plain = largeValues();
            WireWriter encoder;
            encoder(plain);
            const std::string values = encoder.take();
            if (largeWrite(values, 1, "/p", 0) != encode({1, Update{{"large", 1}, "/p", plain}})) {
                ADD_FAILURE() << "a write's bytes are not its head and then its values";
                return;
            }
            std::vector<std::pair<size_t, std::string>> bases;
            for (int network = 0; network < kNetworks; ++network)
                for (int number = 0; number < kWritingLinksPerNetwork; ++number) {
                    Attacker& writer = *writers.emplace_back(
                        std::make_unique<Attacker>(deployment.url(), address(network, 1 + number)));
                    const std::string secret = randomDigits(kSecretLength);
                    const std::optional<size_t> link = writer.open();
                    bases.emplace_back(link.value_or(0), "/users/" + deviceUserId(secret) + "/p");
                    if (!link || writer.signIn(*link, secret) != 0)
                        bases.back().second.clear();
                }
            for (int write = 0; write < kWritesPerLink; ++write)
                for (size_t index = 0; index < writers.size(); ++index) {
                    if (bases[index].second.empty())
                        continue;
                    writers[index]->sendBytes(bases[index].first,
                                              largeWrite(values, 10'000 + static_cast<uint64_t>(write),
                                                         bases[index].second + std::to_string(write), write));
                    ++writes;
                }
        });
        ++done;
    });

    // The links of the links' memory: those that read nothing first, then those partway into a message.
    asio::io_context linkContext;
    std::vector<std::unique_ptr<WireLink>> links;
    std::atomic<int> opened = 0;
    std::atomic<int> reopened = 0;
    std::atomic<bool> isAttacking = true;
    std::thread linkOpener([&] {
        const std::string head = frameHead(kMaxRequestBytes);
        const std::string payload(kPartialBytes, 'x');
        const auto openPartial = [&](std::unique_ptr<WireLink>& link, int i) {
            link = std::make_unique<WireLink>(linkContext);
            try {
                openWireLink(*link, server, address(i % kNetworks, 1 + i / kNetworks % 4));
            } catch (const boost::system::system_error&) {
                return false;
            }
            boost::system::error_code error;
            asio::write(link->next_layer(), asio::buffer(head), error);
            asio::write(link->next_layer(), asio::buffer(payload), error);
            return true;
        };
        attackErrors.guard([&] {
            for (int i = 0; i < kReadNothingLinks + kPartialLinks; ++i) {
                auto& link = *links.emplace_back(std::make_unique<WireLink>(linkContext));
                if (i >= kReadNothingLinks) {
                    opened += openPartial(links.back(), i) ? 1 : 0;
                    continue;
                }
                try {
                    openWireLink(link, server, address(i % kNetworks, 1 + i / kNetworks % 4));
                } catch (const boost::system::system_error&) {
                    continue;
                }
                ++opened;
                boost::system::error_code error;
                link.write(asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})), error);
                boost::beast::flat_buffer answer;
                link.read(answer, error);
                for (uint64_t id = 2; id < 18 && !error; ++id)
                    link.write(asio::buffer(encode({id, Read{.path = "/server/common/large",
                                                             .orderedBy = "o" + std::to_string(id),
                                                             .limit = 100}})),
                               error);
            }
        });
        ++done;
        attackErrors.guard([&] {
            // The partial links that the server has closed are opened again, round after round, while the attack lasts.
            const auto last = steady_clock::now() + 120s;
            while (isAttacking && steady_clock::now() < last) {
                for (int i = kReadNothingLinks; isAttacking && i < kReadNothingLinks + kPartialLinks; ++i)
                    if (isClosedByServer(*links[static_cast<size_t>(i)]))
                        reopened += openPartial(links[static_cast<size_t>(i)], i) ? 1 : 0;
                std::this_thread::sleep_for(200ms);
            }
        });
    });

    // The links that never take in, each listening to its account's record and asking for it whole again and again.
    asio::io_context silentContext;
    std::vector<std::unique_ptr<WireLink>> silent;
    for (const RecordAccount& account : accounts)
        for (int number = 0; number < kSilentLinksPerAccount; ++number) {
            auto& link = *silent.emplace_back(std::make_unique<WireLink>(silentContext));
            boost::system::error_code error;
            try {
                openWireLink(link, server, address(account.network, 8));
            } catch (const boost::system::system_error&) {
                continue;
            }
            link.write(asio::buffer(encode({1, SignInWithDevice{account.secret}})), error);
            boost::beast::flat_buffer answer;
            link.read(answer, error);
            link.next_layer().set_option(asio::socket_base::receive_buffer_size(4096), error);
            link.write(asio::buffer(encode({2, Listen{{.path = account.home, .orderedBy = {}}}})), error);
            for (int read = 0; read < kReadsPerSilentLink && !error; ++read)
                link.write(asio::buffer(encode({static_cast<uint64_t>(3 + read),
                                                Read{.path = account.home,
                                                     .orderedBy = "o" + std::to_string(number * 100 + read),
                                                     .limit = kRecordValues}})),
                           error);
        }

    // A tiny write to each record every 200 ms has it read again for its listeners, until the links and rooms are all
    // made, and for 30 seconds more; two minutes at most.
    uint64_t id = 1'000;
    int written = 0;
    std::optional<steady_clock::time_point> until;
    for (const auto last = steady_clock::now() + 120s; !until || steady_clock::now() < *until;) {
        if (!until && (done == kNetworks + 2 || steady_clock::now() > last))
            until = steady_clock::now() + 30s;
        const auto due = steady_clock::now() + 200ms;
        ++written;
        for (RecordAccount& account : accounts) {
            account.writer->send(account.link,
                                 {++id, Update{{"tiny", written}, account.home, Variant::Map{{"t", written}}}});
            account.writer->drop(account.link);
        }
        std::this_thread::sleep_until(due);
    }
    isAttacking = false;
    linkOpener.join();
    writing.join();
    for (std::thread& maker : roomMakers)
        maker.join();
    const double attackSeconds = duration<double>(steady_clock::now() - start).count();
    const milliseconds signIn = newcomers.stop();
    std::printf("%d links of the links' memory opened and %d opened again, %zu that never take in, %d writes of %zu "
                "values sent, %d rooms made (%s); %.1f s of attack; server at %.0f MB before, %.0f MB after, at most "
                "%.0f MB; newcomers signed in within %lld ms; %s; %s\n",
                opened.load(), reopened.load(), silent.size(), writes.load(), kValuesPerLargeWrite, rooms.load(),
                roomRefusal.c_str(), attackSeconds, idleMb, bystanders.memory().lastMb(), bystanders.memory().peakMb(),
                static_cast<long long>(signIn.count()), attackErrors.summary().c_str(), bystanders.summary().c_str());
    std::fflush(stdout);
    // The rooms reached the bytes of all, which is what refuses them.
    EXPECT_THAT(roomRefusal, testing::HasSubstr("the relay's rooms hold"));
    EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(250ms, 2s, kServerMb);
}
