#pragma once

#include "service/Environment.h"
#include "service/accounts/Throttle.h"
#include "service/relay/Room.h"

#include <list>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace service {

// The rooms of this process: matches players into them and routes what they send. Nothing here is stored, and
// nothing waits for the store. A player is always the account that is signed in on the link, and an account has one
// seat at a time. An account may make so many rooms a minute and keep places in so many, and a link may send so many
// events a second, so that no one player fills the rooms or floods a room. Rooms are found by name, and a random
// search finds a room only for a while after it was made, among a bounded number of those that have a property that it
// asks for: no request walks all the rooms. Safe on any thread.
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
    using Rooms = std::list<Room>;

    struct Seat {
        Room* room;
        int actor;
        std::string uid;
        std::weak_ptr<Session> session;
    };

    Room& chooseRoom(const std::string& uid, protocol::JoinRoom& request);
    Room& createRoom(const std::string& uid, protocol::JoinRoom& request);
    Room* findRandomRoom(const std::string& uid, const firebase::Variant& filter);
    size_t countKeptPlaces(const std::string& uid, int64_t now);
    // False when the link has sent more than its share of the room's stream: its events, switches, entries and leaves.
    bool spendEvent(Session& session);
    Room* findRoom(const std::string& name);
    void removeLocked(const Session& session, bool willComeBack);
    // What a room's state may have changed: whether random searches find it, and whether it is gone.
    void look(Room& room);
    void wakeAt(int64_t time, const Room& room);
    void expireDue();
    void offer(Room& room);
    void withdraw(Room& room);

    const Environment& _environment;
    std::mutex _mutex;
    Rooms _rooms;
    uint64_t _lastRoomSerial = 0;
    std::unordered_map<std::string, Rooms::iterator> _roomsByName;
    // The rooms that random searches may find, oldest first, under each of their properties as key and value, and
    // under the empty text for a search that asks for none.
    std::unordered_map<std::string, std::map<uint64_t, Room*>> _offered;
    std::unordered_map<const Room*, std::vector<std::string>> _offeredUnder;
    // When rooms are to be looked at again: once their time to be found is over, or a kept place may have expired.
    std::multimap<int64_t, std::string> _timers;
    std::unordered_map<const Session*, Seat> _seats;
    std::unordered_map<std::string, const Session*> _seatOfAccount;
    // The rooms in which each account may keep a place; some may have let it go since.
    std::unordered_map<std::string, std::set<std::string>> _keptBy;
    Throttle _roomsMade{protocol::kMaxRoomsMadePerMinute};
    // Of each link that has sent to a room: the events that it may still send at once, as of a time in milliseconds.
    struct EventBudget {
        double events;
        int64_t asOf;
    };
    std::unordered_map<const Session*, EventBudget> _eventBudgets;
};

} // namespace service
