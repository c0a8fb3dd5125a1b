#pragma once

#include "game/pvp/NetworkLogicListener.h"
#include "game/pvp/PlayerEventType.h"
#include "game/pvp/RealtimePlayerData.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

class NetworkLogic;
class PhotonInGameLayerDelegate;
class PhotonMatchLayerDelegate;

// Where a PvP match stands.
enum class PhotonManagerState : int {
    Idle = 0,
    Matching = 1,   // looking for a room, or alone in one
    Matched = 2,    // two or more in the room; the room closes when the start countdown ends
    RoomClosed = 3, // the players exchange their details
    Unused = 4,
    Loading = 5,   // the battle is loading
    AllLoaded = 6, // everyone has loaded; the stage countdown runs
    Playing = 7,
    Ended = 8,
};

// The PvP manager. It drives the relay client through matchmaking over the match ranges of the player's rating,
// keeps the room and a record per player, exchanges the events of the game with the other players, and follows the
// game until it ends. It is the relay wrapper's listener. Until startGameMatch switches it on it only services the
// relay client, once a frame; switched off again it sends nothing and ignores what others send.
//
// Its three topics have a source file each: PhotonManager.cpp (the frame and matchmaking), PhotonManagerEvents.cpp
// (the events and the records) and PhotonManagerGame.cpp (the game from loading to its end).
class PhotonManager final : public NetworkLogicListener {
public:
    using PlayerMap = std::map<int, std::shared_ptr<RealtimePlayerData>>;
    using EventValues = std::array<PlayerEventValue, 4>;

    static constexpr int kPlayersPerRoom = 4;

    PhotonManager();
    ~PhotonManager() override;

    // Starts the per-frame update, after each login.
    void init();
    NetworkLogic& getNetworkLogic();
    void setManagerEnabled(bool enabled) { m_enabled = enabled; }
    bool isManagerEnabled() const { return m_enabled; }
    PhotonManagerState getState() const { return m_state; }
    void autoUpdate(float dt);

    // --- Matchmaking and the room
    void startGameMatch(PhotonMatchLayerDelegate* delegate, int maxPlayers);
    void tryNextMatch();
    // The player's request; refused once the room holds two players.
    void tryToCancelGameMatch();
    void detachMatchListener() { m_matchDelegate = nullptr; }
    PhotonMatchLayerDelegate* getMatchDelegate() const { return m_matchDelegate; }
    void checkWhetherToGoInGame();
    void closeRoom();
    void leaveRoomForNextMatch();
    // A game goes on without a player who is away, so the time is of no use.
    void applicationWillEnterForeground(int /*secondsAway*/) {}

    // --- Events
    // Sends to the other players of the room; nothing while switched off. Integer values are rounded as they go.
    void sendEvent(PlayerEventType type, float first, float second, float third, float fourth);
    void sendEventString(PlayerEventType type, const std::string& text);
    void sendEventVariant(PlayerEventType type, const EventValues& values);
    void sendLocalPlayerDetailInfo();
    // By player number.
    const PlayerMap& getAllPlayerDatas() const { return m_playerDatas; }
    // Empty, with an assertion line, for a number that the room does not hold.
    std::shared_ptr<RealtimePlayerData> getPlayerData(int actorNo) const;
    // Empty outside a room.
    std::shared_ptr<RealtimePlayerData> getLocalPlayerData() const { return m_localPlayerData; }

    // --- The game
    void loadInGame();
    void loadInGameForOffline();
    void loadedInGame(PhotonInGameLayerDelegate* screen);
    // Bans at most one player who has not loaded, when asked to.
    void checkAllPlayerLoadedInGame(bool banNotLoaded);
    void realGameIsStarted(float elapsedTime);
    // The last player left wins.
    void checkInactivePlayers();
    // Every battle calls this at its end.
    void gameEnd();
    // One who is still playing, or -1.
    int getRandomOtherPlayerNo() const;
    // 1 and the number of other players still in the game.
    int getMyRanking() const;
    void banPlayer(int actorNo);
    bool isMasterPlayer() const;
    void leaveRoomForGameOver();

