#include "apps/vexlo-bench/Crowd.h"
#include "apps/vexlo-bench/Figures.h"
#include "apps/vexlo-bench/Runs.h"
#include "platform/cloud/SocketTransport.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/net/Server.h"
#include "service/store/SqlConnection.h"
#include "support/processes/PostgresCluster.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>
#include <utility>

#include <pthread.h>
#include <unistd.h>

namespace bench {

using firebase::Variant;
using service::Server;
using namespace protocol;

namespace {

constexpr size_t kConnections = 1000;
constexpr double kPhaseMs = 5000;
constexpr double kMsPerSecond = 1000;
constexpr double kUsPerMs = 1000;
// What a typical save changes.
constexpr const char* kSavedKeys[] = {"stack_item/ii100/amount", "item/ii7/level", "quest/qk3009/value"};

Update saveOf(const std::string& uid, int64_t serial)
{
    Variant values;
    for (const char* key : kSavedKeys)
        values.mutable_map()[key] = serial;
    return {{"bench", serial}, "/users/" + uid, std::move(values)};
}

// The processor time that each of the process's threads has had, by the thread's name, in steps of the system's clock
// tick; the main thread's under "main".
std::map<std::string, double> threadsCpuMs()
{
    static const double tickMs = kMsPerSecond / static_cast<double>(sysconf(_SC_CLK_TCK));
    static const std::string mainTask = std::to_string(getpid());
    std::map<std::string, double> byName;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name))
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The fields after the name, which ends at the last ')': user and system time are the 12th and 13th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int skipped = 0; skipped < 11; ++skipped)
            fields >> field;
        double user = 0;
        double system = 0;
        fields >> user >> system;
        byName[task.path().filename() == mainTask ? "main" : name] += (user + system) * tickMs;
    }
    return byName;
}

// The processor time of a round, in all and by whose threads did the work: the bench's own, the crowd's, whose threads
// speak for the players, and the store's thread. The server's is what is left of all but the bench's own and the
// crowd's, which on loopback also carries the kernel's work of taking in what the crowd sends.
struct RoundCpu {
    static RoundCpu now()
    {
        RoundCpu cpu;
        for (const auto& [name, ms] : threadsCpuMs()) {
            if (name == "main" || name == kBareSyncName)
                cpu.benchMs += ms;
            else if (name == Crowd::kThreadName)
                cpu.crowdMs += ms;
            else
                cpu.serverMs += ms;
            if (name == "store")
                cpu.storeMs += ms;
        }
        return cpu;
    }

    RoundCpu& operator+=(const RoundCpu& other)
    {
        benchMs += other.benchMs;
        crowdMs += other.crowdMs;
        serverMs += other.serverMs;
        storeMs += other.storeMs;
        return *this;
    }

    RoundCpu operator-(const RoundCpu& other) const
    {
        return {benchMs - other.benchMs, crowdMs - other.crowdMs, serverMs - other.serverMs, storeMs - other.storeMs};
    }

    static constexpr const char* kBareSyncName = "bare sync";

    double benchMs = 0;
    double crowdMs = 0;
    double serverMs = 0;
    double storeMs = 0;
};

// Every player saves again as soon as the last save is acknowledged. Answers how many saves there were.
int64_t saveUntil(Crowd& crowd, std::vector<int64_t>& serials, double endMs)
{
    const int64_t before = std::accumulate(serials.begin(), serials.end(), int64_t{0});
    const auto save = [&](size_t player) { crowd.send(player, saveOf(crowd.uid(player), ++serials[player])); };
    const auto start = [&] {
        for (size_t player = 0; player < crowd.size(); ++player)
            save(player);
    };
    crowd.play(start, [&](size_t player, const Reply&) {
        if (nowMs() >= endMs)
            return true;
        save(player);
        return false;
    });
    return std::accumulate(serials.begin(), serials.end(), int64_t{0}) - before;
}

// The rows of the saves, receipts included, written straight into the server's file by a connection of its own. As the
// store does, each commit goes on to the next while a thread of its own waits for the disk to take in the last, so that
// both sides wait for the disk alike and what differs between them is their own work.
class BareWrites {
public:
    BareWrites(const std::string& file, const Crowd& crowd)
        : _sql(service::SqlConnection::open(file)), _syncer([this] { sync(); })
    {
        for (size_t player = 0; player < crowd.size(); ++player) {
            _writers.push_back(crowd.uid(player) + " bench");
            for (const char* key : kSavedKeys)
                _paths.push_back("/users/" + crowd.uid(player) + '/' + key);
        }
    }

