#pragma once

#include "platform/relay/Client.h"

#include <string>

class NetworkLogicListener;

// Where the wrapper stands with the relay.
enum class PhotonNetworkState : int {
    Idle = 0,
    Connecting = 1,
    Connected = 2, // room commands are accepted, also after a room operation failed
    Joining = 3,
    InRoom = 4,
    Leaving = 5,
    Left = 6, // the next run goes back to Connected
    Disconnecting = 7,
    Disconnected = 8,
};

// What the wrapper is to do on its next run. A later command replaces one that has not been taken yet.
enum class PhotonCommand : int {
    None = 0,
    Connect = 1,
    Disconnect = 2,
    CreateRoom = 3,
    JoinRandomRoom = 4,
    JoinRandomOrCreateRoom = 5,
    RejoinLastRoom = 6,
    LeaveRoom = 7,
    LeaveRoomToComeBack = 8,
};

// Owns the relay client, keeps a small connection state and one pending command, which it turns into client
// operations once a frame. Every callback of the client is logged and handed on to one listener, the PvP manager.
// There is one wrapper in the process, and it is used from the main thread only.
class NetworkLogic final : public ExitGames::LoadBalancing::Listener {
public:
    using Client = ExitGames::LoadBalancing::Client;

    NetworkLogic(ExitGames::Common::BaseListener& libraryListener, NetworkLogicListener& listener);

    PhotonNetworkState getState() const { return m_state; }
    void setState(PhotonNetworkState state) { m_state = state; }
    PhotonCommand getLastCommand() const { return m_lastCommand; }
    void setLastCommand(PhotonCommand command) { m_lastCommand = command; }
    Client& getLoadBalancingClient() { return m_client; }
    const JString& getLastJoinedRoomName() const { return m_lastJoinedRoom; }

    // The settings of the rooms that the next create or join makes.
    void setRoomOption(int maxPlayers, int rangeValue);

    // Once a frame: carries out the pending command if it fits the state, then services the client.
    void run();

    void connect();
    void disconnect();
    void opCreateRoom();
    void opJoinRandomOrCreateRoom();
    void opJoinRandomRoom();
    void opJoinOrCreateRoom(const std::string& name);
    void opJoinRoom(const std::string& name, bool rejoin);
    // Makes the room invisible and closed, so that nobody else finds or joins it.
    void lockRoom();
    // Reliable, to the other players of the room.
    void sendEvent(unsigned char code, const Hashtable* payload);
    void sendDirect(long long value);

    void debugReturn(int level, const JString& text) override;

private:
    ExitGames::LoadBalancing::RoomOptions roomOptions() const;
    void enteredRoom(bool created, bool remember);

    void connectReturn(int errorCode, const JString& errorString, const JString& region,
                       const JString& cluster) override;
    void disconnectReturn() override;
    void connectionErrorReturn(int errorCode) override;
    void clientErrorReturn(int errorCode) override;
    void warningReturn(int warningCode) override;
    void serverErrorReturn(int errorCode) override;
    void createRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                          int errorCode, const JString& errorString) override;
    void joinOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                                int errorCode, const JString& errorString) override;
    void joinRandomOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                      const Hashtable& playerProperties, int errorCode,
                                      const JString& errorString) override;
    void joinRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                        int errorCode, const JString& errorString) override;
    void joinRandomRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                              int errorCode, const JString& errorString) override;
    void leaveRoomReturn(int errorCode, const JString& errorString) override;
    void joinRoomEventAction(int playerNr, const JVector<int>& playerNrs,
                             const ExitGames::LoadBalancing::Player& player) override;
    void leaveRoomEventAction(int playerNr, bool isInactive) override;
    void customEventAction(int playerNr, unsigned char eventCode, const Object& eventContent) override;
    void onDirectMessage(const Object& message, int remoteId, bool relayed) override;
    void onMasterClientChanged(int id, int oldId) override;
    void joinLobbyReturn() override;
    void leaveLobbyReturn() override;
    void onLobbyStatsResponse(const JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats) override;
    void onLobbyStatsUpdate(const JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats) override;
    void onAvailableRegions(const JVector<JString>& names, const JVector<JString>& servers) override;

    Client m_client;
    JString m_lastJoinedRoom;
    JString m_userId;
    ExitGames::Common::Logger m_logger;
    PhotonCommand m_lastCommand = PhotonCommand::None;
    ExitGames::Common::BaseListener* m_libraryListener;
    NetworkLogicListener* m_listener;
    PhotonNetworkState m_state = PhotonNetworkState::Idle;
    int m_maxPlayers = 0;
    int m_rangeValue = -1;
};
