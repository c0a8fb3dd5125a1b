/*
 * Drives a Photon connection as a state machine, from connecting through joining and leaving rooms
 * to disconnecting. A command waits in m_lastCommand until run takes it and checks it against
 * m_state. run then calls the client's service, through which Photon delivers the callbacks that
 * move m_state on and are passed to m_listener. Joining and Leaving react to no command but
 * Disconnect and otherwise last until a callback ends them. run has to be called regularly, as it
 * is what keeps the client serviced.
 */
#include "game/pvp/NetworkLogic.h"

#include "game/core/DebugLog.h"
#include "game/pvp/NetworkLogicListener.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Settings.h"

using ExitGames::Common::Hashtable;
using ExitGames::Common::JString;
using ExitGames::Common::Object;
using ExitGames::Common::DebugLevel::Info;
using ExitGames::LoadBalancing::AuthenticationValues;
using ExitGames::LoadBalancing::RoomOptions;

namespace {

// Photon brings together only clients with the same application version, so changing this
// separates new players from those on builds with the old value.
constexpr const char* kApplicationVersion = "1.0";
// The key under which roomOptions stores the range and opJoinRandomRoom asks for it, so both must
// use the same one.
constexpr const char* kRangeProperty = "r";
// How long the place of a player who drops out, and a room that everyone left, are kept.
constexpr int kPlayerTtlMs = 20000;
constexpr int kEmptyRoomTtlMs = 20000;

#define NOTE(...) debugLog(DebugLogType::Notice, SubDebugLogType::PHOTON, __VA_ARGS__)
#define ERROR_LINE(...) debugLog(DebugLogType::Error, SubDebugLogType::PHOTON, __VA_ARGS__)
#define WARNING(...) debugLog(DebugLogType::Warning, SubDebugLogType::PHOTON, __VA_ARGS__)

// Joins the texts with commas for one log line: "eu" and "us" give "eu, us", and an empty list
// gives an empty string.
std::string describe(const ExitGames::Common::JVector<JString>& texts)
{
    std::string all;
    for (const JString& text : texts)
        all += (all.empty() ? "" : ", ") + text;
    return all;
}

// A lobby named A with 5 peers in 2 rooms reads "A 5/2"; further lobbies follow after a comma.
std::string describe(const ExitGames::Common::JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats)
{
    std::string all;
    for (const auto& lobby : stats)
        all += (all.empty() ? "" : ", ") + lobby.name + " " + std::to_string(lobby.peerCount) + "/" +
               std::to_string(lobby.roomCount);
    return all;
}

} // namespace

// Both listeners are kept as plain pointers and not owned, so they must outlive this object. The
// first receives the library's debug text through debugReturn, the second the connection and room
// events.
NetworkLogic::NetworkLogic(ExitGames::Common::BaseListener& libraryListener, NetworkLogicListener& listener)
    : m_client(*this, engine::Settings::current().relayAppId, kApplicationVersion), m_libraryListener(&libraryListener),
      m_listener(&listener)
{
    m_client.setDebugOutputLevel(Info);
    m_logger.setDebugOutputLevel(Info);
    m_logger.setListener(*this);
}

// Only stores the values: they take effect with the next room request and do not change a room
// that exists already. The cast keeps the low 8 bits, so maxPlayers has to lie within 0 to 255;
// 256 would become 0.
void NetworkLogic::setRoomOption(int maxPlayers, int rangeValue)
{
    m_maxPlayers = static_cast<uint8_t>(maxPlayers);
    m_rangeValue = rangeValue;
}

RoomOptions NetworkLogic::roomOptions() const
{
    RoomOptions options{.isVisible = true,
                        .isOpen = true,
                        .maxPlayers = static_cast<uint8_t>(m_maxPlayers),
                        .playerTtl = kPlayerTtlMs,
                        .emptyRoomTtl = kEmptyRoomTtlMs};
    options.customRoomProperties.put(kRangeProperty, m_rangeValue);
    return options;
}

