#pragma once

#include "service/Session.h"

#include <map>
#include <optional>

namespace service {

// The players who are in one game together. It numbers them, keeps one of them as the master, and passes on what
// each says to the others. The relay's lock guards it, which is also what gives the whole room one order.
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
    int enter(const SessionPtr& session, std::string uid, std::string playerName);
    // `now` is in milliseconds.
    void leave(int actor, bool willComeBack, int64_t now);
    void flip(int actor, const protocol::RoomSwitch& roomSwitch);
    void pass(int actor, protocol::RoomEvent event);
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
    void tellOthers(int actor, const protocol::Reply& reply, const std::vector<int>& targets = {});

    std::string _name;
    protocol::RoomSettings _settings;
    uint64_t _serial;
    int64_t _offeredUntil;
    std::map<int, Place> _places;
    int _lastActor = 0;
    int _master = 0;
};

} // namespace service