    ~BareWrites()
    {
        {
            const std::lock_guard lock(_mutex);
            _isStopping = true;
        }
        _wakeUp.notify_one();
        _syncer.join();
    }

    BareWrites(const BareWrites&) = delete;
    BareWrites& operator=(const BareWrites&) = delete;

    // Writes as many saves in as many commits, spread evenly, and answers the time taken until the last is on disk.
    // Each save takes the player's next serial, as the service's would: SQLite skips a row rewritten as it was, and
    // the service must take its own next save for a new one.
    double writeMs(int64_t saves, int64_t commits, std::vector<int64_t>& serials)
    {
        int64_t rowsChanged = 0;
        const double start = nowMs();
        for (int64_t commit = 0, save = 0; commit < commits; ++commit) {
            _sql->begin(service::SqlConnection::Access::Write);
            for (; save < saves * (commit + 1) / commits; ++save) {
                const size_t player = static_cast<size_t>(save) % _writers.size();
                const int64_t serial = ++serials[player];
                const std::string value = std::to_string(serial);
                for (size_t key = 0; key < std::size(kSavedKeys); ++key)
                    rowsChanged += _sql->run("UPDATE nodes SET value = $2 WHERE path = $1",
                                             {_paths[player * std::size(kSavedKeys) + key], value});
                rowsChanged +=
                    _sql->run("UPDATE receipts SET serial = $2 WHERE writer = $1", {_writers[player], serial});
            }
            _sql->commitBeforeDisk();
            {
                const std::lock_guard lock(_mutex);
                _isAsked = true;
            }
            _wakeUp.notify_one();
        }
        _sql->waitForDisk();
        const double elapsed = nowMs() - start;
        // An update that finds no row writes nothing, and would make the bare writes look cheaper than they are.
        if (rowsChanged != saves * static_cast<int64_t>(std::size(kSavedKeys) + 1))
            throw std::runtime_error("the bare writes found " + std::to_string(rowsChanged) + " of the saved rows");
        return elapsed;
    }

private:
    void sync()
    {
        pthread_setname_np(pthread_self(), RoundCpu::kBareSyncName);
        std::unique_lock lock(_mutex);
        for (;;) {
            _wakeUp.wait(lock, [this] { return _isAsked || _isStopping; });
            if (_isStopping)
                return;
            _isAsked = false;
            lock.unlock();
            try {
                _sql->waitForDisk();
            } catch (const std::exception&) {
                // A sync that failed fails every later wait too, and so the round's last, which reports it.
            }
            lock.lock();
        }
    }

    std::unique_ptr<service::SqlConnection> _sql;
    std::vector<std::string> _paths;
    std::vector<std::string> _writers;
    std::mutex _mutex;
    std::condition_variable _wakeUp;
    bool _isAsked = false;
    bool _isStopping = false;
    std::thread _syncer;
};

// The service's rounds and the bare ones take turns, so that a change in the machine's load falls on both alike, and
// each figure is the median of its rounds, so that a round that the machine's other work slowed does not move it. The
// first round warms the caches, the log and the links, and is left out.
void measureWrites(Server& server, Crowd& crowd, const std::string& file)
{
    constexpr int kRounds = 20;
    constexpr double kRoundMs = 500;
    // The first save of each makes the rows.
    std::vector<int64_t> serials(crowd.size());
    saveUntil(crowd, serials, 0);

    BareWrites bare(file, crowd);
    std::vector<double> perSecond;
    std::vector<double> overRaw;
    int64_t measuredSaves = 0;
    RoundCpu serviceCpu;
    RoundCpu bareCpu;
    for (int round = 0; round <= kRounds; ++round) {
        const RoundCpu before = RoundCpu::now();
        const uint64_t commitsBefore = server.service().commitCount();
        const double start = nowMs();
        const int64_t saves = saveUntil(crowd, serials, start + kRoundMs);
        const double serviceMs = nowMs() - start;
        const auto commits = static_cast<int64_t>(server.service().commitCount() - commitsBefore);
        const RoundCpu between = RoundCpu::now();
        const double bareMs = bare.writeMs(saves, commits, serials);
        const RoundCpu after = RoundCpu::now();
        if (round == 0)
            continue;
        measuredSaves += saves;
        serviceCpu += between - before;
        bareCpu += after - between;
        perSecond.push_back(static_cast<double>(saves) * kMsPerSecond / serviceMs);
        overRaw.push_back(bareMs / serviceMs);
    }

    const auto perSave = [&](double ms) { return ms * kUsPerMs / static_cast<double>(measuredSaves); };
    report("writes_per_s", percentile(perSecond, 0.5));
    report("writes_over_raw", percentile(overRaw, 0.5));
    report("writes_saves", static_cast<double>(measuredSaves));
    report("writes_store_cpu_us_per_save", perSave(serviceCpu.storeMs));
    // Processor time a save while the server is written to: the server's threads in all, the crowd's, and the bare
    // writes' for the same saves.
    report("writes_server_cpu_us_per_save", perSave(serviceCpu.serverMs));
    report("writes_crowd_cpu_us_per_save", perSave(serviceCpu.crowdMs));
    report("writes_raw_cpu_us_per_save", perSave(bareCpu.benchMs));
}

