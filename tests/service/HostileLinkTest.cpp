// One account or one address tries to take the relay, the links or the sign-ins for itself, while an honest player
// saves beside it. Each attacker speaks from a loopback address of its own, so that the honest players on 127.0.0.1
// meet the same limits as anyone else.
#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/support/Attacker.h"
#include "service/support/Bystander.h"
#include "service/support/TestClient.h"

#include <gmock/gmock.h>

#include <set>

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace protocol;
using testing::HasSubstr;

namespace {

constexpr auto kHonestP99 = 2s;
constexpr auto kHonestMax = 2s;
constexpr double kServerMb = 512;
constexpr const char* kHonestAddress = "127.0.0.1";

std::string newSecret()
{
    return randomDigits(kSecretLength);
}

// Makes rooms on one link, `kAtATime` at a time, leaving each at once, until a whole batch makes none or the table is
// full. Answers the rooms made and the last refusal. Two batches stay within the link's burst of entries and leaves.
std::pair<int, std::string> makeRooms(Attacker& attacker, size_t link, bool keepsPlaces)
{
    constexpr int kAtATime = kMaxRelayEventBurst / 4;
    constexpr int kBatches = 250;
    const JoinRoom make{.mode = JoinMode::Create, .settings = {.playerTtlMs = 60'000, .emptyRoomTtlMs = 60'000}};
    int made = 0;
    std::string refusal;
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < kAtATime; ++i) {
            attacker.send(link, {0, make});
            attacker.send(link, {0, LeaveRoom{keepsPlaces}});
        }
        int madeNow = 0;
        for (int reply = 0; reply < 2 * kAtATime; ++reply) {
            const std::optional<Reply> heard = attacker.receive(link);
            if (!heard)
                return {made, "the link went quiet"};
            madeNow += std::holds_alternative<RoomEntered>(heard->body) ? 1 : 0;
            if (const auto* refused = std::get_if<JoinRefused>(&heard->body))
                refusal = refused->message;
        }
        made += madeNow;
        if (madeNow == 0)
            break;
    }
    return {made, refusal};
}