void NetworkLogic::run()
{
    // The branches below test this copy, so one run makes at most one step, even if that step
    // changes m_state.
    const PhotonNetworkState state = m_state;
    // A command that does not suit the state is dropped, not kept: CreateRoom given while still
    // connecting has no effect once the connection is up.
    const PhotonCommand command = m_lastCommand;
    // Taken before anything runs, so that a command given by a callback below waits for the next run.
    m_lastCommand = PhotonCommand::None;

    // Tested ahead of the other branches, so that Disconnect works in every state except the two
    // that are already past it, even in the middle of joining or leaving.
    if (command == PhotonCommand::Disconnect && state != PhotonNetworkState::Disconnecting &&
        state != PhotonNetworkState::Disconnected) {
        m_client.disconnect();
        m_state = PhotonNetworkState::Disconnecting;
        NOTE("disconnecting");
    } else if (state == PhotonNetworkState::Idle) {
        if (command == PhotonCommand::Connect)
            connect();
    } else if (state == PhotonNetworkState::Connected) {
        switch (command) {
        case PhotonCommand::CreateRoom:
            NOTE("Create Game Default");
            opCreateRoom();
            break;
        case PhotonCommand::JoinRandomRoom:
            NOTE("Join Random Room");
            opJoinRandomRoom();
            break;
        case PhotonCommand::JoinRandomOrCreateRoom:
            NOTE("Join or Create Random Room");
            opJoinRandomOrCreateRoom();
            break;
        case PhotonCommand::RejoinLastRoom:
            // Empty before the first remembered room and after a failed joinRoomReturn. Then only
            // an error is logged, and the state stays Connected.
            if (m_lastJoinedRoom.empty()) {
                ERROR_LINE("Join Last Joined Room");
            } else {
                NOTE("Join Last Joined Room");
                opJoinRoom(m_lastJoinedRoom, true);
            }
            break;
        default: break;
        }
    } else if (state == PhotonNetworkState::InRoom) {
        if (command == PhotonCommand::LeaveRoom || command == PhotonCommand::LeaveRoomToComeBack) {
            // When the player means to come back, Photon keeps the place as inactive for
            // kPlayerTtlMs, that is 20 seconds, and RejoinLastRoom can claim it within that time.
            const bool comeBack = command == PhotonCommand::LeaveRoomToComeBack;
            m_client.opLeaveRoom(comeBack);
            NOTE(comeBack ? "leaving room (will come back)" : "leaving room");
            m_state = PhotonNetworkState::Leaving;
        }
    } else if (state == PhotonNetworkState::Left) {
        // Left lasts until the next run, which only restores Connected. Room commands are carried
        // out from the run after that.
        m_state = PhotonNetworkState::Connected;
    }
    // Runs in every state and after the command, so that a request made above can go out in the
    // same run. Incoming callbacks are delivered here too and may change m_state.
    m_client.service(true);
}

void NetworkLogic::connect()
{
    NOTE("connecting to Photon");
    m_userId = userStore().common.uid;
    // Without a user id nothing is sent, and m_state stays Idle.
    if (m_userId.empty())
        return engine::stopApplication("the relay needs a signed-in player");
    AuthenticationValues authentication;
    // The player's uid serves as the Photon user id, by which a returning player is recognised
    // when rejoining a room.
    authentication.setUserID(m_userId);
    m_client.connect(authentication, userStore().common.nick);
    m_state = PhotonNetworkState::Connecting;
}

// Leaves m_state alone until disconnectReturn sets it to Disconnected. The Disconnect command, in
// contrast, goes through run and marks Disconnecting at once.
void NetworkLogic::disconnect()
{
    m_client.disconnect();
}

void NetworkLogic::opCreateRoom()
{
    // With an empty name the server assigns a unique one, which enteredRoom reads back for a later
    // rejoin.
    m_client.opCreateRoom("", roomOptions());
    m_state = PhotonNetworkState::Joining;
    NOTE("creating room");
}

