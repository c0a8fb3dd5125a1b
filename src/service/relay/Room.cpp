/*
 * Keeps a relay room's players in a map ordered by actor number and turns what happens to them
 * into encoded messages. A place with a session is a player present; one without is kept for a
 * player who may return, and still takes up room. The master is a present player whenever there is
 * one, which enter and leave maintain between them. Entries, departures and switches change the
 * state first and are announced afterwards, through the caller's Deliveries. Callers ask
 * refusalFor before enter, which checks nothing itself, and call dropExpiredPlaces to give up
 * places whose time has passed.
 */
#include "service/relay/Room.h"

#include <algorithm>

namespace service {

using namespace protocol;

namespace {

// Real numbers start at 1, since enter increments `_lastActor` before using it.
constexpr int kNobody = 0;

} // namespace

void Deliveries::add(const SessionPtr& session, const std::shared_ptr<const std::string>& bytes)
{
    _deliveries.push_back({session, session->reserve(0), bytes});
}

void Deliveries::send()
{
    for (Delivery& delivery : _deliveries)
        delivery.session->fillWithinQueue(delivery.slot, *delivery.bytes);
    // Emptied so that the destructor's send, after an explicit one, does not fill the same slots
    // twice.
    _deliveries.clear();
}

Room::Room(std::string name, RoomSettings settings, uint64_t serial, int64_t offeredUntil)
    : _name(std::move(name)), _settings(std::move(settings)), _serial(serial), _offeredUntil(offeredUntil)
{
    // Zero asks for the largest room allowed, not for one without places.
    if (_settings.maxPlayers == 0 || _settings.maxPlayers > kMaxPlayersPerRoom)
        _settings.maxPlayers = kMaxPlayersPerRoom;
    // A negative time becomes 0, with which leave keeps no place at all.
    _settings.playerTtlMs = std::clamp(_settings.playerTtlMs, 0, kMaxRoomTtlMs);
    _settings.emptyRoomTtlMs = std::clamp(_settings.emptyRoomTtlMs, 0, kMaxRoomTtlMs);
}

RelayError Room::refusalFor(const std::string& uid, bool isRejoin) const
{
    const int actor = findActor(uid);
    // A rejoin skips the closed and full checks, as the kept place is already counted among
    // `_places`.
    if (isRejoin)
        return actor != kNobody && !_places.at(actor).session ? RelayError::None : RelayError::NoPlaceKept;
    if (actor != kNobody)
        return RelayError::AlreadyInRoom;
    if (!_settings.isOpen)
        return RelayError::RoomClosed;
    // Kept places count: with `maxPlayers` 4, three present and one kept make the room full.
    return _places.size() >= _settings.maxPlayers ? RelayError::RoomFull : RelayError::None;
}

bool Room::isOffered(int64_t now) const
{
    return _settings.isVisible && _settings.isOpen && _master != kNobody && _places.size() < _settings.maxPlayers &&
           now < _offeredUntil;
}

std::string Room::masterAddress() const
{
    const auto master = _places.find(_master);
    return master == _places.end() || !master->second.session ? std::string() : master->second.session->address();
}

bool Room::suitsRandomJoin(const std::string& uid, const firebase::Variant& filter) const
{
    const auto hasProperty = [this](const auto& wanted) {
        return _settings.properties.child(wanted.first.text()) == wanted.second;
    };
    // An empty filter matches any properties. Unlike isOffered, this does not look at the time.
    return _settings.isVisible && _master != kNobody && refusalFor(uid, false) == RelayError::None &&
           std::all_of(filter.map().begin(), filter.map().end(), hasProperty);
}

bool Room::keepsPlaceFor(const std::string& uid, int64_t now) const
{
    const int actor = findActor(uid);
    return actor != kNobody && !_places.at(actor).session && _places.at(actor).keptUntil > now;
}

int Room::enter(const SessionPtr& session, std::string uid, std::string playerName, Deliveries& out)
{
    // A returning player gets the old number back. Once a place is erased its number is not
    // reused: if 2 is the last given and is dropped, the next newcomer is 3.
    int number = findActor(uid);
    if (number == kNobody)
        number = ++_lastActor;
    const Actor actor{number, std::move(uid), std::move(playerName)};
    _places[number] = {actor, session};
    // Settled before the reply is built, so that the reply already names the new master.
    if (_master == kNobody)
        _master = number;

    RoomEntered entered{_name, _settings, number, _master, {}};
    for (const auto& [_, place] : _places) {
        if (place.session)
            entered.actors.push_back(place.actor);
    }
    out.add(session, std::make_shared<const std::string>(encode({std::move(entered)})));
    tellOthers(number, {actor}, out);
    return number;
}

void Room::leave(int actor, bool willComeBack, int64_t now, Deliveries& out)
{
    const bool isKept = willComeBack && _settings.playerTtlMs > 0;
    if (isKept)
        _places.at(actor) = {_places.at(actor).actor, nullptr, now + _settings.playerTtlMs};
    else
        _places.erase(actor);

    // Done after the place is emptied or erased, so that the one leaving cannot be chosen again.
    if (_master == actor)
        _master = firstPresentActor();
    if (_master == kNobody) {
        // Nobody is present now, so kept places may only get shorter. With `now` 5000, a place
        // kept until 65000 and an empty-room time of 10000, it ends at 15000.
        for (auto& [_, place] : _places)
            place.keptUntil = std::min(place.keptUntil, now + _settings.emptyRoomTtlMs);
    }
    tellOthers(actor, {ActorLeft{actor, isKept, _master}}, out);
}

void Room::flip(int actor, const RoomSwitch& roomSwitch, Deliveries& out)
{
    (roomSwitch.which == RoomSwitch::Which::Open ? _settings.isOpen : _settings.isVisible) = roomSwitch.isOn;
    tellOthers(actor, {roomSwitch}, out);
}

void Room::pass(int actor, RoomEvent event, Deliveries& out)
{
    // Taken out of the event before it is encoded, so recipients do not see whom else it was sent
    // to.
    const std::vector<int> targets = std::exchange(event.targets, {});
    // Overwrites whatever sender the event came with.
    event.sender = actor;
    tellOthers(actor, {std::move(event)}, out, targets);
}

size_t Room::countRecipients(int actor, const std::vector<int>& targets) const
{
    size_t count = 0;
    // Uses the same test as tellOthers, so the count matches what pass would send while the room
    // is unchanged.
    for (const auto& [number, place] : _places)
        count += isRecipient(actor, number, place, targets) ? 1 : 0;
    return count;
}

size_t Room::countPresent() const
{
    return static_cast<size_t>(
        std::ranges::count_if(_places, [](const auto& entry) { return !!entry.second.session; }));
}

bool Room::hasPresentBefore(int actor) const
{
    // The map is sorted, so the range ends just before `actor`, even if that number has no place.
    return std::any_of(_places.begin(), _places.lower_bound(actor),
                       [](const auto& entry) { return !!entry.second.session; });
}

std::vector<std::string> Room::presentUids() const
{
    std::vector<std::string> uids;
    for (const auto& [number, place] : _places)
        if (place.session)
            uids.push_back(place.actor.uid);
    return uids;
}

std::string Room::masterUid() const
{
    const auto master = _places.find(_master);
    return master == _places.end() || !master->second.session ? std::string() : master->second.actor.uid;
}

std::vector<std::string> Room::dropExpiredPlaces(int64_t now)
{
    std::vector<std::string> dropped;
    std::erase_if(_places, [&](const auto& entry) {
        // A place ends at `keptUntil` itself, in step with keepsPlaceFor, which needs a time
        // strictly later than `now`.
        const bool isExpired = !entry.second.session && entry.second.keptUntil <= now;
        if (isExpired)
            dropped.push_back(entry.second.actor.uid);
        return isExpired;
    });
    return dropped;
}

std::optional<int64_t> Room::nextChange(int64_t now) const
{
    std::optional<int64_t> next;
    const auto consider = [&](int64_t time) {
        // Times already reached are passed over: with `now` 100 and times 90, 150 and 130, the
        // answer is 130.
        if (time > now && (!next || time < *next))
            next = time;
    };
    consider(_offeredUntil);
    for (const auto& [_, place] : _places) {
        if (!place.session)
            consider(place.keptUntil);
    }
    return next;
}

size_t Room::placeBytes() const
{
    size_t bytes = 0;
    for (const auto& [_, place] : _places)
        bytes += kRoomPlaceHeldBytes + place.actor.uid.size() + place.actor.name.size();
    return bytes;
}

int Room::findActor(const std::string& uid) const
{
    for (const auto& [number, place] : _places) {
        if (place.actor.uid == uid)
            return number;
    }
    return kNobody;
}

int Room::firstPresentActor() const
{
    // In map order this is the lowest number, so the longest-numbered player present becomes
    // master.
    for (const auto& [number, place] : _places) {
        if (place.session)
            return number;
    }
    return kNobody;
}

void Room::tellOthers(int actor, const Reply& reply, Deliveries& out, const std::vector<int>& targets)
{
    // Encoded once; all recipients share the same bytes.
    const auto bytes = std::make_shared<const std::string>(encode(reply));
    for (const auto& [number, place] : _places) {
        if (isRecipient(actor, number, place, targets))
            out.add(place.session, bytes);
    }
}

bool Room::isRecipient(int actor, int number, const Place& place, const std::vector<int>& targets)
{
    const bool isTarget = targets.empty() || std::ranges::find(targets, number) != targets.end();
    // Naming oneself or an absent player has no effect: from 2 to {2, 3, 5}, with 5's place only
    // kept, just 3 is told.
    return number != actor && place.session && isTarget;
}

} // namespace service
