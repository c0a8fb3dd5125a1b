#include "game/pvp/PhotonManager.h"
#include "game/pvp/PhotonInGameLayerDelegate.h"
#include "game/pvp/PhotonMatchLayerDelegate.h"
#include "game/pvp/RealtimePlayerData.h"
#include "platform/protocol/RelayMessages.h"
#include "support/game/RecordFixture.h"

#include <limits>

using ExitGames::Common::Hashtable;
using ExitGames::Common::Object;
using State = PhotonManagerState;

// The battle screen, as the manager reports to it.
class ScreenReports final : public PhotonInGameLayerDelegate {
public:
    void layerLoadSuccess() override {}
    void startStageCountDown() override { ++countdowns; }
    void showDropPopup() override {}
    void hideDropPopup() override {}
    void victoryByAllPlayerDisconnected() override { ++victories; }
    void defeatByBan() override { ++defeats; }

    int countdowns = 0;
    int victories = 0;
    int defeats = 0;
};

// A room of three, seated without a relay: the local player 1, who is the master, and the players 2 and 3, each with
// the details that they sent when the room closed.
class PhotonManagerTest : public RecordFixture {
protected:
    static constexpr int kLocal = 1;
    static constexpr int kOther = 2;
    static constexpr int kThird = 3;

    void SetUp() override
    {
        RecordFixture::SetUp();
        logIn();
        manager.m_enabled = true;
        manager.m_localActorNo = kLocal;
        manager.m_masterActorNo = kLocal;
        for (const int actor : {kLocal, kOther, kThird}) {
            auto record = std::make_shared<RealtimePlayerData>();
            record->active = record->roomClosed = record->detailsReceived = record->loaded = true;
            record->actorNo = actor;
            record->isLocal = actor == kLocal;
            record->highestChapter = 4;
            manager.m_playerDatas[actor] = record;
        }
        manager.m_localPlayerData = manager.m_playerDatas[kLocal];
        manager.m_roomPlayerCount = 3;
        enterState(State::Playing);
    }

    void enterState(State state)
    {
        manager.m_state = state;
        manager.m_detailTimer = state == State::RoomClosed ? 5 : 0;
        manager.m_inGameDelegate = state >= State::Loading ? &screen : nullptr;
    }
    void setMaster(int actor) { manager.m_masterActorNo = actor; }
    void setMatchPopup(PhotonMatchLayerDelegate* popup) { manager.m_matchDelegate = popup; }
    void setTries(int tries) { manager.m_tries = tries; }

    // An event from another player: keys 1, 2, ... hold the values.
    void receive(int sender, int code, std::vector<Object> values = {})
    {
        Hashtable content;
        content.put(Object(uint8_t{0}), Object(1.5f));
        for (size_t key = 0; key < values.size(); ++key)
            content.put(Object(static_cast<uint8_t>(key + 1)), values[key]);
        manager.customEventAction(sender, static_cast<unsigned char>(code), Object(content));
    }

    RealtimePlayerData& record(int actor) { return *manager.m_playerDatas.at(actor); }
    int queued(int actor) { return record(actor).getQueuedCount(); }

    PhotonManager manager;
    ScreenReports screen;
};

// Whatever a player sends, in every code, with values out of every range or of the wrong type: nothing stops, asserts
// or ends the game, and only the events of a running board wait in the sender's queue.
TEST_F(PhotonManagerTest, ANoisyPlayerCannotStopAnotherGame)
{
    constexpr int kHuge = std::numeric_limits<int>::max();
    const std::vector<std::vector<Object>> payloads = {
        {},
        {Object(-1), Object(-1), Object(-1), Object(-1)},
        {Object(kHuge), Object(-kHuge), Object(kHuge), Object(kHuge)},
        {Object(99.5f), Object("text"), Object(true), Object(std::numeric_limits<float>::quiet_NaN())},
        {Object("1 2 3"), Object(502), Object(1000000), Object(int64_t{1} << 40)},
        {Object("0 -1 999999 5 5 5 5 5 5 5 5"), Object(uint8_t{7})},
    };
    int queuedEvents = 0;
    for (int code = 0; code <= 22; ++code) {
        for (const auto& values : payloads) {
            receive(kOther, code, values);
            const bool isBoardEvent = code == 12 || code == 13 || (code >= 15 && code <= 21);
            queuedEvents += isBoardEvent ? 1 : 0;
            EXPECT_EQ(queued(kOther), queuedEvents) << "code " << code;
        }
    }
    EXPECT_EQ(manager.getState(), State::Playing);
    EXPECT_TRUE(manager.getLocalPlayerData()->isPlaying());
    EXPECT_EQ(screen.defeats, 0);
    EXPECT_EQ(screen.countdowns, 0);
    EXPECT_EQ(manager.getLocalPlayerData()->agreedChapter, 0);

    record(kOther).drainEvents([](const PlayerEventData& event) {
        EXPECT_TRUE(event.eventCode >= 12 && event.eventCode <= 21 && event.eventCode != 14) << event.eventCode;
    });
    EXPECT_EQ(queued(kOther), 0);
}