Server::Options optionsFor(const std::string& database, size_t crowd)
{
    Server::Options options{.service = {.database = database}};
    // The whole crowd comes from one address, as from behind one proxy.
    options.service.environment.linksPerAddress = static_cast<int>(crowd) + 1;
    options.service.environment.deviceSignInsPerAddress = static_cast<int>(crowd) + 1;
    options.service.environment.signUpsPerAddress = static_cast<int>(crowd) + 1;
    options.service.environment.roomsMadePerAddress = static_cast<int>(crowd) + 1;
    options.service.environment.randomSearchesPerAddress = static_cast<int>(crowd) + 1;
    options.service.environment.relayBytesPerAddress = (crowd + 1) * kMaxRelayBytesPerSecond;
    options.service.environment.relayBytesInAll = options.service.environment.relayBytesPerAddress;
    options.service.environment.writtenBytesPerAddress = (crowd + 1) * kDefaultWrittenBytesPerAccount;
    options.service.environment.writtenBytesInAll =
        std::max(options.service.environment.writtenBytesPerAddress, kDefaultWrittenBytesInAll);
    return options;
}

// Two servers on one PostgreSQL, each with a crowd of its own that saves as fast as it is answered, against the first
// alone with its crowd: the saves a second of both together over those of one. The two take turns, so that a change
// in the machine's load falls on both alike, and the figures are the medians of their rounds, the first left out.
void measureSharedDatabase()
{
    constexpr size_t kCrowd = 500;
    constexpr int kRounds = 6;
    constexpr double kTurnMs = kPhaseMs / kRounds;
    PostgresCluster cluster;
    // The servers of this process find the cluster's password here.
    setenv("PGPASSFILE", cluster.passwordFile().c_str(), 1);
    // Servers on one database count the new accounts of an address together: both crowds come from one address.
    Server first(optionsFor(cluster.url(), 2 * kCrowd));
    Server second(optionsFor(cluster.url(), 2 * kCrowd));
    Crowd one(first.port(), kCrowd);
    Crowd two(second.port(), kCrowd);
    // The first save of each makes the rows.
    std::vector<int64_t> serialsOne(kCrowd);
    std::vector<int64_t> serialsTwo(kCrowd);
    saveUntil(one, serialsOne, 0);
    saveUntil(two, serialsTwo, 0);

    std::vector<double> alonePerSecond;
    std::vector<double> togetherOverAlone;
    for (int round = 0; round <= kRounds; ++round) {
        double start = nowMs();
        const auto aloneSaves = static_cast<double>(saveUntil(one, serialsOne, start + kTurnMs));
        const double alone = aloneSaves * kMsPerSecond / (nowMs() - start);

        start = nowMs();
        int64_t besideSaves = 0;
        std::thread beside([&] { besideSaves = saveUntil(two, serialsTwo, start + kTurnMs); });
        auto togetherSaves = static_cast<double>(saveUntil(one, serialsOne, start + kTurnMs));
        beside.join();
        togetherSaves += static_cast<double>(besideSaves);
        const double together = togetherSaves * kMsPerSecond / (nowMs() - start);
        if (round == 0)
            continue;
        alonePerSecond.push_back(alone);
        togetherOverAlone.push_back(together / alone);
    }
    report("shared_postgres_writes_per_s", percentile(alonePerSecond, 0.5));
    report("two_servers_writes_over_one", percentile(togetherOverAlone, 0.5));
}

void fillBestList(Crowd& admin, const std::string& list, int64_t entries, int64_t& serial)
{
    constexpr int64_t kEntriesPerUpdate = 5000;
    // A prime, which scatters the scores.
    constexpr int64_t kScatter = 1'000'003;
    for (int64_t next = 0; next < entries;) {
        Variant values;
        for (const int64_t end = std::min(entries, next + kEntriesPerUpdate); next < end; ++next)
            values.mutable_map()["u" + std::to_string(entries + next)] =
                Variant::Map{{"score", next * next % kScatter}, {"nick", "player"}};
        admin.play([&] { admin.send(0, Update{{"bench", ++serial}, list, values}); }, [](auto...) { return true; });
    }
}

