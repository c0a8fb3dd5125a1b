/*
 * Declares the calls that NetworkLogic makes on its one listener, from connecting through rooms
 * and events to disconnecting. The callbacks are pure virtual, so a listener has to define each
 * one, if only with an empty body, as PhotonManager does for the lobby calls. Those that answer a
 * room request carry an error code, which has to be tested before the other arguments are used.
 */
#pragma once

#include "platform/relay/Listener.h"

// Hears every callback of the relay client, as the wrapper passes it on with the same arguments.
class NetworkLogicListener : public ExitGames::Common::ToString {
public:
    using JString = ExitGames::Common::JString;
    using Hashtable = ExitGames::Common::Hashtable;
    using Object = ExitGames::Common::Object;
    using Player = ExitGames::LoadBalancing::Player;
    using LobbyStats = ExitGames::Common::JVector<ExitGames::LoadBalancing::LobbyStatsResponse>;
    template <class T>
    using JVector = ExitGames::Common::JVector<T>;

    // Hands the caller's string back untouched, so a listener adds no text of its own.
    JString& toString(JString& text, bool /*withTypes*/ = false) const override { return text; }

    virtual void connectionErrorReturn(int errorCode) = 0;
    virtual void clientErrorReturn(int errorCode) = 0;
    virtual void warningReturn(int warningCode) = 0;
    virtual void serverErrorReturn(int errorCode) = 0;
    // playerNrs is the whole room with the new player in it: PhotonManager takes its size as the
    // player count. The local player's own entry is reported here too, after the join has
    // returned.
    virtual void joinRoomEventAction(int playerNr, const JVector<int>& playerNrs, const Player& player) = 0;
    virtual void leaveRoomEventAction(int playerNr, bool isInactive) = 0;
    virtual void customEventAction(int playerNr, unsigned char eventCode, const Object& eventContent) = 0;
    virtual void onLobbyStatsResponse(const LobbyStats& stats) = 0;
    virtual void onLobbyStatsUpdate(const LobbyStats& stats) = 0;
    virtual void onAvailableRegions(const JVector<JString>& names, const JVector<JString>& servers) = 0;
    virtual void onDirectMessage(const Object& message, int remoteId, bool relayed) = 0;
    // The new master's number comes first, the former one second.
    virtual void onMasterClientChanged(int id, int oldId) = 0;
    virtual void connectReturn(int errorCode, const JString& errorString, const JString& region,
                               const JString& cluster) = 0;
    virtual void disconnectReturn() = 0;
    virtual void createRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                                  int errorCode, const JString& errorString) = 0;
    virtual void joinOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                        const Hashtable& playerProperties, int errorCode,
                                        const JString& errorString) = 0;
    // A refused request leaves no room to look at, so localPlayerNr counts only when errorCode is
    // 0.
    virtual void joinRandomOrCreateRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                              const Hashtable& playerProperties, int errorCode,
                                              const JString& errorString) = 0;
    virtual void joinRoomReturn(int localPlayerNr, const Hashtable& roomProperties, const Hashtable& playerProperties,
                                int errorCode, const JString& errorString) = 0;
    virtual void joinRandomRoomReturn(int localPlayerNr, const Hashtable& roomProperties,
                                      const Hashtable& playerProperties, int errorCode, const JString& errorString) = 0;
    virtual void leaveRoomReturn(int errorCode, const JString& errorString) = 0;
    virtual void joinLobbyReturn() = 0;
    virtual void leaveLobbyReturn() = 0;
};
