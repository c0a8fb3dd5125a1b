#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/Wire.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/WireLink.h"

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
    // What each link listens to while it sends them, given its listener's number among the account's.
    std::function<Read(const Member&, int listener)> listen = {};
};

// Each link takes its part of its account's listeners, and waits for their first values.
constexpr uint64_t kFirstListener = 100;
constexpr int kListenersEachLink = static_cast<int>(kMaxListenersPerAccount) / kLinksEach;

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

// Below one node of the account's, the deepest path of each branch, and a value that holds something at each of them.
constexpr int kDeepestKey = kMaxDepth - 1;
std::string deepBranch(const std::string& uid, int branch)
{
    std::string path = "/users/" + uid + "/deep/b" + std::to_string(branch);
    for (int depth = 4; depth <= kDeepestKey; ++depth)
        path += "/k" + std::to_string(depth);
    return path;
}

Variant deepBranches(int branches, int64_t value)
{
    Variant tree;
    for (int branch = 0; branch < branches; ++branch) {
        Variant chain = value;
        for (int depth = kDeepestKey; depth >= 4; --depth)
            chain = Variant::Map{{"k" + std::to_string(depth), chain}};
        tree.mutable_map()["b" + std::to_string(branch)] = chain;
    }
    return tree;
}

class HostileShapes : public testing::Test {
protected:
    void SetUp() override { join(kNetworks, kAddressesEach); }

