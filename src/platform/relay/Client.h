#pragma once

#include "platform/relay/Listener.h"
#include "platform/relay/MutableRoom.h"

#include <functional>
#include <memory>

namespace cloud {
class Connection;
}
namespace firebase {
class App;
}
namespace protocol {
struct Actor;
struct ActorLeft;
struct Answer;
struct JoinRefused;
struct Request;
struct RoomEntered;
struct RoomEvent;
struct RoomLeft;
struct RoomSwitch;
enum class JoinMode : uint8_t;
} // namespace protocol

namespace ExitGames::LoadBalancing {

// Who the client says it is. The relay goes by the signed-in account instead; Client::getUserID tells which.
class AuthenticationValues {
public:
    AuthenticationValues& setUserID(Common::JString userId)
    {
        _userId = std::move(userId);
        return *this;
    }
    const Common::JString& getUserID() const { return _userId; }

private:
    Common::JString _userId;
};

// How an event travels. Every event goes to the room in one order, so only the list of receivers matters.
struct RaiseEventOptions {
    uint8_t channel = 0;
    // Empty sends to every other player of the room.
    Common::JVector<int> targetPlayers = {};
};

enum class ClientState { Disconnected, Connecting, Connected, Joining, Joined, Leaving, Disconnecting };

// The client of the PvP relay. It travels on the app's signed-in link, so it needs no address of its own.
// Operations never wait and never call back; what comes of them is told to the listener inside `service`. One that
// answers false did nothing, and no return follows. Main thread only, and one connected client for each app.
class Client {
public:
    using JString = Common::JString;
    using Hashtable = Common::Hashtable;

    // Only clients with the same application id and version are matched with each other.
    Client(Listener& listener, const JString& applicationId, const JString& applicationVersion);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    // Another app than the installed one; it must outlive the client.
    void setApp(firebase::App& app) { _app = &app; }
    void setDebugOutputLevel(int level) { _logger.setDebugOutputLevel(level); }

    // Once a frame.
    void service(bool dispatchIncomingCommands = true);

    // The relay that the app's link leads to: the only address that `connect` takes.
    static inline const JString M_NAMESERVER = "relay";

    // Starts afresh from any state, dropping the room and the callbacks that have not been made yet.
    bool connect(const AuthenticationValues& authentication, const JString& userName);
    // The same, for callers that name the relay. False for any other address, or a server type other than 0.
    bool connect(const AuthenticationValues& authentication, const JString& userName, const JString& serverAddress,
                 int serverType = 0);
    bool selectRegion(const JString& region);
    // From any state; disconnectReturn follows.
    void disconnect();

    // While connected; a client that is still in a room leaves it first, without a leaveRoomReturn. An empty name
    // lets the relay name the room. A filter holds the properties that the room must have.
    bool opCreateRoom(const JString& name, const RoomOptions& options = {});
    bool opJoinOrCreateRoom(const JString& name, const RoomOptions& options = {});
    bool opJoinRandomOrCreateRoom(const JString& name, const RoomOptions& options, const Hashtable& filter = {});
    bool opJoinRandomRoom(const Hashtable& filter = {});
    bool opJoinRoom(const JString& name, bool rejoin = false);
    bool opLeaveRoom(bool willComeBack = false);

    // To the other players of the room. Every event is reliable, whatever the flag says.
    bool opRaiseEvent(bool reliable, const Common::Object& content, uint8_t eventCode,
                      const RaiseEventOptions& options = {});
    // To the listed players, or all others, by way of the relay. Answers how many it goes to: none without the
    // fallback.
    int sendDirect(const Common::Object& message, const Common::JVector<int>& targets, bool fallbackToRelay);

    ClientState getState() const { return _state; }
    const JString& getUserID() const { return _userId; }
    Player getLocalPlayer() const { return {_localNumber, _userName, _userId}; }
    MutableRoom& getCurrentlyJoinedRoom() { return _room; }

private:
    friend class MutableRoom;
    class Mailbox;

    cloud::Connection* connection() const;
    void startOver(ClientState state);
    void forgetRoom();
    bool join(protocol::JoinMode mode, const JString& name, const RoomOptions& options, const Hashtable& filter);
    bool sendInRoom(protocol::Request request);
    void returnFromJoin(int errorCode, const JString& errorString);

    void onGreeted(const protocol::Answer& answer);
    void onLinkLost(int errorCode);
    void take(const protocol::RoomEntered& entered);
    void take(const protocol::JoinRefused& refused);
    void take(const protocol::RoomLeft&);
    void take(const protocol::Actor& newcomer);
    void take(const protocol::ActorLeft& left);
    void take(const protocol::RoomSwitch& roomSwitch);
    void take(const protocol::RoomEvent& event);

    Listener& _listener;
    Common::Logger _logger;
    const JString _edition;
    firebase::App* _app = nullptr;
    std::shared_ptr<Mailbox> _mailbox;

    ClientState _state = ClientState::Disconnected;
    JString _userId;
    JString _userName;
    JString _offeredRegion;
    protocol::JoinMode _joinMode{};
    int _localNumber = -1;
    MutableRoom _room{*this};
};

} // namespace ExitGames::LoadBalancing
