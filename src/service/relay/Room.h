#pragma once

#include "service/Session.h"

#include <map>
#include <optional>

namespace service {

// What the relay has chosen to send, each message in its place in its link's order. The places are taken under the
// relay's lock, which gives each room one order, and the messages are handed to the links once it is let go: what
// that takes of the network threads is then nobody else's wait, while each player still gets what a room tells it,
// and what it is sent beside, in the order that the lock gave.
class Deliveries {
public:
    Deliveries() = default;
    Deliveries(const Deliveries&) = delete;
    Deliveries& operator=(const Deliveries&) = delete;
    // Hands on what is left: declared before the lock, it runs once the lock is let go.
    ~Deliveries() { send(); }

    // Under the lock: takes the link's next place for the message.
    void add(const SessionPtr& session, const std::shared_ptr<const std::string>& bytes);
    // Fills the places taken, in the order in which they were taken.
    void send();

private:
    struct Delivery {
        SessionPtr session;
        Session::SlotPtr slot;
        std::shared_ptr<const std::string> bytes;
    };
    std::vector<Delivery> _deliveries;
};

// The players who are in one game together. It numbers them, keeps one of them as the master, and passes on what
// each says to the others, in `out`. The relay's lock guards it, which is also what gives the whole room one order.
class Room {
public:
    // `serial` orders rooms by age; a random search may find the room until `offeredUntil`, in milliseconds.
    Room(std::string name, protocol::RoomSettings settings, uint64_t serial, int64_t offeredUntil);

    const std::string& name() const { return _name; }
    uint64_t serial() const { return _serial; }
    const protocol::RoomSettings& settings() const { return _settings; }
    // Whether a random search may find it now: visible, open, with a master present and a free place, and made lately.
    bool isOffered(int64_t now) const;
    // The address of the master's link; empty while there is no master.
    std::string masterAddress() const;

    // Why the player cannot come in; None if they can.
    protocol::RelayError refusalFor(const std::string& uid, bool isRejoin) const;
    bool suitsRandomJoin(const std::string& uid, const firebase::Variant& filter) const;
    // Whether a place is kept for the player beyond `now`, in milliseconds.
    bool keepsPlaceFor(const std::string& uid, int64_t now) const;

    // Answers the player's actor number.
    int enter(const SessionPtr& session, std::string uid, std::string playerName, Deliveries& out);
    // `now` is in milliseconds.
    void leave(int actor, bool willComeBack, int64_t now, Deliveries& out);
    void flip(int actor, const protocol::RoomSwitch& roomSwitch, Deliveries& out);
    void pass(int actor, protocol::RoomEvent event, Deliveries& out);
    // The players that an event of `actor`'s to `targets` (everyone else when empty) would be passed to.
    size_t countRecipients(int actor, const std::vector<int>& targets) const;
    // The players present, whom an entry is told to.
    size_t countPresent() const;
    // Whether a player who came in before `actor` is present: players are numbered as they first come in.
    bool hasPresentBefore(int actor) const;
    // The accounts of the players present.
    std::vector<std::string> presentUids() const;
    // The master's account; empty while there is no master.
    std::string masterUid() const;

    // Answers the accounts whose kept places are given up.
    std::vector<std::string> dropExpiredPlaces(int64_t now);
    // The first time after `now`, in milliseconds, at which the room changes by itself: random searches stop finding
    // it, or a kept place is given up. None when nothing is waited for.
    std::optional<int64_t> nextChange(int64_t now) const;
    bool isAbandoned() const { return _places.empty(); }
    // What the places of its players, present or kept for them, hold as the bytes of all rooms count them: each its
    // player's account and name, and kRoomPlaceHeldBytes for itself.
    size_t placeBytes() const;

private:
    struct Place {
        protocol::Actor actor;
        // Null while the place is kept for someone who means to come back.
        SessionPtr session;
        int64_t keptUntil = 0;
    };

    int findActor(const std::string& uid) const;
    int firstPresentActor() const;
    static bool isRecipient(int actor, int number, const Place& place, const std::vector<int>& targets);
    void tellOthers(int actor, const protocol::Reply& reply, Deliveries& out, const std::vector<int>& targets = {});

    std::string _name;
    protocol::RoomSettings _settings;
    uint64_t _serial;
    int64_t _offeredUntil;
    std::map<int, Place> _places;
    int _lastActor = 0;
    int _master = 0;
};

} // namespace service
