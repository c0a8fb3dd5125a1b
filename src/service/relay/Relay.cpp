#include "service/relay/Relay.h"

#include "platform/protocol/Json.h"
#include "platform/protocol/Secrets.h"
#include "service/Refusal.h"

#include <algorithm>

namespace service {

using namespace protocol;

namespace {

// One process is one region.
constexpr const char* kRegion = "home";
constexpr size_t kMaxNameBytes = 128;
constexpr size_t kRoomNameDigits = 16;
const std::map<uint64_t, Room*> kNoRooms;

[[noreturn]] void refuse(RelayError error, const std::string& message)
{
    throw Refusal(static_cast<int>(error), message);
}

[[noreturn]] void refuse(RelayError error)
{
    const auto explain = [error]() -> const char* {
        switch (error) {
        case RelayError::RoomExists: return "a room of this name exists";
        case RelayError::RoomNotFound: return "there is no such room";
        case RelayError::RoomClosed: return "the room is closed";
        case RelayError::RoomFull: return "the room is full";
        case RelayError::AlreadyInRoom: return "the player is in a room already";
        case RelayError::NoMatchFound: return "no room matches";
        case RelayError::NoPlaceKept: return "no place is kept for the player";
        case RelayError::LimitReached: return "the relay's limit is reached";
        default: return "the relay cannot do this";
        }
    };
    throw Refusal(static_cast<int>(error), explain());
}

} // namespace

void Relay::serve(const SessionPtr& session, uint64_t id, RelayHello)
{
    // A client that connects anew has forgotten its room.
    remove(*session);
    session->answer(id, Answer::success(firebase::Variant::Map{{"region", kRegion}, {"uid", session->uid()}}));
}

void Relay::serve(const SessionPtr& session, uint64_t, JoinRoom request)
{
    const std::lock_guard lock(_mutex);
    // Each entry is told to the room, so that joining and leaving over and over would flood it as events do.
    if (!spendEvent(*session))
        return;
    try {
        if (_seats.contains(session.get()))
            refuse(RelayError::AlreadyInRoom);
        if (request.roomName.size() > kMaxNameBytes || request.playerName.size() > kMaxNameBytes)
            refuse(RelayError::InvalidOperation);

        expireDue();
        const std::string uid = session->uid();
        if (request.mode != JoinMode::Rejoin && countKeptPlaces(uid, _environment.now()) >= kMaxKeptPlaces)
            refuse(RelayError::LimitReached, "an account keeps places in " + std::to_string(kMaxKeptPlaces) +
                                                 " rooms at most, and this one keeps them all");
        // One seat for each account: a seat that it has on another link is given up, as a game that has connected
        // anew would give it up.
        if (const auto other = _seatOfAccount.find(uid); other != _seatOfAccount.end()) {
            const std::weak_ptr<Session> before = _seats.at(other->second).session;
            removeLocked(*other->second, false);
            if (const auto link = before.lock())
                link->send({RoomLeft{}});
        }
        Room& room = chooseRoom(uid, request);
        const int actor = room.enter(session, uid, std::move(request.playerName));
        _seats[session.get()] = {&room, actor, uid, session};
        _seatOfAccount[uid] = session.get();
        look(room);
        _environment.noticeFrom(session->address(), uid + " entered a room as actor " + std::to_string(actor));
    } catch (const Refusal& refusal) {
        if (refusal.error == static_cast<int>(RelayError::LimitReached))
            _environment.noticeFrom(session->address(), session->uid() + " may not enter a room: " + refusal.what());
        session->send({JoinRefused{static_cast<RelayError>(refusal.error), refusal.what()}});
    }
}

Room& Relay::chooseRoom(const std::string& uid, JoinRoom& request)
{
    const JoinMode mode = request.mode;
    if (mode == JoinMode::Create)
        return createRoom(uid, request);

    if (mode == JoinMode::Random || mode == JoinMode::RandomOrCreate) {
        if (Room* room = findRandomRoom(uid, request.filter))
            return *room;
        if (mode == JoinMode::Random)
            refuse(RelayError::NoMatchFound);
        return createRoom(uid, request);
    }

    Room* room = findRoom(request.roomName);
    if (!room && mode == JoinMode::JoinOrCreate)
        return createRoom(uid, request);
    if (!room)
        refuse(RelayError::RoomNotFound);
    if (const RelayError error = room->refusalFor(uid, mode == JoinMode::Rejoin); error != RelayError::None)
        refuse(error);
    return *room;
}

namespace {

// The text under which a room is offered for one of its properties.
std::string offerKey(const firebase::Variant& key, const firebase::Variant& value)
{
    return protocol::toJson(key) + '=' + protocol::toJson(value);
}

} // namespace

// Looks at the oldest of the rooms that have the rarest of the properties asked for, and at no more than a few dozen
// of them, so that a search costs the same however many rooms there are.
Room* Relay::findRandomRoom(const std::string& uid, const firebase::Variant& filter)
{
    const std::map<uint64_t, Room*>* candidates = nullptr;
    const auto consider = [&](const std::string& key) {
        const auto offered = _offered.find(key);
        const std::map<uint64_t, Room*>* rooms = offered == _offered.end() ? &kNoRooms : &offered->second;
        if (!candidates || rooms->size() < candidates->size())
            candidates = rooms;
    };
    if (!filter.is_map() || filter.map().empty())
        consider({});
    else
        for (const auto& [key, value] : filter.map())
            consider(offerKey(key, value));

    size_t looked = 0;
    for (const auto& [serial, room] : *candidates) {
        if (++looked > kMaxRoomsLookedAt)
            break;
        if (room->suitsRandomJoin(uid, filter))
            return room;
    }
    return nullptr;
}

Room& Relay::createRoom(const std::string& uid, JoinRoom& request)
{
    if (_rooms.size() >= kMaxRooms)
        refuse(RelayError::LimitReached, "the relay holds " + std::to_string(kMaxRooms) + " rooms at most");
    if (request.roomName.empty())
        request.roomName = randomDigits(kRoomNameDigits);
    else if (findRoom(request.roomName))
        refuse(RelayError::RoomExists);
    if (!_roomsMade.admit(uid, _environment.seconds()))
        refuse(RelayError::LimitReached,
               "an account makes " + std::to_string(kMaxRoomsMadePerMinute) + " rooms a minute at most");
    const int64_t offeredUntil = _environment.now() + std::chrono::milliseconds(kRoomOfferTime).count();
    Room& room = _rooms.emplace_back(request.roomName, std::move(request.settings), ++_lastRoomSerial, offeredUntil);
    _roomsByName[room.name()] = std::prev(_rooms.end());
    wakeAt(offeredUntil, room);
    return room;
}

Room* Relay::findRoom(const std::string& name)
{
    const auto room = _roomsByName.find(name);
    return room == _roomsByName.end() ? nullptr : &*room->second;
}

size_t Relay::countKeptPlaces(const std::string& uid, int64_t now)
{
    const auto kept = _keptBy.find(uid);
    if (kept == _keptBy.end())
        return 0;
    std::erase_if(kept->second, [&](const std::string& name) {
        const Room* room = findRoom(name);
        return !room || !room->keepsPlaceFor(uid, now);
    });
    const size_t count = kept->second.size();
    if (count == 0)
        _keptBy.erase(kept);
    return count;
}

void Relay::look(Room& room)
{
    const int64_t now = _environment.now();
    room.dropExpiredPlaces(now);
    if (room.isAbandoned()) {
        withdraw(room);
        const auto entry = _roomsByName.find(room.name());
        const Rooms::iterator place = entry->second;
        _roomsByName.erase(entry);
        _rooms.erase(place);
        return;
    }
    const bool isOffered = room.isOffered(now);
    if (isOffered && !_offeredUnder.contains(&room))
        offer(room);
    else if (!isOffered)
        withdraw(room);
}

void Relay::offer(Room& room)
{
    std::vector<std::string>& keys = _offeredUnder[&room];
    keys.emplace_back();
    if (room.settings().properties.is_map())
        for (const auto& [key, value] : room.settings().properties.map())
            keys.push_back(offerKey(key, value));
    for (const std::string& key : keys)
        _offered[key][room.serial()] = &room;
}

void Relay::withdraw(Room& room)
{
    const auto under = _offeredUnder.find(&room);
    if (under == _offeredUnder.end())
        return;
    for (const std::string& key : under->second) {
        const auto offered = _offered.find(key);
        offered->second.erase(room.serial());
        if (offered->second.empty())
            _offered.erase(offered);
    }
    _offeredUnder.erase(under);
}

void Relay::wakeAt(int64_t time, const Room& room)
{
    _timers.emplace(time, room.name());
}

// Rooms are looked at again when their timers are due, in the course of the requests that come: a room that nobody
// asks for costs nothing meanwhile.
void Relay::expireDue()
{
    const int64_t now = _environment.now();
    while (!_timers.empty() && _timers.begin()->first <= now) {
        const std::string name = std::move(_timers.begin()->second);
        _timers.erase(_timers.begin());
        if (Room* room = findRoom(name))
            look(*room);
    }
}

void Relay::serve(const SessionPtr& session, uint64_t, LeaveRoom request)
{
    {
        const std::lock_guard lock(_mutex);
        if (!spendEvent(*session))
            return;
    }
    remove(*session, request.willComeBack);
    session->send({RoomLeft{}});
}

void Relay::serve(const SessionPtr& session, uint64_t, RoomSwitch request)
{
    const std::lock_guard lock(_mutex);
    if (!spendEvent(*session))
        return;
    if (const auto seat = _seats.find(session.get()); seat != _seats.end()) {
        seat->second.room->flip(seat->second.actor, request);
        look(*seat->second.room);
    }
}

void Relay::serve(const SessionPtr& session, uint64_t, RoomEvent event)
{
    const std::lock_guard lock(_mutex);
    if (!spendEvent(*session))
        return;
    if (const auto seat = _seats.find(session.get()); seat != _seats.end())
        seat->second.room->pass(seat->second.actor, std::move(event));
}

bool Relay::spendEvent(Session& session)
{
    const int64_t now = _environment.now();
    EventBudget& budget = _eventBudgets.try_emplace(&session, EventBudget{kMaxRelayEventBurst, now}).first->second;
    const double earned =
        static_cast<double>(std::max<int64_t>(now - budget.asOf, 0)) * kMaxRelayEventsPerSecond / 1000;
    budget = {std::min(budget.events + earned, double{kMaxRelayEventBurst}) - 1, now};
    if (budget.events >= 0)
        return true;
    // Said once: the link is gone, and what it sent after this is not passed on.
    if (!session.isClosed())
        session.hangUp("it sends more than " + std::to_string(kMaxRelayEventsPerSecond) +
                       " events a second to its room");
    return false;
}

void Relay::remove(const Session& session, bool willComeBack)
{
    const std::lock_guard lock(_mutex);
    removeLocked(session, willComeBack);
}

void Relay::removeLocked(const Session& session, bool willComeBack)
{
    const auto seat = _seats.extract(&session);
    if (!seat)
        return;
    const auto [room, actor, uid, link] = seat.mapped();
    if (const auto account = _seatOfAccount.find(uid); account != _seatOfAccount.end() && account->second == &session)
        _seatOfAccount.erase(account);
    const int64_t now = _environment.now();
    if (willComeBack && countKeptPlaces(uid, now) >= kMaxKeptPlaces) {
        willComeBack = false;
        _environment.noticeFrom(session.address(), uid + " keeps places in " + std::to_string(kMaxKeptPlaces) +
                                                       " rooms already, and gives up this one");
    }
    room->leave(actor, willComeBack, now);
    if (willComeBack)
        _keptBy[uid].insert(room->name());
    // A kept place ends, at the latest, when its time or the empty room's is up.
    wakeAt(now + room->settings().playerTtlMs, *room);
    wakeAt(now + room->settings().emptyRoomTtlMs, *room);
    _environment.noticeFrom(session.address(), uid + " left a room as actor " + std::to_string(actor) +
                                                   (willComeBack ? ", and may come back" : ""));
    look(*room);
}

void Relay::close(const Session& session)
{
    const std::lock_guard lock(_mutex);
    removeLocked(session, false);
    _eventBudgets.erase(&session);
}

} // namespace service