TEST_F(PhotonManagerTest, AListOfEquipmentIsTakenOnlyWithTenNumbers)
{
    record(kOther).detailsReceived = false;
    for (const char* text : {"", "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9 10 11", "words"}) {
        receive(kOther, 4, {Object(text)});
        EXPECT_FALSE(record(kOther).detailsReceived) << text;
        EXPECT_TRUE(record(kOther).equippedItems.empty()) << text;
    }

    // Keys below 1, and those that no item has, leave the slot empty.
    receive(kOther, 4, {Object("0 -1 999999 -5 -1 -1 -1 -1 -1 -1")});
    EXPECT_TRUE(record(kOther).detailsReceived);
    ASSERT_EQ(record(kOther).equippedItems.size(), 10u);
    for (const auto& [slot, item] : record(kOther).equippedItems)
        EXPECT_EQ(item, nullptr) << "slot " << slot;
}

// The chapter is the master's to choose, and only while the room waits for it.
TEST_F(PhotonManagerTest, OnlyTheMasterChoosesTheChapter)
{
    enterState(State::RoomClosed);
    setMaster(kThird);
    receive(kOther, 5, {Object(9)});
    EXPECT_EQ(manager.getLocalPlayerData()->agreedChapter, 0);
    EXPECT_EQ(manager.getState(), State::RoomClosed);
    // The master's choice stands; the room still waits for the details of player 2.
    record(kOther).detailsReceived = false;
    receive(kThird, 5, {Object(9)});
    EXPECT_EQ(manager.getLocalPlayerData()->agreedChapter, 9);
    EXPECT_EQ(manager.getState(), State::RoomClosed);

    // Details sent again in a running game choose nothing, not even for the master.
    setMaster(kLocal);
    manager.getLocalPlayerData()->agreedChapter = 0;
    enterState(State::Playing);
    receive(kOther, 4, {Object("-1 -1 -1 -1 -1 -1 -1 -1 -1 -1")});
    EXPECT_EQ(manager.getLocalPlayerData()->agreedChapter, 0);
    EXPECT_EQ(manager.getState(), State::Playing);
}

// The countdown starts a game that is loading; in any other state the news is old or false.
TEST_F(PhotonManagerTest, TheCountdownStartsOnlyALoadingGame)
{
    for (const State state : {State::Matched, State::RoomClosed, State::Playing, State::Ended}) {
        enterState(state);
        receive(kOther, 8);
        receive(kOther, 6);
        EXPECT_EQ(manager.getState(), state) << static_cast<int>(state);
    }
    EXPECT_EQ(screen.countdowns, 0);

    enterState(State::Loading);
    receive(kOther, 8);
    EXPECT_EQ(manager.getState(), State::AllLoaded);
    EXPECT_EQ(screen.countdowns, 1);
}

// A running game goes on without those who leave, and the last one left wins.
TEST_F(PhotonManagerTest, TheLastPlayerLeftWins)
{
    manager.leaveRoomEventAction(kOther, false);
    EXPECT_EQ(screen.victories, 0);
    EXPECT_EQ(manager.getMyRanking(), 2);
    manager.leaveRoomEventAction(kThird, false);
    EXPECT_EQ(screen.victories, 1);

    // Once the game has ended, nobody's leave decides anything.
    enterState(State::Ended);
    manager.leaveRoomEventAction(kThird, false);
    EXPECT_EQ(screen.victories, 1);
}

// The matchmaking popup, as the manager reports to it.
class MatchReports final : public PhotonMatchLayerDelegate {
public:
    void notifyConnectionFailed() override { ++failures; }
    void setCancelButtonVisible(bool) override {}
    void setCancelButtonEnabled(bool) override {}
    void gameMatchIsCanceled() override {}
    void matchSuccess() override {}
    void updateRemainedMatchWaitingTime(int) override {}
    void updatePlayerCount(int) override {}
    void startGame() override {}

    int failures = 0;
};

// A room that the relay refuses for being full is looked for again; one that it refuses for a bound of its own would
// be refused again, so the search ends and the popup is told rather than asking on and on.
TEST_F(PhotonManagerTest, ASearchThatTheRelaysBoundsRefuseEnds)
{
    using protocol::RelayError;
    MatchReports popup;
    setMatchPopup(&popup);
    for (const auto& [error, failures, tries] :
         {std::tuple{RelayError::RoomFull, 0, 4}, std::tuple{RelayError::LimitReached, 1, 3}}) {
        popup.failures = 0;
        setTries(3);
        enterState(State::Matching);
        manager.joinRandomOrCreateRoomReturn(0, {}, {}, static_cast<int>(error), "refused");
        EXPECT_EQ(popup.failures, failures) << static_cast<int>(error);
        EXPECT_EQ(manager.getTries(), tries) << static_cast<int>(error);
    }
    setMatchPopup(nullptr);
}