    // --- What the screens and tests read
    int getRoomPlayerCount() const { return m_roomPlayerCount; }
    int getMaxPlayers() const { return m_maxPlayers; }
    int getRandomTableKey() const { return m_randomTableKey; }
    int getTries() const { return m_tries; }
    float getMatchWait() const { return m_matchWait; }
    float getStartCountdown() const { return m_startCountdown; }
    const std::deque<int>& getMatchRanges() const { return m_matchRanges; }
    int getLocalActorNo() const { return m_localActorNo; }
    int getMasterActorNo() const { return m_masterActorNo; }

    // --- The relay's callbacks
    void connectionErrorReturn(int errorCode) override;
    void clientErrorReturn(int /*errorCode*/) override {}
    void warningReturn(int /*warningCode*/) override {}
    void serverErrorReturn(int /*errorCode*/) override {}
    void joinRoomEventAction(int playerNr, const JVector<int>& playerNrs, const Player& player) override;
    void leaveRoomEventAction(int playerNr, bool isInactive) override;
    void customEventAction(int playerNr, unsigned char eventCode, const Object& eventContent) override;
    void onLobbyStatsResponse(const LobbyStats& /*stats*/) override {}
    void onLobbyStatsUpdate(const LobbyStats& /*stats*/) override {}
    void onAvailableRegions(const JVector<JString>& /*names*/, const JVector<JString>& /*servers*/) override {}
    void onDirectMessage(const Object& /*message*/, int /*remoteId*/, bool /*relayed*/) override {}
    void onMasterClientChanged(int id, int oldId) override;
    void connectReturn(int errorCode, const JString& errorString, const JString& region,
                       const JString& cluster) override;
    void disconnectReturn() override;
    void createRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                          int errorCode, const JString& errorString) override;
    void joinOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                                int errorCode, const JString& errorString) override;
    void joinRandomOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                      const Hashtable& playerProperties, int errorCode,
                                      const JString& errorString) override;
    void joinRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) override {}
    void joinRandomRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) override {}
    void leaveRoomReturn(int errorCode, const JString& errorString) override;
    void joinLobbyReturn() override {}
    void leaveLobbyReturn() override {}

private:
    // --- Matchmaking
    void matchFound(bool fromJoinReturn);
    void lockAndCloseRoom();
    void runCloseRoomSteps();
    void finishCancel();
    // Ends a search that the relay refuses for one of its bounds, and shows the network popup.
    void giveUpOnRefusal();
    void cancelByTimer();
    void resetMatchRecords();

    // --- Events and records
    void sendTable(PlayerEventType type, const Hashtable& table);
    void applyEvent(RealtimePlayerData& sender, PlayerEventType type, const Hashtable& content);
    void takeEquippedItems(RealtimePlayerData& sender, const std::string& text);
    void agreeOnChapter();
    void queueEvent(RealtimePlayerData& sender, PlayerEventType type, float senderTime, const Hashtable& content);
    void refreshRecords(int joiningActor, const JVector<int>& actors, const Player& joiner);
    void banRecord(int actorNo);

    bool m_enabled = false;
    PhotonMatchLayerDelegate* m_matchDelegate = nullptr;   // not owned
    PhotonInGameLayerDelegate* m_inGameDelegate = nullptr; // not owned
    PhotonManagerState m_state = PhotonManagerState::Idle;
    float m_startGuard = 0;
    std::deque<int> m_matchRanges;
    int m_nextRangeIndex = -1;
    int m_tries = 0;
    float m_matchWait = 0;
    float m_startCountdown = 0;
    int m_matchWaitTracker = 0;
    int m_startCountdownTracker = 0;
    float m_detailTimer = 0;
    int m_maxPlayers = 0;
    int m_roomPlayerCount = 0;
    bool m_cancelRequested = false;
    int m_localActorNo = -1;
    int m_masterActorNo = -1;
    int m_randomTableKey = 0;
    float m_lastSendTime = 0;
    float m_matchClock = 0;
    PlayerMap m_playerDatas;
    std::shared_ptr<RealtimePlayerData> m_localPlayerData;
    std::unique_ptr<NetworkLogic> m_networkLogic;

    // Seats players and sets the stage of a match without a relay.
    friend class PhotonManagerTest;
};