void measureBestLists(Server& server)
{
    constexpr int kReads = 300;
    constexpr uint32_t kShown = 100;
    Crowd admin(server.port(), 1);
    server.service().addOperator(admin.uid(0));
    int64_t serial = 0;
    fillBestList(admin, "/ranking/ri1/best", 1000, serial);
    fillBestList(admin, "/ranking/ri2/best", 1'000'000, serial);

    const auto timeRead = [&](const char* list) {
        const double start = nowMs();
        admin.play([&] { admin.send(0, Read{list, "score", kShown}); }, [](auto...) { return true; });
        return nowMs() - start;
    };
    std::vector<double> shortList;
    std::vector<double> longList;
    for (int i = 0; i < kReads; ++i) {
        shortList.push_back(timeRead("/ranking/ri1/best"));
        longList.push_back(timeRead("/ranking/ri2/best"));
    }
    report("top_list_growth", percentile(longList, 0.5) / percentile(shortList, 0.5));
}

// Every player sends 20 events a second, each carrying the time at which it was sent.
void measureRelay(Crowd& crowd)
{
    constexpr uint8_t kRoomSize = 4;
    constexpr double kEventIntervalMs = 50;
    constexpr auto kEventsEach = static_cast<size_t>(kPhaseMs / kEventIntervalMs);

    const auto join = [&] {
        for (size_t player = 0; player < crowd.size(); ++player)
            crowd.send(player, JoinRoom{JoinMode::RandomOrCreate, {}, "player", {true, true, kRoomSize, 0, 0, {}}, {}});
    };
    crowd.play(join, [](size_t, const Reply& reply) { return std::holds_alternative<RoomEntered>(reply.body); });

    std::vector<std::vector<double>> delays(crowd.size());
    const auto sendEvents = [&] {
        const double start = nowMs();
        for (size_t n = 0; n < kEventsEach * crowd.size(); ++n) {
            const double due = start + static_cast<double>(n) * kEventIntervalMs / static_cast<double>(crowd.size());
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - nowMs()));
            crowd.send(n % crowd.size(), RoomEvent{0, 1, false, {}, std::to_string(nowMs())});
        }
    };
    crowd.play(sendEvents, [&](size_t player, const Reply& reply) {
        if (const auto* event = std::get_if<RoomEvent>(&reply.body))
            delays[player].push_back(nowMs() - std::stod(event->content));
        return delays[player].size() == kEventsEach * (kRoomSize - 1);
    });

    std::vector<double> all;
    for (const std::vector<double>& ofPlayer : delays)
        all.insert(all.end(), ofPlayer.begin(), ofPlayer.end());
    report("relay_p99_ms", percentile(std::move(all), 0.99));
}

// One link of a hostile account, which sends what it likes and drops what comes back unread.
class HostileLink final : public LinkObserver {
public:
    static std::shared_ptr<HostileLink> open(cloud::SocketTransport& transport, const std::string& secret)
    {
        auto link = std::make_shared<HostileLink>();
        link->_link = transport.connect(link);
        link->waitFor(1);
        link->send(SignInWithDevice{secret});
        link->waitFor(2);
        return link;
    }

    void send(Request::Body body) { _link->send(encode(Request{++_lastId, std::move(body)})); }