// Waits a little for the server's log to say `text`, and answers whether it did.
bool logSays(Deployment& deployment, const std::string& text, size_t from = 0)
{
    for (const auto deadline = steady_clock::now() + 3s; steady_clock::now() < deadline;) {
        if (const std::string log = deployment.server().log();
            log.size() > from && log.find(text, from) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Two new players look for a game at once, as the game does.
bool newPlayersAreMatched(const Deployment& deployment)
{
    Attacker honest(deployment.url(), kHonestAddress);
    std::vector<RoomEntered> entered;
    for (int i = 0; i < 2; ++i) {
        const size_t link = honest.open().value();
        if (honest.signIn(link, newSecret()) != 0)
            return false;
        honest.send(link, {0, JoinRoom{.mode = JoinMode::RandomOrCreate, .settings = {.maxPlayers = 4}}});
        const std::optional<Reply> reply = honest.receive(link);
        if (!reply || !std::holds_alternative<RoomEntered>(reply->body))
            return false;
        entered.push_back(std::get<RoomEntered>(reply->body));
    }
    return entered[1].roomName == entered[0].roomName && entered[1].actors.size() == 2;
}

// The players of one search that the game makes, each on a link of its own from `address`, looking for a room of
// `kSearchers`' kind at once. Answers how many of them are in a room with another of them once all have found one.
int searchersMatchedWithEachOther(const Deployment& deployment, const std::string& address, int searchers)
{
    Attacker honest(deployment.url(), address);
    std::vector<size_t> links;
    std::set<std::string> uids;
    for (int i = 0; i < searchers; ++i) {
        const size_t link = honest.open().value();
        const std::string secret = newSecret();
        if (honest.signIn(link, secret) != 0)
            return 0;
        uids.insert(deviceUserId(secret));
        links.push_back(link);
    }
    const firebase::Variant kind = firebase::Variant::Map{{"edition", "1"}};
    for (const size_t link : links)
        honest.send(link, {0, JoinRoom{.mode = JoinMode::RandomOrCreate,
                                       .settings = {.maxPlayers = 4, .properties = kind},
                                       .filter = kind}});
    // Who is in each searcher's room in the end: those there when it came in, and those who came after.
    std::this_thread::sleep_for(1s);
    int matched = 0;
    for (const size_t link : links) {
        std::set<std::string> others;
        while (const std::optional<Reply> reply = honest.receive(link, milliseconds(100))) {
            if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                for (const Actor& actor : entered->actors)
                    others.insert(actor.uid);
            } else if (const auto* actor = std::get_if<Actor>(&reply->body)) {
                others.insert(actor->uid);
            }
        }
        matched += std::ranges::count_if(others, [&](const std::string& uid) { return uids.contains(uid); }) >= 2;
    }
    return matched;
}

// A few accounts hold rooms open for a random search, each on many links, the rooms of two seats and of the kind that
// honest searches look for, or under many properties of their own besides. An account has one seat: what it holds is
// one room each, and the honest searches meet each other.
TEST(HostileLink, HeldRoomsDoNotCaptureHonestSearches)
{
    constexpr int kSearchers = 20;
    constexpr int kLinksPerAccount = 21;
    struct Shape {
        const char* name;
        int accounts;
        bool hasPropertiesOfItsOwn;
    };
    const Shape shapes[] = {{"one account", 1, false}, {"three accounts", 3, false}, {"many properties", 3, true}};
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    int shapeIndex = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ++shapeIndex;
        std::vector<std::unique_ptr<Attacker>> attackers;
        int held = 0;
        for (int account = 0; account < shape.accounts; ++account) {
            Attacker& attacker = *attackers.emplace_back(
                std::make_unique<Attacker>(deployment.url(), "127.0.2." + std::to_string(shapeIndex * 10 + account)));
            const std::string secret = newSecret();
            for (int i = 0; i < kLinksPerAccount; ++i) {
                const size_t link = attacker.open().value();
                ASSERT_EQ(attacker.signIn(link, secret), 0);
                firebase::Variant properties = firebase::Variant::Map{{"edition", "1"}};
                if (shape.hasPropertiesOfItsOwn)
                    properties.mutable_map()["p" + std::to_string(i)] = std::to_string(i);
                attacker.send(link, {0, JoinRoom{.mode = JoinMode::Create,
                                                 .settings = {.maxPlayers = 2, .properties = properties}}});
                const std::optional<Reply> reply = attacker.receive(link);
                held += reply && std::holds_alternative<RoomEntered>(reply->body);
            }
        }
        const int matched =
            searchersMatchedWithEachOther(deployment, "127.0.3." + std::to_string(shapeIndex), kSearchers);
        std::printf("%s: %d rooms made, %d of %d honest searches matched with each other\n", shape.name, held, matched,
                    kSearchers);
        EXPECT_GE(matched, 15);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// One address does, for a few seconds each, what the server would otherwise tell its log of each time: sign-ins that
// fail, listeners past the cap, links past the cap of its address. The log takes a few lines a second from it, and says
// how many it left out.
TEST(HostileLink, WhatOneAddressMakesTheLogSayIsRateLimited)
{
    constexpr auto kFlood = 3s;
    constexpr double kMostLogBytesPerSecond = 50 * 1024;
    struct Flood {
        const char* name;
        // Does the thing once more, on the attacker's links as it pleases.
        std::function<void(Attacker&, std::vector<size_t>&)> once;
    };
    const std::string secret = newSecret();
    const std::vector<Flood> floods = {
        {"failed sign-ins",
         [](Attacker& attacker, std::vector<size_t>& links) {
             if (links.empty() || !attacker.isOpen(links.back()))
                 links.push_back(attacker.open().value_or(0));
             attacker.send(links.back(), {1, SignInWithPassword{"not an address", "password1"}});
         }},
        {"refused listeners",
         [&](Attacker& attacker, std::vector<size_t>& links) {
             if (links.empty()) {
                 links.push_back(attacker.open().value());
                 attacker.signIn(links.back(), secret);
             }
             static uint64_t id = 100;
             attacker.send(links.back(), {++id, Listen{{.path = "/users/" + deviceUserId(secret), .orderedBy = {}}}});
             attacker.answer(links.back());
         }},
        {"refused links",
         [](Attacker& attacker, std::vector<size_t>& links) {
             if (const auto link = attacker.open())
                 links.push_back(*link);
         }},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    int address = 10;
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        const std::string from = "127.0.4." + std::to_string(++address);
        const size_t logBefore = deployment.server().log().size();
        {
            Attacker attacker(deployment.url(), from);
            std::vector<size_t> links;
            const auto start = steady_clock::now();
            int times = 0;
            for (; steady_clock::now() < start + kFlood; ++times)
                flood.once(attacker, links);
            const double seconds = duration<double>(steady_clock::now() - start).count();
            std::this_thread::sleep_for(200ms);
            const std::string log = deployment.server().log();
            const double perSecond = static_cast<double>(log.size() - logBefore) / seconds;
            std::printf("%s: %d times in %.1f s, %.0f bytes of log a second\n", flood.name, times, seconds, perSecond);
            EXPECT_LE(perSecond, kMostLogBytesPerSecond);
            EXPECT_GT(times, 1000);
        }
        // Once it has stopped, the next line from there says how many were left out.
        std::this_thread::sleep_for(500ms);
        Attacker(deployment.url(), from).open();
        EXPECT_TRUE(logSays(deployment, "more lines from " + from + " were left out", logBefore));
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// Many addresses of one network each make the log say what one address may: the network says no more than its
// share of addresses may, and the next line says how many were left out.
TEST(HostileLink, WhatANetworkMakesTheLogSayIsRateLimited)
{
    constexpr int kAddresses = 32;
    constexpr auto kFlood = 3s;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    std::vector<std::unique_ptr<Attacker>> attackers;
    std::vector<size_t> links;
    for (int address = 1; address <= kAddresses; ++address) {
        attackers.push_back(std::make_unique<Attacker>(deployment.url(), "127.0.7." + std::to_string(address)));
        links.push_back(attackers.back()->open().value());
    }
    const auto start = steady_clock::now();
    int times = 0;
    while (steady_clock::now() < start + kFlood) {
        for (size_t i = 0; i < attackers.size(); ++i) {
            if (!attackers[i]->isOpen(links[i]))
                links[i] = attackers[i]->open().value_or(links[i]);
            attackers[i]->send(links[i], {1, SignInWithPassword{"not an address", "password1"}});
        }
        for (size_t i = 0; i < attackers.size(); ++i)
            times += attackers[i]->answer(links[i]).has_value();
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(200ms);
    const std::string log = deployment.server().log();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("failed to sign in", at)) != std::string::npos; ++at)
        lines += log.rfind("127.0.7.", at) != std::string::npos && log.rfind("127.0.7.", at) > log.rfind('\n', at);
    std::printf("%d failed sign-ins from %d addresses in %.1f s: %zu lines of log\n", times, kAddresses, seconds,
                lines);
    EXPECT_GT(times, 10 * kAddresses);
    EXPECT_LE(static_cast<double>(lines),
              kDefaultAddressesPerNetwork * (kMaxLogLineBurst + kMaxLogLinesPerSecond * (seconds + 1)));
    std::this_thread::sleep_for(1s);
    attackers.front()->open();
    EXPECT_TRUE(logSays(deployment, "more lines from 127.0.7.0/24 were left out"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

// One address signs in as many accounts that it made elsewhere, one after another on a few links, and makes each of
// them write where it may not. Each account gets a line a second, but the address no more lines than any other.
TEST(HostileLink, RefusedWritesOfManyAccountsFromOneAddressAreRateLimited)
{
    constexpr int kNetworks = 8;
    constexpr size_t kLinks = 8;
    constexpr auto kFlood = 3s;
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    std::vector<std::string> tokens;
    for (int network = 0; network < kNetworks; ++network) {
        Attacker maker(deployment.url(), "127.0." + std::to_string(20 + network) + ".1");
        // A new sign-in on a link lets go of the one before, so each account has a link of its own.
        for (int i = 0; i < kDefaultDeviceSignInsPerAddress; ++i) {
            const size_t link = maker.open().value();
            maker.send(link, {1, SignInWithDevice{newSecret()}});
            const std::optional<Answer> answer = maker.answer(link);
            ASSERT_TRUE(answer && answer->error == 0);
            tokens.push_back(answer->value.map().at("token").text());
        }
    }

    const std::string from = "127.0.30.1";
    const auto refusalLines = [&] {
        const std::string log = deployment.server().log();
        size_t lines = 0;
        for (size_t at = 0; (at = log.find("refused a write of ", at)) != std::string::npos; ++at)
            ++lines;
        return lines;
    };
    Attacker attacker(deployment.url(), from);
    std::vector<size_t> links;
    for (size_t i = 0; i < kLinks; ++i)
        links.push_back(attacker.open().value());
    const auto start = steady_clock::now();
    int64_t serial = 0;
    size_t next = 0;
    while (steady_clock::now() < start + kFlood) {
        for (const size_t link : links)
            attacker.send(link, {1, Resume{tokens[next++ % tokens.size()]}});
        for (const size_t link : links)
            ASSERT_EQ(attacker.answer(link).value_or(Answer::failure(-1, "")).error, 0);
        for (const size_t link : links)
            attacker.send(link, {2, Update{{"attack", ++serial}, "/server", firebase::Variant::Map{{"x", 1}}}});
        for (const size_t link : links)
            attacker.answer(link);
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::this_thread::sleep_for(200ms);
    const size_t lines = refusalLines();
    std::printf("%zu writes refused as %zu accounts in %.1f s: %zu lines of log\n", next, tokens.size(), seconds,
                lines);
    EXPECT_GT(next, tokens.size());
    EXPECT_LE(static_cast<double>(lines), kMaxLogLineBurst + kMaxLogLinesPerSecond * (seconds + 1));
    EXPECT_TRUE(logSays(deployment, "refused a write of"));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

TEST(HostileLink, CannotFillTheRoomTableByMakingRoomsAndKeepingPlaces)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    auto attacker = std::make_unique<Attacker>(deployment.url(), "127.0.0.2");
    const size_t churner = attacker->open().value();
    const size_t keeper = attacker->open().value();
    ASSERT_EQ(attacker->signIn(churner, newSecret()), 0);
    ASSERT_EQ(attacker->signIn(keeper, newSecret()), 0);

    const auto [made, madeRefusal] = makeRooms(*attacker, churner, false);
    EXPECT_EQ(made, kMaxRoomsMadePerMinute);
    EXPECT_THAT(madeRefusal, HasSubstr(std::to_string(kMaxRoomsMadePerMinute) + " rooms a minute"));
    const auto [kept, keptRefusal] = makeRooms(*attacker, keeper, true);
    EXPECT_EQ(kept, kMaxKeptPlaces);
    EXPECT_THAT(keptRefusal, HasSubstr("keeps places in " + std::to_string(kMaxKeptPlaces) + " rooms"));

    EXPECT_TRUE(newPlayersAreMatched(deployment));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    // The log tells of the refusals, or of how many lines from the attacker's address it left out, in the next line
    // from there once it has gone quiet.
    attacker.reset();
    std::this_thread::sleep_for(500ms);
    Attacker(deployment.url(), "127.0.0.2").open();
    EXPECT_TRUE(logSays(deployment, "may not enter a room") ||
                logSays(deployment, "more lines from 127.0.0.2 were left out"));
}

// Floods a room with events, or with the news of its own coming and going.
TEST(HostileLink, ALinkThatFloodsItsRoomIsCutOff)
{
    const std::vector<std::pair<const char*, std::vector<Request::Body>>> floods = {
        {"events", {RoomEvent{.code = 12, .content = std::string(1000, 'x')}}},
        {"entries and leaves", {LeaveRoom{}, JoinRoom{.mode = JoinMode::Join, .roomName = "flooded"}}},
    };
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker honest(deployment.url(), kHonestAddress);
    const size_t host = honest.open().value();
    ASSERT_EQ(honest.signIn(host, newSecret()), 0);
    honest.send(host, {0, JoinRoom{.mode = JoinMode::Create, .roomName = "flooded"}});
    ASSERT_TRUE(honest.receive(host));

    Attacker attacker(deployment.url(), "127.0.0.2");
    for (const auto& [what, flood] : floods) {
        SCOPED_TRACE(what);
        const size_t link = attacker.open().value();
        ASSERT_EQ(attacker.signIn(link, newSecret()), 0);
        attacker.send(link, {0, JoinRoom{.mode = JoinMode::Join, .roomName = "flooded"}});
        ASSERT_TRUE(attacker.receive(link));
        ASSERT_TRUE(honest.receive(host));

        constexpr int kMessages = 20'000;
        const auto start = steady_clock::now();
        for (int i = 0; i < kMessages && attacker.isOpen(link); ++i)
            attacker.send(link, {0, flood[i % flood.size()]});
        EXPECT_TRUE(attacker.awaitClosed(link, 10s));
        const double seconds = duration<double>(steady_clock::now() - start).count();

        // Each message that got through told the host one thing; the last one, that the attacker left.
        int passedOn = 0;
        while (honest.receive(host, 500ms))
            ++passedOn;
        EXPECT_LE(passedOn, kMaxRelayEventBurst + kMaxRelayEventsPerSecond * (seconds + 1) + 1);
    }
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    EXPECT_THAT(deployment.server().log(), HasSubstr("events a second to its room"));
}

TEST(HostileLink, LinksThatNeverSignInAreCappedPerAddressAndClosedAtTheDeadline)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker attacker(deployment.url(), "127.0.0.3");
    constexpr int kTries = 200;
    int opened = 0;
    for (int i = 0; i < kTries; ++i)
        opened += attacker.open() ? 1 : 0;
    EXPECT_EQ(opened, kDefaultLinksPerAddress);
    EXPECT_THAT(deployment.server().log(), HasSubstr("links from one address"));
    // One of them signs in, and is let be.
    ASSERT_EQ(attacker.signIn(0, newSecret()), 0);

    const auto deadline = steady_clock::now() + kSignInDeadline + 20s;
    while (attacker.openCount() > 1 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(attacker.openCount(), 1u);
    EXPECT_TRUE(attacker.isOpen(0));
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
    EXPECT_THAT(deployment.server().log(), HasSubstr("nobody signed in on it within"));
}

TEST(HostileLink, DeviceSignInsAreThrottledPerAddressAndAnAccountKeepsItsNewestTokens)
{
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    Attacker attacker(deployment.url(), "127.0.0.4");
    const size_t link = attacker.open().value();
    int signedIn = 0;
    int error = 0;
    for (int i = 0; i < 1000 && error == 0; ++i) {
        error = attacker.signIn(link, newSecret());
        signedIn += error == 0 ? 1 : 0;
    }
    EXPECT_EQ(signedIn, kDefaultDeviceSignInsPerAddress);
    EXPECT_EQ(error, firebase::auth::kAuthErrorTooManyRequests);
    EXPECT_NO_THROW(TestClient(deployment.transport()).signIn());

    // The same account on links of its own, each keeping its token.
    Attacker devices(deployment.url(), "127.0.0.5");
    const std::string secret = newSecret();
    std::vector<std::string> tokens;
    for (int i = 0; i < kMaxTokensPerAccount + 4; ++i) {
        const size_t device = devices.open().value();
        devices.send(device, {1, SignInWithDevice{secret}});
        tokens.push_back(devices.answer(device).value().value.child("token").text());
    }
    const auto resume = [&](const std::string& token) {
        const size_t later = devices.open().value();
        devices.send(later, {1, Resume{token}});
        return devices.answer(later).value().error;
    };
    const size_t oldestKept = tokens.size() - kMaxTokensPerAccount;
    EXPECT_EQ(resume(tokens[oldestKept - 1]), firebase::auth::kAuthErrorInvalidUserToken);
    EXPECT_EQ(resume(tokens[oldestKept]), 0);
    EXPECT_EQ(resume(tokens.back()), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

TEST(HostileLink, SomeoneElsesWrongPasswordsDoNotLockTheOwnerOut)
{
    constexpr const char* kEmail = "owner@example.com";
    constexpr const char* kPassword = "correct9horse";
    Deployment deployment(Topology::SocketOnSqlite);
    Bystanders bystanders(deployment);
    {
        TestClient owner(deployment.transport());
        owner.app.auth().CreateUserWithEmailAndPassword(kEmail, kPassword);
        ASSERT_EQ(owner.await(owner.app.auth().CreateUserWithEmailAndPasswordLastResult()), 0);
    }

    Attacker thief(deployment.url(), "127.0.0.6");
    const size_t link = thief.open().value();
    const auto guess = [&](const std::string& email, const std::string& password) {
        thief.send(link, {1, SignInWithPassword{email, password}});
        return thief.answer(link).value().error;
    };
    EXPECT_EQ(guess("nobody@example.com", kPassword), firebase::auth::kAuthErrorUserNotFound);
    std::vector<int> answers;
    for (int i = 0; i < kMaxPasswordAttemptsPerAccount + 5; ++i)
        answers.push_back(guess(kEmail, "guess1234"));
    EXPECT_EQ(std::ranges::count(answers, firebase::auth::kAuthErrorWrongPassword), kMaxPasswordAttemptsPerAccount);
    EXPECT_EQ(answers.back(), firebase::auth::kAuthErrorTooManyRequests);
    EXPECT_EQ(guess(kEmail, kPassword), firebase::auth::kAuthErrorTooManyRequests);

    TestClient owner(deployment.transport());
    owner.app.auth().SignInWithEmailAndPassword(kEmail, kPassword);
    EXPECT_EQ(owner.await(owner.app.auth().SignInWithEmailAndPasswordLastResult()), 0);
    bystanders.expectUnhurt(kHonestP99, kHonestMax, kServerMb);
}

} // namespace