// The filter is empty, so any open room is joined; the range only labels a room that this creates.
void NetworkLogic::opJoinRandomOrCreateRoom()
{
    m_client.opJoinRandomOrCreateRoom("", roomOptions(), {});
    m_state = PhotonNetworkState::Joining;
    NOTE("joining or creating random room");
}

// Never creates a room. If none fits, joinRandomRoomReturn receives an error and the state goes
// back to Connected. A range value of 3 makes the filter r = 3.
void NetworkLogic::opJoinRandomRoom()
{
    Hashtable filter;
    filter.put(kRangeProperty, m_rangeValue);
    m_client.opJoinRandomRoom(filter);
    m_state = PhotonNetworkState::Joining;
    NOTE("joining random room...");
}

void NetworkLogic::opJoinOrCreateRoom(const std::string& name)
{
    // The options are the defaults and not those of roomOptions, so the values from setRoomOption
    // play no part here.
    m_client.opJoinOrCreateRoom(name, {});
    m_state = PhotonNetworkState::Joining;
    NOTE("joining or creating room %s", name.c_str());
}

void NetworkLogic::opJoinRoom(const std::string& name, bool rejoin)
{
    // With rejoin set, the player asks for the place held before instead of entering as a new
    // player.
    m_client.opJoinRoom(name, rejoin);
    m_state = PhotonNetworkState::Joining;
    NOTE("%sjoining room %s", rejoin ? "re" : "", name.c_str());
}

void NetworkLogic::lockRoom()
{
    if (!engine::verify(m_state == PhotonNetworkState::InRoom))
        return;
    // An invisible room is no longer found by random matchmaking, and a closed one takes no new
    // players even by name. Both need a joined room, hence the check of the state above.
    auto& room = m_client.getCurrentlyJoinedRoom();
    room.setIsVisible(false);
    room.setIsOpen(false);
}

void NetworkLogic::sendEvent(unsigned char code, const Hashtable* payload)
{
    // A null payload goes out as an empty table, so receivers can count on a Hashtable in either
    // case. The first argument asks for reliable delivery.
    m_client.opRaiseEvent(true, Object(payload ? *payload : Hashtable()), code);
}

void NetworkLogic::sendDirect(long long value)
{
    // The sender's number is added to the text: 42 sent by player 2 becomes "42/p2".
    const std::string text = std::to_string(value) + "/p" + std::to_string(m_client.getLocalPlayer().getNumber());
    // The empty target list addresses all the other players. The last argument allows relaying
    // through the server where no direct link exists, which the receiver sees as relayed in
    // onDirectMessage.
    const int sent = m_client.sendDirect(Object(text), {}, true);
    NOTE("Sd%s->ALL(%d)", text.c_str(), sent);
}

void NetworkLogic::debugReturn(int level, const JString& text)
{
    m_libraryListener->debugReturn(level, text);
}

void NetworkLogic::connectReturn(int errorCode, const JString& errorString, const JString& region,
                                 const JString& cluster)
{
    if (errorCode) {
        ERROR_LINE("connet() failed:");
        ERROR_LINE("%s", errorString.c_str());
        // The attempt has failed but the end is not reported yet; disconnectReturn or
        // connectionErrorReturn sets Disconnected.
        m_state = PhotonNetworkState::Disconnecting;
    } else {
        // Read back from the client, so that m_userId holds the id that is in force on the server.
        m_userId = m_client.getUserID();
        NOTE("connected to cluster");
        NOTE("%s of region %s", cluster.c_str(), region.c_str());
        NOTE("user id = %s", m_userId.c_str());
        m_state = PhotonNetworkState::Connected;
    }
    // Told last, here and in the room callbacks below, so that the listener finds m_state already
    // settled.
    m_listener->connectReturn(errorCode, errorString, region, cluster);
}

