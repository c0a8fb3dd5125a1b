#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr double kServerPeakMb = 512;
// A read of the whole record takes seconds under a sanitizer: each account still reads it several times.
constexpr auto kAttackTime = kIsSanitized ? 36s : 12s;
// Each record is read in several parts, so each read holds its snapshot over several turns of the store.
constexpr int kChildren = 4 * static_cast<int>(protocol::kMaxValuesPerPart);
// What one write of an attacker puts in, again and again in the same place: about 300 KB each time.
constexpr int kWrittenValues = 1'000;
constexpr size_t kWrittenBytes = 300;
// While the snapshots that began before the log reached its bound finish, it takes in what is written meanwhile: here
// some tenths of a second of the attackers' writes, which come to tens of MB a second. Under a sanitizer a part of a
// read takes several times as long, so the snapshots take longer to finish while the writes go on.
constexpr int64_t kLogSlack = protocol::kMaxUnfoldedLogBytes * (kIsSanitized ? 2 : 1);

// An account of its own address with a large record, which one link reads whole again and again while another writes
// beside it.
class SnapshotHolder {
public:
    SnapshotHolder(Deployment& deployment, const std::string& address)
        : _attacker(deployment.url(), address), _secret(protocol::randomDigits(protocol::kSecretLength)),
          _home("/users/" + protocol::deviceUserId(_secret))
    {
        for (size_t& link : _links) {
            link = _attacker.open().value();
            if (_attacker.signIn(link, _secret) != 0)
                throw std::runtime_error("the attacker could not sign in");
        }
        for (int first = 0; first < kChildren; first += 5'000) {
            Variant values;
            for (int child = first; child < std::min(kChildren, first + 5'000); ++child)
                values.mutable_map()["c" + std::to_string(child)] = Variant::Map{{"n", int64_t{child}}};
            expectDone(send(kWriter, protocol::Update{{"filler", ++_serial}, _home + "/kids", values}));
        }
    }

    // Until `until`, reads the record and checks that it came whole and right.
    void read(std::chrono::steady_clock::time_point until)
    {
        while (std::chrono::steady_clock::now() < until) {
            const protocol::Answer answer = send(kReader, protocol::Read{.path = _home + "/kids"});
            ASSERT_EQ(answer.error, 0) << answer.message;
            ASSERT_TRUE(answer.value.is_map());
            ASSERT_EQ(answer.value.map().size(), static_cast<size_t>(kChildren));
            for (int child = 0; child < kChildren; child += 997) {
                const Variant& node = answer.value.map().at("c" + std::to_string(child));
                ASSERT_EQ(node.map().at("n"), Variant(int64_t{child}));
            }
            ++_reads;
        }
    }

    // Until `until`, rewrites the same values of its record elsewhere, each time with new texts.
    void write(std::chrono::steady_clock::time_point until)
    {
        for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
            Variant values;
            const std::string text(kWrittenBytes, static_cast<char>('a' + round % 26));
            for (int value = 0; value < kWrittenValues; ++value)
                values.mutable_map()["w" + std::to_string(value)] = text;
            expectDone(send(kWriter, protocol::Update{{"filler", ++_serial}, _home + "/scratch", values}));
        }
    }

    int reads() const { return _reads; }

private:
    static constexpr size_t kReader = 0;
    static constexpr size_t kWriter = 1;

    protocol::Answer send(size_t link, protocol::Request::Body body)
    {
        _attacker.send(_links[link], {++_lastId, std::move(body)});
        return _attacker.answer(_links[link]).value_or(protocol::Answer::failure(-1, "no answer"));
    }

    static void expectDone(const protocol::Answer& answer) { EXPECT_EQ(answer.error, 0) << answer.message; }

    Attacker _attacker;
    std::string _secret;
    std::string _home;
    size_t _links[2] = {};
    std::atomic<uint64_t> _lastId = 100;
    int64_t _serial = 0;
    std::atomic<int> _reads = 0;
};

// The largest that a file has been while it was watched.
class FileSizeSampler {
public:
    explicit FileSizeSampler(std::string file)
        : _thread([this, file = std::move(file)] {
              while (!_isStopping) {
                  struct stat status {};
                  if (stat(file.c_str(), &status) == 0)
                      _peak = std::max<int64_t>(_peak, status.st_size);
                  std::this_thread::sleep_for(10ms);
              }
          })
    {
    }
    ~FileSizeSampler() { stop(); }

    void stop()
    {
        _isStopping = true;
        if (_thread.joinable())
            _thread.join();
    }
    int64_t peak() const { return _peak; }

private:
    std::atomic<int64_t> _peak = 0;
    std::atomic<bool> _isStopping = false;
    std::thread _thread;
};

} // namespace

// Accounts of two networks keep reads in parts of their own large records going one after another, so that some
// snapshot of the store is open at every moment, while they and an honest player write. The log of writes that SQLite
// keeps beside the file can be folded back only where no snapshot from before its end is open; it stays within its
// bound, and the reads are still answered, whole and as they were written.
TEST(HostileSnapshots, OverlappingReadsInPartsKeepTheLogOfWritesBounded)
{
    // Four accounts write here as much as many networks may write within their shares together, tens of MB a second:
    // the log's bound holds whatever all accounts bring to the store.
    Deployment deployment(Topology::SocketOnSqlite, withoutWrittenBytesBound());
    std::vector<std::unique_ptr<SnapshotHolder>> holders;
    for (const char* address : {"127.0.10.1", "127.0.10.2", "127.0.11.1", "127.0.11.2"})
        holders.push_back(std::make_unique<SnapshotHolder>(deployment, address));

    Bystanders bystanders(deployment);
    FileSizeSampler log(deployment.databaseFile() + "-wal");
    const auto until = std::chrono::steady_clock::now() + kAttackTime;
    std::vector<std::thread> threads;
    for (const auto& holder : holders) {
        threads.emplace_back([&holder, until] { holder->read(until); });
        threads.emplace_back([&holder, until] { holder->write(until); });
    }
    for (std::thread& thread : threads)
        thread.join();
    log.stop();

    std::printf("log of writes at most %.1f MB; %s\n", static_cast<double>(log.peak()) / (1 << 20),
                bystanders.summary().c_str());
    EXPECT_LE(log.peak(), static_cast<int64_t>(protocol::kMaxUnfoldedLogBytes) + kLogSlack);
    for (const auto& holder : holders) {
        std::printf("%d reads of %d values\n", holder->reads(), kChildren);
        EXPECT_GE(holder->reads(), 3) << "reads in parts were kept waiting";
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
}
