#pragma once

#include "platform/relay/Logger.h"
#include "platform/relay/Player.h"

namespace ExitGames::LoadBalancing {

struct LobbyStatsResponse {
    Common::JString name;
    int peerCount = 0;
    int roomCount = 0;
};

// Hears what happens to a Client, always from inside Client::service. An error code is 0 or a protocol::RelayError.
class Listener : public Common::BaseListener {
public:
    using JString = Common::JString;
    using Hashtable = Common::Hashtable;
    using Object = Common::Object;
    template <class T>
    using JVector = Common::JVector<T>;

    // The relay is out of reach, or the link to it broke. The client is disconnected; no disconnectReturn follows.
    virtual void connectionErrorReturn(int /*errorCode*/) {}
    // An event was too large to send.
    virtual void clientErrorReturn(int /*errorCode*/) {}
    // Another player sent something that is no event; it was dropped.
    virtual void warningReturn(int /*warningCode*/) {}

    // Connecting waits here until one of the regions is selected.
    virtual void onAvailableRegions(const JVector<JString>& /*names*/, const JVector<JString>& /*servers*/) {}
    // After an error (nobody is signed in) a disconnectReturn follows.
    virtual void connectReturn(int /*errorCode*/, const JString& /*errorString*/, const JString& /*region*/,
                               const JString& /*cluster*/)
    {
    }
    virtual void disconnectReturn() {}

    // Each takes the local player's number, the room's properties, the players' properties (there are none), the
    // error code and its text.
    virtual void createRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) {}
    virtual void joinOrCreateRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) {}
    virtual void joinRandomOrCreateRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) {}
    virtual void joinRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) {}
    virtual void joinRandomRoomReturn(int, const Hashtable&, const Hashtable&, int, const JString&) {}
    virtual void leaveRoomReturn(int /*errorCode*/, const JString& /*errorString*/) {}

    // A joiner hears its own join too, right after the join's return. `playerNrs` lists everyone in the room.
    virtual void joinRoomEventAction(int /*playerNr*/, const JVector<int>& /*playerNrs*/, const Player& /*player*/) {}
    // `isInactive` means that the player's place is kept. A change of master is announced first.
    virtual void leaveRoomEventAction(int /*playerNr*/, bool /*isInactive*/) {}
    virtual void onMasterClientChanged(int /*id*/, int /*oldId*/) {}
    virtual void customEventAction(int /*playerNr*/, unsigned char /*eventCode*/, const Object& /*eventContent*/) {}
    virtual void onDirectMessage(const Object& /*message*/, int /*remoteId*/, bool /*relayed*/) {}

    // This relay has no lobbies, and reports its errors in the returns above, so it calls none of these.
    virtual void serverErrorReturn(int /*errorCode*/) {}
    virtual void joinLobbyReturn() {}
    virtual void leaveLobbyReturn() {}
    virtual void onLobbyStatsResponse(const JVector<LobbyStatsResponse>& /*lobbyStats*/) {}
    virtual void onLobbyStatsUpdate(const JVector<LobbyStatsResponse>& /*lobbyStats*/) {}
};

} // namespace ExitGames::LoadBalancing