void NetworkLogic::disconnectReturn()
{
    m_state = PhotonNetworkState::Disconnected;
    NOTE("disconnected");
    m_listener->disconnectReturn();
}

void NetworkLogic::connectionErrorReturn(int errorCode)
{
    // Goes straight to Disconnected, without waiting for a disconnectReturn.
    m_state = PhotonNetworkState::Disconnected;
    ERROR_LINE("received connection error %d", errorCode);
    m_listener->connectionErrorReturn(errorCode);
}

void NetworkLogic::clientErrorReturn(int errorCode)
{
    // Unlike a connection error, a client error changes no state; it is logged and passed on. The
    // warning and server error callbacks do the same.
    ERROR_LINE("received error %d form client", errorCode);
    m_listener->clientErrorReturn(errorCode);
}

void NetworkLogic::warningReturn(int warningCode)
{
    WARNING("received warning %d from client", warningCode);
    m_listener->warningReturn(warningCode);
}

void NetworkLogic::serverErrorReturn(int errorCode)
{
    ERROR_LINE("received error %d from server", errorCode);
    m_listener->serverErrorReturn(errorCode);
}

// Shared ending of the successful create and join-or-create callbacks. Call it only after the
// error code has been checked, since it reads the joined room. remember stores the name for
// RejoinLastRoom, while created merely picks the log text: joinRandomOrCreateRoomReturn passes
// false even when the room is new.
void NetworkLogic::enteredRoom(bool created, bool remember)
{
    auto& room = m_client.getCurrentlyJoinedRoom();
    if (remember)
        m_lastJoinedRoom = room.getName();
    NOTE(created ? "player %d created room %s" : "player %d entered room %s", m_client.getLocalPlayer().getNumber(),
         room.getName().c_str());
    NOTE("regularly sending dummy events now");
    m_state = PhotonNetworkState::InRoom;
}

void NetworkLogic::createRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                    const Hashtable& playerProperties, int errorCode, const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opCreateRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        // A refused room request leaves the connection up, so the state falls back to Connected,
        // where another room command can follow.
        m_state = PhotonNetworkState::Connected;
    } else {
        enteredRoom(true, true);
    }
    m_listener->createRoomReturn(localPlayerNr, roomProperties, playerProperties, errorCode, errorString);
}

void NetworkLogic::joinOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                          const Hashtable& playerProperties, int errorCode, const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opJoinOrCreateRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        m_state = PhotonNetworkState::Connected;
    } else {
        enteredRoom(false, true);
    }
    m_listener->joinOrCreateRoomReturn(localPlayerNr, roomProperties, playerProperties, errorCode, errorString);
}

void NetworkLogic::joinRandomOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                                const Hashtable& playerProperties, int errorCode,
                                                const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opJoinRandomOrCreateRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        m_state = PhotonNetworkState::Connected;
    } else {
        enteredRoom(false, true);
    }
    m_listener->joinRandomOrCreateRoomReturn(localPlayerNr, roomProperties, playerProperties, errorCode, errorString);
}

void NetworkLogic::joinRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                                  int errorCode, const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opJoinRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        // A room that could not be joined is forgotten, so that the next RejoinLastRoom logs an
        // error instead of asking in vain again.
        m_lastJoinedRoom.clear();
        m_state = PhotonNetworkState::Connected;
    } else {
        NOTE("localPlayerNr: %d", localPlayerNr);
        NOTE("%s has been joined", m_client.getCurrentlyJoinedRoom().getName().c_str());
        NOTE("regularly sending dummy events now");
        m_state = PhotonNetworkState::InRoom;
    }
    m_listener->joinRoomReturn(localPlayerNr, roomProperties, playerProperties, errorCode, errorString);
}

