#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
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
constexpr int kMostRequests = 4'000;
// Addresses in networks of their own, each with one account of two links.
constexpr int kNetworks = 16;
constexpr int kAddressesEach = 2;
constexpr int kLinksEach = 2;
// A node of the attacker's own record, of many small children.
constexpr int kChildren = 2'000;

// One attacking account: its secret, its e-mail and password, and its uid once signed in.
struct Member {
    size_t attacker = 0;
    std::vector<size_t> links;
    std::string uid;
    std::string token;
    std::string email;
};

// What each link of an account sends, time after time, given the member and the request's serial.
struct Shape {
    const char* name;
    std::function<Request::Body(const Member&, int serial)> make;
};

Variant manyChildren(int count)
{
    Variant values;
    for (int child = 0; child < count; ++child)
        values.mutable_map()["c" + std::to_string(child)] = Variant::Map{{"score", int64_t{child}}};
    return values;
}

// The deepest path that a request may name, below a node that nobody wrote.
std::string deepestPath(const std::string& uid, int serial)
{
    std::string path = "/users/" + uid + "/nothing" + std::to_string(serial % 97);
    for (int depth = 3; depth < kMaxDepth; ++depth)
        path += "/k" + std::to_string(depth);
    return path;
}

class HostileShapes : public testing::Test {
protected:
    HostileShapes()
    {
        for (int network = 0; network < kNetworks; ++network) {
            for (int address = 0; address < kAddressesEach; ++address) {
                _attackers.push_back(std::make_unique<Attacker>(
                    deployment.url(), "127.41." + std::to_string(network) + "." + std::to_string(address + 1)));
                Member& member = _members.emplace_back();
                member.attacker = _attackers.size() - 1;
                member.email = "shape" + std::to_string(network) + "-" + std::to_string(address) + "@example.com";
                Attacker& attacker = *_attackers.back();
                for (int link = 0; link < kLinksEach; ++link)
                    member.links.push_back(attacker.open().value());
                attacker.send(member.links[0], {1, SignUp{member.email, kPassword}});
                const std::optional<Answer> made = attacker.answer(member.links[0]);
                if (!made || made->error != 0)
                    throw std::runtime_error("the attacker could not sign up");
                member.uid = made->value.map().at("uid").string_value();
                member.token = made->value.map().at("token").string_value();
                for (size_t link = 1; link < member.links.size(); ++link) {
                    attacker.send(member.links[link], {1, Resume{member.token}});
                    if (const auto resumed = attacker.answer(member.links[link]); !resumed || resumed->error != 0)
                        throw std::runtime_error("the attacker could not resume");
                }
                attacker.send(
                    member.links[0],
                    {2, Update{{member.email, 1}, "/users/" + member.uid + "/many", manyChildren(kChildren)}});
                if (const auto written = attacker.answer(member.links[0]); !written || written->error != 0)
                    throw std::runtime_error("the attacker could not write its node: " +
                                             (written ? written->message : "no answer"));
            }
        }
    }

    // Answers how many requests were answered, and prints the slowest answer.
    int attack(const Shape& shape)
    {
        std::vector<std::thread> threads;
        std::atomic<int> answered = 0;
        std::atomic<int> failed = 0;
        std::atomic<int> slowestMs = 0;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (const Member& member : _members) {
            for (size_t link : member.links) {
                threads.emplace_back([&, link] {
                    Attacker& attacker = *_attackers[member.attacker];
                    for (int serial = 0; serial < kMostRequests && std::chrono::steady_clock::now() < until; ++serial) {
                        const auto start = std::chrono::steady_clock::now();
                        attacker.send(link, {1'000 + static_cast<uint64_t>(serial), shape.make(member, serial)});
                        const std::optional<Answer> answer = attacker.answer(link);
                        if (!answer)
                            return;
                        ++answered;
                        failed += answer->error != 0;
                        const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - start)
                                                            .count());
                        for (int seen = slowestMs; ms > seen && !slowestMs.compare_exchange_weak(seen, ms);) {
                        }
                    }
                });
            }
        }
        for (std::thread& thread : threads)
            thread.join();
        std::printf("%s: %d answered, %d of them refused, the slowest within %d ms\n", shape.name, answered.load(),
                    failed.load(), slowestMs.load());
        return answered;
    }