    // One account for each address of so many networks, each with two links.
    void join(int networks, int addressesEach)
    {
        _addressesEach = addressesEach;
        for (int network = 0; network < networks; ++network) {
            for (int address = 0; address < addressesEach; ++address) {
                _attackers.push_back(std::make_unique<Attacker>(
                    deployment.url(), "127.41." + std::to_string(network) + "." + std::to_string(address + 1)));
                Member& member = _members.emplace_back();
                member.attacker = _attackers.size() - 1;
                member.email = "shape" + std::to_string(network) + "-" + std::to_string(address) + "@example.com";
                Attacker& attacker = *_attackers.back();
                SignedUpLinks account = signUpOnLinks(attacker, kLinksEach, member.email, kPassword);
                member.links = std::move(account.links);
                member.uid = std::move(account.uid);
                member.token = std::move(account.token);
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
        if (shape.listen)
            unlisten();
        std::printf("%s: %d answered, %d of them refused, the slowest within %d ms\n", shape.name, answered.load(),
                    failed.load(), slowestMs.load());
        return answered;
    }

    void listen(const Shape& shape)
    {
        for (const Member& member : _members) {
            Attacker& attacker = *_attackers[member.attacker];
            for (size_t link = 0; link < member.links.size(); ++link) {
                for (int listener = 0; listener < kListenersEachLink; ++listener)
                    attacker.send(
                        member.links[link],
                        {kFirstListener + listener,
                         Listen{shape.listen(member, static_cast<int>(link) * kListenersEachLink + listener)}});
            }
        }
        for (const Member& member : _members) {
            for (size_t link : member.links) {
                for (int listener = 0; listener < kListenersEachLink; ++listener) {
                    const std::optional<Answer> first = _attackers[member.attacker]->answer(link);
                    if (!first || first->error != 0)
                        throw std::runtime_error("a listener was refused: " + (first ? first->message : "no answer"));
                }
            }
        }
    }

    void unlisten()
    {
        for (const Member& member : _members) {
            Attacker& attacker = *_attackers[member.attacker];
            for (size_t link : member.links) {
                for (int listener = 0; listener < kListenersEachLink; ++listener)
                    attacker.send(link, {kFirstListener + listener, Unlisten{}});
            }
        }
        std::this_thread::sleep_for(500ms);
        for (const Member& member : _members) {
            for (size_t link : member.links)
                _attackers[member.attacker]->drop(link);
        }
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
            bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
            std::fflush(stdout);
        }
    }

    static inline const std::string kPassword = "a long password 1";
    Deployment deployment{Topology::SocketOnSqlite, withoutWrittenBytesBound({"--device-sign-ins-per-address", "600",
                                                                              "--sign-ups-per-address", "600"})};
    std::vector<std::unique_ptr<Attacker>> _attackers;
    std::vector<Member> _members;
    int _addressesEach = 0;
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

// Each account listens to its own node in as many orders as it may, or to deep paths below one node, and writes
// below or above them back to back: each write makes its listeners' values anew, each of its own.
TEST_F(HostileShapes, WritesBesideListenersOfTheirOwnLeaveOthersTheirPace)
{
    const auto child = [](const Member& member, int serial) {
        return "/users/" + member.uid + "/many/c" + std::to_string(serial * 7 % kChildren);
    };
    const std::vector<Shape> shapes = {
        {"writes of a child of a node listened to in 64 orders of a limit each",
         [&](const Member& member, int serial) -> Request::Body {
             Variant value;
             value.mutable_map()["score"] = int64_t{kChildren - serial};
             return Update{{member.email + "o", serial + 10}, child(member, serial), value};
         },
         [](const Member& member, int listener) {
             return Read{.path = "/users/" + member.uid + "/many",
                         .orderedBy = "score",
                         .limit = static_cast<uint32_t>(listener + 1)};
         }},
        {"writes of a child of a node listened to whole 64 times",
         [&](const Member& member, int serial) -> Request::Body {
             Variant value;
             value.mutable_map()["score"] = int64_t{kChildren - serial};
             return Update{{member.email + "w", serial + 10}, child(member, serial), value};
         },
         [](const Member& member, int) { return Read{.path = "/users/" + member.uid + "/many"}; }},
        {"writes of a node whole with 64 listeners at the deepest paths below it",
         [&](const Member& member, int serial) -> Request::Body {
             return Update{{member.email + "n", serial + 10},
                           "/users/" + member.uid,
                           Variant::Map{{"deep", deepBranches(static_cast<int>(kMaxListenersPerAccount), serial)}}};
         },
         [](const Member& member, int listener) { return Read{.path = deepBranch(member.uid, listener)}; }},
    };
    expectHarmless(shapes);
}

// Links that never read hold listeners of a large node of their account's, each in an order and to a limit of its
// own so that no two share a copy, while the account writes below that node back to back: each write makes each
// listener's value anew, sorted and encoded for that listener alone.
struct Silence {
    const char* name;
    int linksEach;
    bool isOrdered;
    int children = 2'400;
    size_t textBytes = 300;
};

class HostileSilentListeners : public HostileShapes {
protected:
    // 160 accounts of 40 networks, four addresses each; in a sanitized build, which is many times slower, 40 of 10.
    void SetUp() override { join(kIsSanitized ? 10 : 40, 4); }
    void expectHarmless(const Silence& silence);
};

void HostileSilentListeners::expectHarmless(const Silence& silence)
{
    const int kLargeChildren = silence.children;
    // As many children in each write as a request may hold, with room for their keys.
    const int childrenPerWrite = static_cast<int>(kMaxRequestBytes / 2 / silence.textBytes);
    for (const Member& member : _members) {
        Attacker& attacker = *_attackers[member.attacker];
        for (int first = 0; first < kLargeChildren; first += childrenPerWrite) {
            Variant values;
            for (int child = first; child < std::min(first + childrenPerWrite, kLargeChildren); ++child)
                values.mutable_map()["c" + std::to_string(child)] =
                    Variant::Map{{"score", int64_t{child}}, {"t", std::string(silence.textBytes, 'a' + child % 26)}};
            attacker.send(member.links[0],
                          {3, Update{{member.email + "l", first + 1}, "/users/" + member.uid + "/large", values}});
            const std::optional<Answer> written = attacker.answer(member.links[0]);
            ASSERT_TRUE(written && written->error == 0) << (written ? written->message : "no answer");
        }
    }
    const cloud::ServerAddress server = cloud::ServerAddress::parse(deployment.url());
    boost::asio::io_context context;
    std::vector<std::unique_ptr<WireLink>> silent;
    const int listenersEach = static_cast<int>(kMaxListenersPerAccount) / silence.linksEach;
    for (size_t index = 0; index < _members.size(); ++index) {
        const Member& member = _members[index];
        const int network = static_cast<int>(index) / _addressesEach;
        const int address = static_cast<int>(index) % _addressesEach;
        for (int link = 0; link < silence.linksEach; ++link) {
            auto& socket = *silent.emplace_back(std::make_unique<WireLink>(context));
            openWireLink(socket, server, "127.41." + std::to_string(network) + "." + std::to_string(address + 1));
            socket.write(boost::asio::buffer(encode({1, Resume{member.token}})));
            boost::beast::flat_buffer answer;
            socket.read(answer);
            socket.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(4096));
            for (int listener = 0; listener < listenersEach; ++listener) {
                Read read{.path = "/users/" + member.uid + "/large"};
                if (silence.isOrdered) {
                    read.orderedBy = "score";
                    read.limit = static_cast<uint32_t>(kLargeChildren - link * listenersEach - listener);
                }
                socket.write(boost::asio::buffer(encode({static_cast<uint64_t>(10 + listener), Listen{read}})));
            }
        }
    }
    // The first values take their time to come before the writes begin.
    std::this_thread::sleep_for(3s);
    Bystanders bystanders(deployment);
    SigningIn signingIn(deployment);
    std::vector<std::thread> threads;
    std::atomic<int> written = 0;
    const auto until = std::chrono::steady_clock::now() + kAttackTime;
    for (const Member& member : _members) {
        threads.emplace_back([&] {
            Attacker& attacker = *_attackers[member.attacker];
            for (int serial = 0; serial < kMostRequests && std::chrono::steady_clock::now() < until; ++serial) {
                const uint64_t id = 1'000 + static_cast<uint64_t>(serial);
                attacker.send(member.links[0],
                              {id, Update{{member.email + "c", serial + 10},
                                          "/users/" + member.uid + "/large/c" + std::to_string(serial % kLargeChildren),
                                          Variant::Map{{"score", int64_t{-serial}}}}});
                if (!attacker.answer(member.links[0]))
                    return;
                ++written;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::chrono::milliseconds slowestSignIn = signingIn.stop();
    std::printf("%s: %zu silent links, %d writes; sign-in at most %lld ms; files open %zu; %s\n", silence.name,
                silent.size(), written.load(), static_cast<long long>(slowestSignIn.count()),
                filesOpenBy(deployment.server().pid()), bystanders.summary().c_str());
    EXPECT_GT(written, 0);
    EXPECT_LE(slowestSignIn, kSignInTime * kSanitizedTimeFactor);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
    std::fflush(stdout);
}

TEST_F(HostileSilentListeners, OfALargeNodeWholeLeaveOthersTheirPace)
{
    expectHarmless({"two links an account, each listener of the node whole", 2, false});
}

// Each listener's value is a cut of its own from the node, so that no two share a copy: what the read of the node holds
// while the values wait to be cut counts against the account, its network and the whole until the last is made, and a
// value that no link has room for is not made.
TEST_F(HostileSilentListeners, InOrdersOfTheirOwnLeaveOthersTheirPace)
{
    expectHarmless({"a link an account, each listener of its own limit of the node in order", 1, true});
}

// The same, of a node whose every read, made in one part, weighs more than half of what a link may have on its way:
// the read counts until its last value is made all the same, while each value cut from it is weighed without it.
TEST_F(HostileSilentListeners, InOrdersOfTheirOwnOfANodeReadPastHalfALinksBudgetLeaveOthersTheirPace)
{
    constexpr int kChildren = 2'000;
    constexpr size_t kTextBytes = 1'900;
    static_assert(2 * kChildren <= kMaxValuesPerPart);
    static_assert(kChildren * (2 * kHeldBytesPerReadValue + kTextBytes) > kMaxLinkBytesInFlight / 2);
    expectHarmless({"a link an account, each listener of its own limit in order of a node of 3.8 MB", 1, true,
                    kChildren, kTextBytes});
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
        bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerPeakMb);
        std::fflush(stdout);
    }
}

} // namespace