    void onOpened() override { ++_heard; }
    void onMessage(std::string) override { ++_heard; }
    void onClosed(const std::string&) override {}

private:
    void waitFor(size_t heard) const
    {
        for (const double end = nowMs() + 10'000; _heard < heard;
             std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            if (nowMs() > end)
                throw std::runtime_error("a hostile link could not sign in");
    }

    std::unique_ptr<Link> _link;
    std::atomic<size_t> _heard = 0;
    uint64_t _lastId = 1;
};

double residentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// One account fills its own record with small values for as long as its quota lets it, then floods the store with
// reads of it over 12 links, keeps 64 listeners of as many limits on it while it writes below it, and makes and leaves
// rooms, while three others hold rooms open; meanwhile an honest player saves every 75 ms. Run first, on a server of
// its own, so that the process's memory is the server's and little else.
void measureAttack(const std::string& scratchFolder)
{
    constexpr int kMostValues = 240'000;
    constexpr int kValuesPerWrite = 5'000;
    constexpr int kReadLinks = 12;
    constexpr int kReadsPerLink = 83;
    constexpr int kHonestSaves = 150;
    constexpr auto kSaveInterval = std::chrono::milliseconds(75);
    constexpr size_t kRoomHolders = 3;
    constexpr int kLinksPerRoomHolder = 21;

    // All the links come from one address, as from behind one proxy.
    Server::Options options{.service = {.database = scratchFolder + "/attack.sqlite"}};
    options.service.environment.linksPerAddress = 200;
    options.service.environment.deviceSignInsPerAddress = 200;
    options.service.environment.signUpsPerAddress = 200;
    options.service.environment.roomsMadePerAddress = 200;
    Server server(std::move(options));
    Crowd attacker(server.port(), 1);
    const std::string secret = attacker.secret(0);
    const std::string home = "/users/" + attacker.uid(0);
    int stored = 0;
    try {
        for (int64_t part = 0; stored < kMostValues; ++part) {
            Variant values;
            for (int64_t i = stored; i < stored + kValuesPerWrite; ++i)
                values.mutable_map()["p" + std::to_string(part) + "/v" + std::to_string(i)] = i;
            attacker.play(
                [&] {
                    attacker.send(0, Update{{"bench", part + 1}, home, values});
                },
                [](auto...) { return true; });
            stored += kValuesPerWrite;
        }
    } catch (const std::exception&) {
        // The write that would have taken the record past its quota was refused; the record holds what came before.
    }
    report("attack_record_values", stored);

    Crowd honest(server.port(), 1);
    std::atomic<bool> isOver = false;
    std::atomic<double> peakMb = residentMb();
    std::thread sampler([&] {
        while (!isOver) {
            peakMb = std::max(peakMb.load(), residentMb());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    cloud::SocketTransport transport(cloud::ServerAddress::parse("ws://127.0.0.1:" + std::to_string(server.port())));
    std::vector<std::shared_ptr<HostileLink>> links;
    for (int link = 0; link < kReadLinks; ++link) {
        links.push_back(HostileLink::open(transport, secret));
        for (int read = 0; read < kReadsPerLink; ++read)
            links.back()->send(Read{home, {}, 0});
    }
    // Listeners that differ only in their limit, each of which wants nearly all of a part of the record.
    const auto listening = HostileLink::open(transport, secret);
    for (size_t listener = 0; listener < kMaxListeners; ++listener)
        listening->send(Listen{{home + "/p0", {}, static_cast<uint32_t>(kValuesPerWrite - listener)}});
    // Three other accounts hold rooms of two open for a random search, each from as many links as it likes.
    Crowd holders(server.port(), kRoomHolders);
    std::vector<std::shared_ptr<HostileLink>> holding;
    for (size_t holder = 0; holder < kRoomHolders; ++holder) {
        for (int link = 0; link < kLinksPerRoomHolder; ++link) {
            holding.push_back(HostileLink::open(transport, holders.secret(holder)));
            holding.back()->send(JoinRoom{JoinMode::Create, {}, "holder", {true, true, 2, 0, 0, {}}, {}});
        }
    }
    const auto writing = HostileLink::open(transport, secret);
    const auto rooms = HostileLink::open(transport, secret);

    std::vector<double> latencies;
    int64_t serial = 0;
    for (int save = 0; save < kHonestSaves; ++save) {
        const auto due = std::chrono::steady_clock::now() + kSaveInterval;
        writing->send(Update{{"bench", ++serial}, home + "/p0", Variant::Map{{"v0", serial}}});
        for (int room = 0; room < 10; ++room) {
            rooms->send(JoinRoom{JoinMode::Create, {}, "player", {true, true, 4, 0, 0, {}}, {}});
            rooms->send(LeaveRoom{true});
        }
        const double start = nowMs();
        honest.play([&] { honest.send(0, saveOf(honest.uid(0), serial)); }, [](auto...) { return true; });
        latencies.push_back(nowMs() - start);
        std::this_thread::sleep_until(due);
    }
    isOver = true;
    sampler.join();
    report("attack_honest_p99_ms", percentile(std::move(latencies), 0.99));
    report("attack_peak_rss_mb", peakMb);
}

} // namespace

void runServer(const std::string& scratchFolder)
{
    Server::raiseFileLimit();
    measureAttack(scratchFolder);
    {
        const std::string file = scratchFolder + "/bench.sqlite";
        // The operator of the best lists comes from the crowd's address too.
        Server server(optionsFor(file, kConnections));
        Crowd crowd(server.port(), kConnections);
        measureWrites(server, crowd, file);
        measureBestLists(server);
        measureRelay(crowd);
    }
    measureSharedDatabase();
}

void runWrites(const std::string& scratchFolder)
{
    Server::raiseFileLimit();
    const std::string file = scratchFolder + "/bench.sqlite";
    Server server(optionsFor(file, kConnections));
    Crowd crowd(server.port(), kConnections);
    measureWrites(server, crowd, file);
}

} // namespace bench