    void expectHarmless(const std::vector<Shape>& shapes)
    {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.name);
            Bystanders bystanders(deployment);
            SigningIn signingIn(deployment);
            EXPECT_GT(attack(shape), 0);
            const std::chrono::milliseconds slowestSignIn = signingIn.stop();
            std::printf("  sign-in at most %lld ms; files open %zu; %s\n",
                        static_cast<long long>(slowestSignIn.count()), filesOpenBy(deployment.server().pid()),
                        bystanders.summary().c_str());
            EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
            bystanders.expectUnhurt(kHonestP99 * kSanitizedTimeFactor, kHonestMax * kSanitizedTimeFactor,
                                    kServerPeakMb);
            std::fflush(stdout);
        }
    }

    static inline const std::string kPassword = "a long password 1";
    Deployment deployment{Topology::SocketOnSqlite, withoutWrittenBytesBound({"--device-sign-ins-per-address", "600",
                                                                              "--sign-ups-per-address", "600"})};
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<Member> _members;
};

// Requests that are refused, or that cost little each, sent back to back from many networks: is the refusal itself
// cheap, and does a cheap request stay cheap when it names the deepest path or the largest value that it may?
TEST_F(HostileShapes, RequestsOfManyNetworksThatCostLittleEachLeaveOthersTheirPace)
{
    const Variant large = manyChildren(kMaxValuesPerWrite - 1);
    const std::vector<Shape> shapes = {
        {"writes of nearly the most values to another account's record",
         [&](const Member& member, int serial) -> Request::Body {
             return Update{{member.email + "w", serial + 10}, "/users/someone-else/many", large};
         }},
        {"reads of another account's node",
         [&](const Member&, int) -> Request::Body { return Read{.path = "/users/" + _members[0].uid + "/many"}; }},
        {"reads of the deepest path below nothing",
         [](const Member& member, int serial) -> Request::Body {
             return Read{.path = deepestPath(member.uid, serial)};
         }},
        {"writes at the deepest path",
         [](const Member& member, int serial) -> Request::Body {
             Variant value;
             value.mutable_map()["k"] = int64_t{serial};
             const std::string path = deepestPath(member.uid, serial);
             return Update{{member.email + "d", serial + 10}, path.substr(0, path.rfind('/')), value};
         }},
        {"swaps of the own node with a wrong expected value",
         [](const Member& member, int serial) -> Request::Body {
             return Swap{
                 {member.email + "s", serial + 10}, "/users/" + member.uid + "/many", int64_t{serial}, int64_t{serial}};
         }},
        {"reads of the own node ordered by a child, the last one",
         [](const Member& member, int) -> Request::Body {
             return Read{.path = "/users/" + member.uid + "/many", .orderedBy = "score", .limit = 1};
         }},
        {"resumes of the own token", [](const Member& member, int) -> Request::Body { return Resume{member.token}; }},
        {"sign-ins with the own password",
         [](const Member& member, int) -> Request::Body {
             return SignInWithPassword{member.email, kPassword};
         }},
        {"sign-ups of the own e-mail",
         [](const Member& member, int) -> Request::Body {
             return SignUp{member.email, kPassword};
         }},
    };
    expectHarmless(shapes);
}

// Each address comes back again and again on new links that take up its account's sign-in, as a client that loses
// its link does, and hangs them up at once or leaves them to the cap of links of its account.
TEST_F(HostileShapes, ReconnectsThatTakeUpASignInLeaveOthersTheirPace)
{
    for (const bool isHungUp : {true, false}) {
        SCOPED_TRACE(isHungUp ? "hung up at once" : "left open");
        Bystanders bystanders(deployment);
        SigningIn signingIn(deployment);
        std::atomic<int> resumed = 0;
        std::atomic<int> refused = 0;
        std::vector<std::thread> threads;
        const auto until = std::chrono::steady_clock::now() + kAttackTime;
        for (const Member& member : _members) {
            threads.emplace_back([&] {
                Attacker& attacker = *_attackers[member.attacker];
                for (int serial = 0; serial < 500 && std::chrono::steady_clock::now() < until; ++serial) {
                    const std::optional<size_t> link = attacker.open();
                    if (!link) {
                        ++refused;
                        continue;
                    }
                    attacker.send(*link, {1, Resume{member.token}});
                    const std::optional<Answer> answer = attacker.answer(*link, 5s);
                    if (answer && answer->error == 0)
                        ++resumed;
                    else
                        ++refused;
                    if (isHungUp)
                        attacker.close(*link);
                    else
                        attacker.drop(*link);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::milliseconds slowestSignIn = signingIn.stop();
        std::printf("%s: %d resumed, %d refused; sign-in at most %lld ms; files open %zu; %s\n",
                    isHungUp ? "hung up at once" : "left open", resumed.load(), refused.load(),
                    static_cast<long long>(slowestSignIn.count()), filesOpenBy(deployment.server().pid()),
                    bystanders.summary().c_str());
        EXPECT_GT(resumed, 0);
        EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
        bystanders.expectUnhurt(kHonestP99 * kSanitizedTimeFactor, kHonestMax * kSanitizedTimeFactor, kServerPeakMb);
        std::fflush(stdout);
    }
}

} // namespace
