#pragma once

#include "platform/protocol/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

// What a relay client and the relay say to each other. Only RelayHello is answered by an Answer; the rest is a
// stream, in one order for the whole room. An actor is a player's number within a room, counted from 1.
namespace protocol {

enum class RelayError : int {
    None = 0,
    NotSignedIn = 1,
    InvalidOperation = 2,
    RoomExists = 3,
    RoomNotFound = 4,
    RoomClosed = 5,
    RoomFull = 6,
    AlreadyInRoom = 7,
    NoMatchFound = 8,
    NoPlaceKept = 9,
    ConnectionFailed = 10,
    ConnectionLost = 11,
    // One of the bounds that keep one account from filling the relay; the message names it.
    LimitReached = 12,
};

// The answer's value is a map of "region" and "uid".
struct RelayHello {
    static void fields(auto&, auto&) {}
};

struct RoomSettings {
    bool isOpen = true;
    bool isVisible = true;
    // 0 leaves the limit to the relay.
    uint8_t maxPlayers = 0;
    // How long the place of a player who means to come back is kept, and how long if the room is then empty.
    int playerTtlMs = 0;
    int emptyRoomTtlMs = 0;
    // A map, which random joins may filter on.
    firebase::Variant properties;
    static void fields(auto& m, auto& f)
    {
        f(m.isOpen, m.isVisible, m.maxPlayers, m.playerTtlMs, m.emptyRoomTtlMs, m.properties);
    }
};

enum class JoinMode : uint8_t { Create, Join, Rejoin, JoinOrCreate, Random, RandomOrCreate };

// Answered by RoomEntered or JoinRefused.
struct JoinRoom {
    JoinMode mode = JoinMode::Join;
    // Empty lets the relay name a new room.
    std::string roomName;
    std::string playerName;
    // Used if a room is created.
    RoomSettings settings;
    // The properties that a random room must have.
    firebase::Variant filter;
    static void fields(auto& m, auto& f) { f(m.mode, m.roomName, m.playerName, m.settings, m.filter); }
};

// Answered by RoomLeft.
struct LeaveRoom {
    bool willComeBack = false;
    static void fields(auto& m, auto& f) { f(m.willComeBack); }
};

// Sent to change one of the room's switches, and then to tell the others of it.
struct RoomSwitch {
    enum class Which : uint8_t { Open, Visible };
    Which which = Which::Open;
    bool isOn = false;
    static void fields(auto& m, auto& f) { f(m.which, m.isOn); }
};

// Goes to the other players of the room. The relay fills in the sender and never looks at the content.
struct RoomEvent {
    int sender = 0;
    uint8_t code = 0;
    bool isDirect = false;
    // Empty means everyone else.
    std::vector<int> targets;
    std::string content;
    static void fields(auto& m, auto& f) { f(m.sender, m.code, m.isDirect, m.targets, m.content); }
};

// Announces a newcomer, and lists those present in RoomEntered.
struct Actor {
    int number = 0;
    std::string uid;
    std::string name;
    static void fields(auto& m, auto& f) { f(m.number, m.uid, m.name); }
};

struct RoomEntered {
    std::string roomName;
    RoomSettings settings;
    int actor = 0;
    int master = 0;
    std::vector<Actor> actors;
    static void fields(auto& m, auto& f) { f(m.roomName, m.settings, m.actor, m.master, m.actors); }
};

struct JoinRefused {
    RelayError error = RelayError::None;
    std::string message;
    static void fields(auto& m, auto& f) { f(m.error, m.message); }
};

struct RoomLeft {
    static void fields(auto&, auto&) {}
};

struct ActorLeft {
    int actor = 0;
    bool willComeBack = false;
    int master = 0;
    static void fields(auto& m, auto& f) { f(m.actor, m.willComeBack, m.master); }
};

} // namespace protocol
