/*
 * Runs several relay clients against one service and compares the callbacks they hear, in order,
 * with expected lines of text. A Gamer is both the client's listener and its log: each noted
 * callback adds a line, often with the room's player count and master as seen at that moment.
 * Tests issue an operation and then call hear(), which serves the client until enough lines have
 * come and empties the log. Each expected count must therefore take in all that was raised since
 * the last hear(), or leftovers turn up in the next answer.
 */
#include "platform/relay/Client.h"
#include "service/support/ContractTest.h"

#include <gmock/gmock.h>

using namespace ExitGames::LoadBalancing;
using ExitGames::Common::Hashtable;
using protocol::RelayError;
using std::to_string;
using testing::ElementsAre;

namespace {

// A relay client that notes each callback, with the state of the room as it is seen from inside it.
class Gamer : public Listener {
public:
    // The client is handed this object as its listener, so a Gamer has to stay at one address for
    // as long as its client lives.
    Gamer(TestClient& account, std::string name, const std::string& version = "1.0")
        : account(account), client(*this, "game", version), _name(std::move(name))
    {
        client.setApp(account.app);
    }

    void connect()
    {
        // The claimed user ID is deliberately not the account's:
        // PlayersComeAndGoAndTheMasterIsHandedOn expects getUserID() to answer the account's uid
        // all the same.
        EXPECT_TRUE(client.connect(AuthenticationValues().setUserID("claimed"), _name, Client::M_NAMESERVER));
    }

    // Waits for so many callbacks, and answers all that have come.
    std::vector<std::string> hear(size_t count)
    {
        account.runUntil([&] {
            const size_t before = _heard.size();
            // Updating the app alone must raise no callback; only service() may. Comparing the
            // log's size before and after catches one that comes early.
            account.app.Update();
            EXPECT_EQ(_heard.size(), before) << "a callback came outside service()";
            client.service();
            return _heard.size() >= count;
        });
        // Answers more than `count` lines if more have come, so a surplus callback fails an
        // ElementsAre. Emptying the log makes the next count start from zero.
        return std::exchange(_heard, {});
    }

    // Two lines are awaited: the answer to the operation, then the gamer's own join event. Joins
    // of later gamers are left for the next hear().
    std::vector<std::string> match(uint8_t maxPlayers = 4)
    {
        client.opJoinRandomOrCreateRoom("", {.maxPlayers = maxPlayers, .playerTtl = 20000, .emptyRoomTtl = 20000});
        return hear(2);
    }

    MutableRoom& room() { return client.getCurrentlyJoinedRoom(); }

    TestClient& account;
    Client client;
    Object lastContent;

private:
    void note(const std::string& line) { _heard.push_back(line); }
    // Read from the room inside the callback, so a line shows the state that goes with its event
    // and not the state at the end of the test.
    std::string census()
    {
        return to_string(room().getPlayerCount()) + " under " + to_string(room().getMasterClientID());
    }
    // Shared by the four ways into a room, so a test sees the same text whichever was used; any
    // error but 0 is a refusal, and the number is then ignored.
    void noteJoin(int number, int error) { note(error ? "refused " + to_string(error) : "in as " + to_string(number)); }

    void debugReturn(int, const JString&) override {}
    void connectionErrorReturn(int) override { note("connection error"); }
    void warningReturn(int) override { note("warning"); }
    void onAvailableRegions(const JVector<JString>& names, const JVector<JString>&) override
    {
        note("regions");
        // Picking the first region from within the callback lets connect() run on to connectReturn
        // without a further step by the test.
        client.selectRegion(names.at(0));
    }
    void connectReturn(int error, const JString&, const JString&, const JString&) override
    {
        note(error ? "not connected" : "connected");
    }
    void disconnectReturn() override { note("disconnected"); }
    void createRoomReturn(int n, const Hashtable&, const Hashtable&, int e, const JString&) override { noteJoin(n, e); }
    void joinRoomReturn(int n, const Hashtable&, const Hashtable&, int e, const JString&) override { noteJoin(n, e); }
    void joinRandomRoomReturn(int n, const Hashtable&, const Hashtable&, int e, const JString&) override
    {
        noteJoin(n, e);
    }
    void joinRandomOrCreateRoomReturn(int n, const Hashtable&, const Hashtable&, int e, const JString&) override
    {
        noteJoin(n, e);
    }
    void leaveRoomReturn(int, const JString&) override { note("out"); }
    void joinRoomEventAction(int number, const JVector<int>& all, const Player& player) override
    {
        // The room must already include the newcomer when the event is raised, in the same order
        // as the event's own list.
        EXPECT_EQ(all, room().getPlayerNumbers());
        note(player.getName() + " joined as " + to_string(number) + ", " + census());
    }
    void leaveRoomEventAction(int number, bool isInactive) override
    {
        note(to_string(number) + (isInactive ? " is away, " : " left, ") + census());
    }
    void onMasterClientChanged(int id, int oldId) override { note("master " + to_string(oldId) + ">" + to_string(id)); }
    void customEventAction(int sender, unsigned char code, const Object& content) override
    {
        lastContent = content;
        note(to_string(sender) + " says " + to_string(code));
    }
    void onDirectMessage(const Object& message, int sender, bool) override
    {
        note(to_string(sender) + " whispers " + message.toString());
    }