void NetworkLogic::joinRandomRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                        const Hashtable& playerProperties, int errorCode, const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opJoinRandomRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        m_state = PhotonNetworkState::Connected;
    } else {
        // Stored only on success; a failed search leaves the name of the earlier room in place,
        // and RejoinLastRoom can still use it.
        m_lastJoinedRoom = m_client.getCurrentlyJoinedRoom().getName();
        NOTE("localPlayerNr: %d", localPlayerNr);
        NOTE("%s has been joined", m_lastJoinedRoom.c_str());
        NOTE("regularly sending dummy events now");
        m_state = PhotonNetworkState::InRoom;
    }
    m_listener->joinRandomRoomReturn(localPlayerNr, roomProperties, playerProperties, errorCode, errorString);
}

void NetworkLogic::leaveRoomReturn(int errorCode, const JString& errorString)
{
    if (errorCode) {
        ERROR_LINE("opLeaveRoom() failed:");
        ERROR_LINE("%s", errorString.c_str());
        // A failed leave does not return to InRoom: the state waits for the connection to end, and
        // room commands are ignored from here.
        m_state = PhotonNetworkState::Disconnecting;
    } else {
        NOTE("room has been successfully left");
        m_state = PhotonNetworkState::Left;
    }
    m_listener->leaveRoomReturn(errorCode, errorString);
}

void NetworkLogic::joinRoomEventAction(int playerNr, const JVector<int>& playerNrs,
                                       const ExitGames::LoadBalancing::Player& player)
{
    NOTE("player %d joined(%s)", playerNr, player.getName().c_str());
    m_listener->joinRoomEventAction(playerNr, playerNrs, player);
}

void NetworkLogic::leaveRoomEventAction(int playerNr, bool isInactive)
{
    // The log line is the same for a player who is gone for good and one who may return within the
    // kept time; the listener can tell them apart by isInactive.
    NOTE("player %d has left the game", playerNr);
    m_listener->leaveRoomEventAction(playerNr, isInactive);
}

void NetworkLogic::customEventAction(int playerNr, unsigned char eventCode, const Object& eventContent)
{
    // The code and the content are those that the sender gave to sendEvent, and they are passed on
    // without being interpreted here.
    m_listener->customEventAction(playerNr, eventCode, eventContent);
}

void NetworkLogic::onDirectMessage(const Object& message, int remoteId, bool relayed)
{
    // "(R)" in the log marks a message that came through the server instead of over a direct link.
    NOTE("Rd%s%s<-p%d", relayed ? "(R)" : "", message.toString().c_str(), remoteId);
    m_listener->onDirectMessage(message, remoteId, relayed);
}

void NetworkLogic::onMasterClientChanged(int id, int oldId)
{
    NOTE("Master client: %d -> %d", oldId, id);
    m_listener->onMasterClientChanged(id, oldId);
}

void NetworkLogic::joinLobbyReturn()
{
    NOTE("joined lobby");
    m_listener->joinLobbyReturn();
}

void NetworkLogic::leaveLobbyReturn()
{
    NOTE("left lobby");
    m_listener->leaveLobbyReturn();
}

void NetworkLogic::onLobbyStatsResponse(const JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats)
{
    NOTE("LobbyStats: %s", describe(stats).c_str());
    m_listener->onLobbyStatsResponse(stats);
}

void NetworkLogic::onLobbyStatsUpdate(const JVector<ExitGames::LoadBalancing::LobbyStatsResponse>& stats)
{
    NOTE("LobbyStats: %s", describe(stats).c_str());
    m_listener->onLobbyStatsUpdate(stats);
}

// The first region offered is taken. Without one, connecting cannot go on, which the log tells.
void NetworkLogic::onAvailableRegions(const JVector<JString>& names, const JVector<JString>& servers)
{
    NOTE("onAvailableRegions: %s / %s", describe(names).c_str(), describe(servers).c_str());
    if (names.empty()) {
        ERROR_LINE("selecting region: none offered");
    } else {
        NOTE("selecting region: %s", names.front().c_str());
        // Photon goes on connecting once a region is chosen; m_state stays Connecting until
        // connectReturn arrives.
        m_client.selectRegion(names.front());
    }
    m_listener->onAvailableRegions(names, servers);
}
