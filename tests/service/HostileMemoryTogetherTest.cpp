// One attacker of 40 networks takes each of the server's wholes of memory at once, while an honest player saves beside
// it: links that ask for much and read nothing, links that hold part of a message and go quiet, rooms at the bound of
// the bytes that rooms hold, and links that never take in asking for large records that are read again and again.
// Each whole is within its own bound in a test of its own; here they come together, and the server with them stays
// within 512 MB.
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
constexpr double kServerMb = kIsSanitized ? 1536 : 512;
constexpr int kNetworks = 40;
// The attacker's addresses: 8 in each network, the first four for the links of the links' memory.
std::string address(int network, int number)
{
    return "127.73." + std::to_string(network) + '.' + std::to_string(number);
}

// Links that ask 16 times for a value of three texts at their bound, and read nothing.
constexpr int kReadNothingLinks = 400 / kShare;
// Links that begin a message as long as a message may be, and go quiet 2 KB into it.
constexpr int kPartialLinks = 6'000 / kShare;
// Accounts whose records of 9,000 texts of 300 bytes, 3 MB, links that never take in ask for again and again.
constexpr int kRecordAccounts = 16;
constexpr int kRecordValues = 9'000;
constexpr size_t kRecordValueBytes = 300;
constexpr int kValuesPerWrite = 450;
constexpr int kSilentLinksPerAccount = 3;
constexpr int kReadsPerSilentLink = 32;
// Rooms of each network at most, each at the property bound, with a name of 128 bytes.
constexpr int kRoomsPerNetwork = 400;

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
    Attacker first(url, address(network, 5));
    Attacker second(url, address(network, 6));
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
    // Whether the player came in, keeping its place as it leaves.
    const auto enter = [&](const std::pair<Attacker*, size_t>& player, JoinRoom request) {
        auto [attacker, link] = player;
        attacker->send(link, {0, std::move(request)});
        const std::optional<Reply> reply = attacker->receive(link);
        if (!reply)
            return false;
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
                if (attacker->signIn(link, randomDigits(kSecretLength)) != 0)
                    return made;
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

} // namespace

TEST(HostileMemoryTogether, WholesOfOneAttackerAtOnceKeepTheServerWithinItsMemory)
{
    service::Server::raiseFileLimit();
    // The bounds of each address and network on rooms and accounts are not what this measures: the attacker's
    // networks may make rooms up to the bytes of all.
    Deployment deployment(Topology::SocketOnSqlite,
                          withoutWrittenBytesBound({"--rooms-made-per-address", "1000", "--device-sign-ins-per-address",
                                                    "1000", "--sign-ups-per-address", "5000"}));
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

    // The rooms, a thread for each network.
    std::atomic<int> rooms = 0;
    std::atomic<int> done = 0;
    std::mutex refusalMutex;
    std::string roomRefusal;
    std::vector<std::thread> roomMakers;
    for (int network = 0; network < kNetworks; ++network)
        roomMakers.emplace_back([&, network] {
            std::string refusal;
            rooms += makeRooms(deployment.url(), network, refusal);
            // A refusal for the rooms' bytes is kept over another network's refusal of any other bound.
            const std::lock_guard lock(refusalMutex);
            if (!refusal.empty() && roomRefusal.find("rooms hold") == std::string::npos)
                roomRefusal = refusal;
            ++done;
        });

    // The links of the links' memory: those that read nothing first, then those partway into a message.
    asio::io_context linkContext;
    std::vector<std::unique_ptr<WireLink>> links;
    std::atomic<int> opened = 0;
    std::thread linkOpener([&] {
        const std::string head = frameHead(kMaxRequestBytes);
        const std::string payload(2 * 1024, 'x');
        for (int i = 0; i < kReadNothingLinks + kPartialLinks; ++i) {
            auto& link = *links.emplace_back(std::make_unique<WireLink>(linkContext));
            try {
                openWireLink(link, server, address(i % kNetworks, 1 + i / kNetworks % 4));
            } catch (const boost::system::system_error&) {
                continue;
            }
            ++opened;
            boost::system::error_code error;
            if (i >= kReadNothingLinks) {
                asio::write(link.next_layer(), asio::buffer(head), error);
                asio::write(link.next_layer(), asio::buffer(payload), error);
                continue;
            }
            link.write(asio::buffer(encode({1, SignInWithDevice{randomDigits(kSecretLength)}})), error);
            boost::beast::flat_buffer answer;
            link.read(answer, error);
            for (uint64_t id = 2; id < 18 && !error; ++id)
                link.write(asio::buffer(encode({id, Read{.path = "/server/common/large", .orderedBy = {}}})), error);
        }
        ++done;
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
                link.write(asio::buffer(
                               encode({static_cast<uint64_t>(3 + read), Read{.path = account.home, .orderedBy = {}}})),
                           error);
        }

    // A tiny write to each record every 200 ms has it read again for its listeners, until the links and rooms are all
    // made, and for 5 seconds more; two minutes at most.
    uint64_t id = 1'000;
    int written = 0;
    std::optional<steady_clock::time_point> until;
    for (const auto last = steady_clock::now() + 120s; !until || steady_clock::now() < *until;) {
        if (!until && (done == kNetworks + 1 || steady_clock::now() > last))
            until = steady_clock::now() + 5s;
        const auto due = steady_clock::now() + 200ms;
        ++written;
        for (RecordAccount& account : accounts) {
            account.writer->send(account.link,
                                 {++id, Update{{"tiny", written}, account.home, Variant::Map{{"t", written}}}});
            account.writer->drop(account.link);
        }
        std::this_thread::sleep_until(due);
    }
    linkOpener.join();
    for (std::thread& maker : roomMakers)
        maker.join();
    const double attackSeconds = duration<double>(steady_clock::now() - start).count();
    const milliseconds signIn = newcomers.stop();
    std::printf("%d links of the links' memory opened, %zu that never take in, %d rooms made (%s); %.1f s of attack; "
                "server at %.0f MB before, %.0f MB after, at most %.0f MB; newcomers signed in within %lld ms; %s\n",
                opened.load(), silent.size(), rooms.load(), roomRefusal.c_str(), attackSeconds, idleMb,
                bystanders.memory().lastMb(), bystanders.memory().peakMb(), static_cast<long long>(signIn.count()),
                bystanders.summary().c_str());
    std::fflush(stdout);
    // The rooms reached the bytes of all, which is what refuses them.
    EXPECT_THAT(roomRefusal, testing::HasSubstr("the relay's rooms hold"));
    EXPECT_LE(signIn, 2s * kSanitizedTimeFactor);
    bystanders.expectUnhurt(250ms * kSanitizedTimeFactor, 2s * kSanitizedTimeFactor, kServerMb);
}
