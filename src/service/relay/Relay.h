#pragma once

#include "service/Environment.h"
#include "service/accounts/Throttle.h"
#include "service/relay/Room.h"

#include <list>
#include <mutex>
#include <unordered_map>

namespace service {

// The rooms of this process: matches players into them and routes what they send. Nothing here is stored, and
// nothing waits for the store. A player is always the account that is signed in on the link. An account may make so
// many rooms a minute and keep places in so many, and a link may send so many events a second, so that no one player
// fills the rooms or floods a room. Safe on any thread.
class Relay {
public:
    explicit Relay(const Environment& environment) : _environment(environment) {}

    void serve(const SessionPtr& session, uint64_t id, protocol::RelayHello);
    void serve(const SessionPtr& session, uint64_t id, protocol::JoinRoom request);
    void serve(const SessionPtr& session, uint64_t id, protocol::LeaveRoom request);
    void serve(const SessionPtr& session, uint64_t id, protocol::RoomSwitch request);
    void serve(const SessionPtr& session, uint64_t id, protocol::RoomEvent event);

    // Takes the player out of their room, if they are in one.
    void remove(const Session& session, bool willComeBack = false);
    // Forgets the link, which has closed.
    void close(const Session& session);

private:
    struct Seat {
        Room* room;
        int actor;
    };

    Room& chooseRoom(const std::string& uid, protocol::JoinRoom& request);
    Room& createRoom(const std::string& uid, protocol::JoinRoom& request);
    size_t countKeptPlaces(const std::string& uid, int64_t now) const;
    // False when the link has sent more than its share of the room's stream: its events, switches, entries and leaves.
    bool spendEvent(Session& session);
    Room* findRoom(const std::string& name);
    void removeAbandonedRooms();

    const Environment& _environment;
    std::mutex _mutex;
    // Oldest first, so that those who have waited longest are matched first.
    std::list<Room> _rooms;
    std::unordered_map<const Session*, Seat> _seats;
    Throttle _roomsMade{protocol::kMaxRoomsMadePerMinute};
    // Of each link that has sent to a room: the events that it may still send at once, as of a time in milliseconds.
    struct EventBudget {
        double events;
        int64_t asOf;
    };
    std::unordered_map<const Session*, EventBudget> _eventBudgets;
};

} // namespace service