    std::string _name;
    std::vector<std::string> _heard;
};

// Must give the same text as noteJoin() does for an error, since the tests compare the two.
std::string refused(RelayError error)
{
    return "refused " + to_string(static_cast<int>(error));
}

class RelayContract : public ContractTest {
protected:
    Gamer& gamer(const std::string& name, const std::string& version = "1.0")
    {
        // Each gamer gets a player of its own. Hearing both lines here leaves the log empty, so a
        // test's first hear() counts only what the test caused.
        Gamer& gamer = _gamers.emplace_back(player(), name, version);
        gamer.connect();
        EXPECT_THAT(gamer.hear(2), ElementsAre("regions", "connected"));
        return gamer;
    }

private:
    // A list, because growing it moves no element: the tests hold references to earlier gamers,
    // and each client refers to its Gamer.
    std::list<Gamer> _gamers;
};

// Rooms never touch the store, and each lives in one process.
INSTANTIATE_TEST_SUITE_P(, RelayContract, testing::Values(Topology::Embedded, Topology::SocketOnSqlite),
                         [](const auto& info) { return nameOf(info.param); });

TEST_P(RelayContract, PlayersComeAndGoAndTheMasterIsHandedOn)
{
    Gamer& ann = gamer("Ann");
    Gamer& bob = gamer("Bob");
    Gamer& cy = gamer("Cy");
    EXPECT_THAT(ann.match(), ElementsAre("in as 1", "Ann joined as 1, 1 under 1"));
    EXPECT_THAT(bob.match(), ElementsAre("in as 2", "Bob joined as 2, 2 under 1"));
    EXPECT_THAT(cy.match(), ElementsAre("in as 3", "Cy joined as 3, 3 under 1"));
    EXPECT_THAT(ann.hear(2), ElementsAre("Bob joined as 2, 2 under 1", "Cy joined as 3, 3 under 1"));
    EXPECT_EQ(cy.room().getPlayerForNumber(1)->getUserID(), ann.account.uid());
    EXPECT_EQ(ann.client.getUserID(), ann.account.uid());

    ann.account.app.connection().setNetworkUp(false);
    EXPECT_THAT(ann.hear(1), ElementsAre("connection error"));
    // The next player becomes master before the leaving is told, so "1 left" is already counted
    // under 2.
    EXPECT_THAT(cy.hear(2), ElementsAre("master 1>2", "1 left, 2 under 2"));

    const std::string name = cy.room().getName();
    cy.client.opLeaveRoom(true);
    EXPECT_THAT(cy.hear(1), ElementsAre("out"));
    // Coming back to the place kept by opLeaveRoom(true) gives number 3 again, not a new one.
    cy.client.opJoinRoom(name, true);
    EXPECT_THAT(cy.hear(2), ElementsAre("in as 3", "Cy joined as 3, 2 under 2"));
    cy.client.disconnect();
    EXPECT_THAT(cy.hear(1), ElementsAre("disconnected"));
    // Bob has not been served since his match, so all six callbacks come now. Each still shows the
    // room as of its own event: 3 under 1 at first, though Ann has long gone. Cy, away with a
    // place kept, is not counted, hence 1 under 2.
    EXPECT_THAT(bob.hear(6), ElementsAre("Cy joined as 3, 3 under 1", "master 1>2", "1 left, 2 under 2",
                                         "3 is away, 1 under 2", "Cy joined as 3, 2 under 2", "3 left, 1 under 2"));

    // With the network still down a try fails; once it is back, a second try matches.
    ann.connect();
    EXPECT_THAT(ann.hear(1), ElementsAre("connection error"));
    ann.account.app.connection().setNetworkUp(true);
    ann.connect();
    ann.hear(2);
    // Ann's old number 1 is not given out again; after 1, 2 and 3 she gets 4.
    EXPECT_THAT(ann.match(), ElementsAre("in as 4", "Ann joined as 4, 2 under 2"));
}

TEST_P(RelayContract, EventsArriveTypedUnechoedAndInOneOrder)
{
    Gamer* all[] = {&gamer("A"), &gamer("B"), &gamer("C"), &gamer("D")};
    for (Gamer* gamer : all)
        gamer->match();
    // Clears the joins of those who came later: A hears three, B two, C one and D none.
    for (size_t i = 0; i < 3; ++i)
        all[i]->hear(3 - i);
    auto [a, b, c, d] = all;

    constexpr uint8_t kEach = 100;
    for (uint8_t code = 0; code < kEach; ++code) {
        a->client.opRaiseEvent(true, {}, code);
        b->client.opRaiseEvent(true, {}, code);
    }
    // How the two senders' events interleave is left open; what matters is that C and D hear all
    // 200 in the same order. A and B hear only each other's 100, as nothing is echoed to its
    // sender.
    EXPECT_EQ(c->hear(2 * kEach), d->hear(2 * kEach));
    EXPECT_THAT(a->hear(kEach), testing::Each(testing::StartsWith("2 says")));
    EXPECT_EQ(b->hear(kEach).back(), "1 says 99");

    Hashtable payload;
    payload.put(uint8_t{0}, 1.5f);
    // The int key 0 stands beside the byte key 0 as a separate entry. Were the types lost on the
    // way, the 1.5 read back under the byte key at the end could be missing or replaced.
    payload.put(0, int64_t{1});
    payload.put(uint8_t{1}, "1 2 3");
    EXPECT_EQ(a->client.sendDirect("psst", {3}, true), 1);
    // These two go past the client, straight over the connection. Content that cannot be decoded
    // reaches the others as a warning instead of an event, and the second is heard as "1 says 7"
    // although it names 2 as its sender.
    a->account.app.connection().sendNow(protocol::RoomEvent{.sender = 2, .content = "\xff\xff"});
    a->account.app.connection().sendNow(
        protocol::RoomEvent{.sender = 2, .code = 7, .content = ExitGames::Common::Object().encode()});
    a->client.opRaiseEvent(true, {}, 9, {.targetPlayers = {4}});
    a->client.opRaiseEvent(true, payload, 21);
    EXPECT_THAT(c->hear(4), ElementsAre("1 whispers psst", "warning", "1 says 7", "1 says 21"));
    EXPECT_THAT(d->hear(4), ElementsAre("warning", "1 says 7", "1 says 9", "1 says 21"));
    EXPECT_TRUE(d->lastContent == payload);
    EXPECT_EQ(d->lastContent.as<Hashtable>()->valueOr(uint8_t{0}, 0.0f), 1.5f);
}

TEST_P(RelayContract, MatchingSkipsRoomsThatDoNotFit)
{
    gamer("Full").match(1);
    Gamer& closed = gamer("Closed");
    closed.match();
    closed.room().setIsOpen(false);
    // A read on the same account after the change, so that the room is closed before the next
    // gamer matches. Were it still open, Hidden would join it as 2 instead of starting a room as
    // 1.
    closed.account.get("/server/common");
    Gamer& hidden = gamer("Hidden");
    EXPECT_EQ(hidden.match().front(), "in as 1");
    hidden.room().setIsVisible(false);
    hidden.account.get("/server/common");
    // This room is open, visible and has places left; only its version keeps Me, on 1.0, from
    // matching into it.
    gamer("Newer", "2.0").match();

    Gamer& me = gamer("Me");
    me.client.opJoinRandomRoom();
    EXPECT_THAT(me.hear(1), ElementsAre(refused(RelayError::NoMatchFound)));
    me.client.opJoinRoom(closed.room().getName());
    EXPECT_THAT(me.hear(1), ElementsAre(refused(RelayError::RoomClosed)));
    // Asks to come back to a room where Me has never been, so there is no place to return to.
    me.client.opJoinRoom(hidden.room().getName(), true);
    EXPECT_THAT(me.hear(1), ElementsAre(refused(RelayError::NoPlaceKept)));
    me.client.opCreateRoom(hidden.room().getName());
    EXPECT_THAT(me.hear(1), ElementsAre(refused(RelayError::RoomExists)));

    RoomOptions labelled;
    labelled.customRoomProperties.put("r", 100);
    Gamer& host = gamer("Host");
    host.client.opCreateRoom("", labelled);
    host.hear(2);
    Hashtable otherRange;
    otherRange.put("r", 200);
    me.client.opJoinRandomRoom(otherRange);
    EXPECT_THAT(me.hear(1), ElementsAre(refused(RelayError::NoMatchFound)));
    // The same property with 200 found nothing just before; with 100 it finds Host's room, where
    // Host is 1 and Me becomes 2.
    me.client.opJoinRandomRoom(labelled.customRoomProperties);
    EXPECT_EQ(me.hear(2).front(), "in as 2");
    EXPECT_EQ(me.room().getCustomProperties().valueOr("r", 0), 100);

    // Joining again from inside a room leaves it first.
    EXPECT_EQ(me.match().front(), "in as 3");
}

TEST_P(RelayContract, NobodyPlaysWithoutAnAccount)
{
    Gamer nobody(stranger(), "Nobody");
    // The call itself is accepted, as connect() expects; the refusal arrives through the
    // callbacks, before any regions are offered.
    nobody.connect();
    EXPECT_THAT(nobody.hear(2), ElementsAre("not connected", "disconnected"));

    // The relay is the one that the account's link leads to, and no other.
    Gamer& somebody = gamer("Somebody");
    // A refused address is told by the return value at once, and the connection that already
    // stands is left as it was.
    EXPECT_FALSE(somebody.client.connect({}, "Somebody", "elsewhere.example.org"));
    EXPECT_EQ(somebody.client.getState(), ClientState::Connected);
}

} // namespace
