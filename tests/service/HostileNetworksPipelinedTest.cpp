#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using namespace protocol;
using firebase::Variant;

namespace {

constexpr auto kHonestP99 = 250ms;
constexpr auto kHonestMax = 2s;
constexpr auto kSignInTime = 2s;
constexpr double kServerPeakMb = 512;
constexpr auto kAttackTime = 4s;

// What a link sends, given the serial of the request on it and its account's home.
struct Shape {
    const char* name;
    std::function<Request::Body(int serial, const std::string& home)> make;
    // The id of each link's first request; the rest count up from it.
    uint64_t firstId = 1'000'000;
};

struct AttackLink {
    Attacker* attacker;
    size_t link;
    std::string home;
};

// Accounts of many /24 networks, each address with accounts of its own and each account with links of its own, every
// link keeping as many requests unanswered as the game keeps on the way.
class Networks {
public:
    Networks(Deployment& deployment, int networks, int addressesEach, int accountsEach, int linksEach,
             int firstNetwork = 1)
    {
        for (int network = firstNetwork - 1; network < firstNetwork - 1 + networks; ++network) {
            for (int host = 1; host <= addressesEach; ++host) {
                Attacker& attacker = *_attackers.emplace_back(std::make_unique<Attacker>(
                    deployment.url(), "127.41." + std::to_string(network + 1) + "." + std::to_string(host)));
                for (int account = 0; account < accountsEach; ++account) {
                    const std::string secret = randomDigits(kSecretLength);
                    for (int link = 0; link < linksEach; ++link) {
                        const size_t number = attacker.open().value();
                        if (attacker.signIn(number, secret) != 0)
                            throw std::runtime_error("an attacker could not sign in");
                        _links.push_back({&attacker, number, "/users/" + deviceUserId(secret)});
                    }
                }
            }
        }
    }

    // Sends the shape on every link for the attack's time, with `window` requests (or pairs) unanswered on each.
    // Answers how many were answered with success; prints how many failed and how many links the server closed.
    int attack(const Shape& shape, size_t window)
    {
        std::atomic<int> succeeded = 0;
        std::atomic<int> failed = 0;
        std::atomic<int> closed = 0;
        UntilDeadline crowd(kAttackTime);
        for (const AttackLink& link : _links) {
            crowd.start([&, link] {
                std::set<uint64_t> open;
                uint64_t next = shape.firstId;
                int serial = 0;
                while (crowd.isOn()) {
                    while (open.size() < window && crowd.isOn()) {
                        const uint64_t id = next++;
                        link.attacker->send(link.link, {id, shape.make(serial, link.home)});
                        open.insert(id);
                        ++serial;
                    }
                    const std::optional<Answer> answer = link.attacker->answer(link.link, 3s);
                    if (!answer) {
                        if (!link.attacker->isOpen(link.link)) {
                            ++closed;
                            return;
                        }
                        open.clear();
                        continue;
                    }
                    if (open.erase(answer->id) == 0)
                        continue;
                    if (answer->error != 0) {
                        const std::lock_guard lock(_mutex);
                        if (_firstRefusal.empty())
                            _firstRefusal = answer->message;
                    }
                    ++(answer->error == 0 ? succeeded : failed);
                }
            });
        }
        crowd.join();
        for (const AttackLink& link : _links)
            link.attacker->drop(link.link);
        std::printf("%s: %d answered with success, %d refused (the first: %s), %d of %zu links closed\n", shape.name,
                    succeeded.load(), failed.load(), _firstRefusal.substr(0, 160).c_str(), closed.load(),
                    _links.size());
        return succeeded;
    }

private:
    std::mutex _mutex;
    std::string _firstRefusal;
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<AttackLink> _links;
};

class HostileNetworksPipelined : public testing::Test {
protected:
    void expectHarmless(Networks& networks, const Shape& shape, size_t window)
    {
        SCOPED_TRACE(shape.name);
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        networks.attack(shape, window);
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        std::printf("  sign-in at most %lld ms; %s\n", static_cast<long long>(slowestSignIn.count()),
                    bystanders.summary().c_str());
        std::fflush(stdout);
        EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    }

    Deployment deployment{Topology::SocketOnSqlite,
                          {"--device-sign-ins-per-address", "600", "--sign-ups-per-address", "600"}};
};

// Every kind of request in turn, each with the longest path that may be written or read in the account's own record,
// ordered by the longest path below it, with the largest ids, as many on the way as a link may have, from hundreds of
// addresses of 40 networks: the honest player waits about as long as beside 40 networks, however many addresses and
// accounts they hold.
TEST_F(HostileNetworksPipelined, EveryKindAtTheLongestPathsAndIds)
{
    // A path and an order below it that together come to the longest path and the deepest.
    constexpr size_t kOrderBytes = 100;
    const auto longest = [](const std::string& home, int serial) {
        std::string path = home;
        while (path.size() + 64 + 4 + kOrderBytes < kMaxPathBytes)
            path += "/" + std::string(60, 'p');
        return path + "/" + std::string(kMaxPathBytes - kOrderBytes - path.size() - 6, 'q') +
               std::to_string(serial % 100 + 100);
    };
    const std::string order =
        std::string(32, 'o') + "/" + std::string(32, 'o') + "/" + std::string(kOrderBytes - 67, 'o');
    struct Crowd {
        const char* name;
        int addressesEach;
        int accountsEach;
    };
    const Crowd crowds[] = {{"8 addresses of each of 40 networks, one account each", 8, 1},
                            {"4 addresses of each of 40 networks, two accounts each", 4, 2}};
    int firstNetwork = 1;
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.name);
        std::printf("%s\n", crowd.name);
        Networks networks(deployment, 40, crowd.addressesEach, crowd.accountsEach, 1, firstNetwork);
        firstNetwork += 40;
        expectHarmless(networks,
                       {"every kind in turn",
                        [&](int serial, const std::string& home) -> Request::Body {
                            const std::string path = longest(home, serial);
                            switch (serial % 6) {
                            case 0: return Read{.path = path, .orderedBy = order, .limit = 0xffffffffu};
                            case 1: return Listen{Read{.path = path, .orderedBy = order, .limit = 1}};
                            case 2:
                                return Update{{std::string(64, 'c'), INT64_MAX - serial},
                                              path.substr(0, path.rfind('/')),
                                              Variant::Map{{path.substr(path.rfind('/') + 1), int64_t{serial}}}};
                            case 3:
                                return Swap{{std::string(64, 's'), INT64_MAX - serial},
                                            path,
                                            int64_t{serial - 6},
                                            int64_t{serial}};
                            case 4: return Unlisten{};
                            default: return RelayHello{};
                            }
                        },
                        UINT64_MAX - 1'000'000},
                       kMaxRequestsInFlight);
    }
}

} // namespace
