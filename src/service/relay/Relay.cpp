#include "service/relay/Relay.h"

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

        removeAbandonedRooms();
        const std::string uid = session->uid();
        if (request.mode != JoinMode::Rejoin && countKeptPlaces(uid, _environment.now()) >= kMaxKeptPlaces)
            refuse(RelayError::LimitReached, "an account keeps places in " + std::to_string(kMaxKeptPlaces) +
                                                 " rooms at most, and this one keeps them all");
        Room& room = chooseRoom(uid, request);
        const int actor = room.enter(session, uid, std::move(request.playerName));
        _seats[session.get()] = {&room, actor};
        _environment.notice(uid + " entered a room as actor " + std::to_string(actor));
    } catch (const Refusal& refusal) {
        if (refusal.error == static_cast<int>(RelayError::LimitReached))
            _environment.notice(session->uid() + " may not enter a room: " + refusal.what());
        session->send({JoinRefused{static_cast<RelayError>(refusal.error), refusal.what()}});
    }
}

Room& Relay::chooseRoom(const std::string& uid, JoinRoom& request)
{
    const JoinMode mode = request.mode;
    if (mode == JoinMode::Create)
        return createRoom(uid, request);

    if (mode == JoinMode::Random || mode == JoinMode::RandomOrCreate) {
        for (Room& room : _rooms) {
            if (room.suitsRandomJoin(uid, request.filter))
                return room;
        }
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
    return _rooms.emplace_back(std::move(request.roomName), std::move(request.settings));
}

Room* Relay::findRoom(const std::string& name)
{
    const auto room = std::find_if(_rooms.begin(), _rooms.end(), [&](const Room& r) { return r.name() == name; });
    return room == _rooms.end() ? nullptr : &*room;
}

size_t Relay::countKeptPlaces(const std::string& uid, int64_t now) const
{
    return std::ranges::count_if(_rooms, [&](const Room& room) { return room.keepsPlaceFor(uid, now); });
}

void Relay::removeAbandonedRooms()
{
    const int64_t now = _environment.now();
    for (Room& room : _rooms)
        room.dropExpiredPlaces(now);
    _rooms.remove_if([](const Room& room) { return room.isAbandoned(); });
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
    if (const auto seat = _seats.find(session.get()); seat != _seats.end())
        seat->second.room->flip(seat->second.actor, request);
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
    if (const auto seat = _seats.extract(&session)) {
        if (willComeBack && countKeptPlaces(session.uid(), _environment.now()) >= kMaxKeptPlaces) {
            willComeBack = false;
            _environment.notice(session.uid() + " keeps places in " + std::to_string(kMaxKeptPlaces) +
                                " rooms already, and gives up this one");
        }
        seat.mapped().room->leave(seat.mapped().actor, willComeBack, _environment.now());
        _environment.notice(session.uid() + " left a room as actor " + std::to_string(seat.mapped().actor) +
                            (willComeBack ? ", and may come back" : ""));
    }
}

void Relay::close(const Session& session)
{
    remove(session);
    const std::lock_guard lock(_mutex);
    _eventBudgets.erase(&session);
}

} // namespace service
