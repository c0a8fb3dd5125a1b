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
constexpr size_t kMaxRooms = 50'000;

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
    try {
        if (_seats.contains(session.get()))
            refuse(RelayError::AlreadyInRoom);
        if (request.roomName.size() > kMaxNameBytes || request.playerName.size() > kMaxNameBytes)
            refuse(RelayError::InvalidOperation);

        removeAbandonedRooms();
        const std::string uid = session->uid();
        Room& room = chooseRoom(uid, request);
        const int actor = room.enter(session, uid, std::move(request.playerName));
        _seats[session.get()] = {&room, actor};
        _environment.notice(uid + " entered a room as actor " + std::to_string(actor));
    } catch (const Refusal& refusal) {
        session->send({JoinRefused{static_cast<RelayError>(refusal.error), refusal.what()}});
    }
}

Room& Relay::chooseRoom(const std::string& uid, JoinRoom& request)
{
    const JoinMode mode = request.mode;
    if (mode == JoinMode::Create)
        return createRoom(request);

    if (mode == JoinMode::Random || mode == JoinMode::RandomOrCreate) {
        for (Room& room : _rooms) {
            if (room.suitsRandomJoin(uid, request.filter))
                return room;
        }
        if (mode == JoinMode::Random)
            refuse(RelayError::NoMatchFound);
        return createRoom(request);
    }

    Room* room = findRoom(request.roomName);
    if (!room && mode == JoinMode::JoinOrCreate)
        return createRoom(request);
    if (!room)
        refuse(RelayError::RoomNotFound);
    if (const RelayError error = room->refusalFor(uid, mode == JoinMode::Rejoin); error != RelayError::None)
        refuse(error);
    return *room;
}

Room& Relay::createRoom(JoinRoom& request)
{
    if (_rooms.size() >= kMaxRooms)
        refuse(RelayError::InvalidOperation);
    if (request.roomName.empty())
        request.roomName = randomDigits(kRoomNameDigits);
    else if (findRoom(request.roomName))
        refuse(RelayError::RoomExists);
    return _rooms.emplace_back(std::move(request.roomName), std::move(request.settings));
}

Room* Relay::findRoom(const std::string& name)
{
    const auto room = std::find_if(_rooms.begin(), _rooms.end(), [&](const Room& r) { return r.name() == name; });
    return room == _rooms.end() ? nullptr : &*room;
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
    remove(*session, request.willComeBack);
    session->send({RoomLeft{}});
}

void Relay::serve(const SessionPtr& session, uint64_t, RoomSwitch request)
{
    const std::lock_guard lock(_mutex);
    if (const auto seat = _seats.find(session.get()); seat != _seats.end())
        seat->second.room->flip(seat->second.actor, request);
}

void Relay::serve(const SessionPtr& session, uint64_t, RoomEvent event)
{
    const std::lock_guard lock(_mutex);
    if (const auto seat = _seats.find(session.get()); seat != _seats.end())
        seat->second.room->pass(seat->second.actor, std::move(event));
}

void Relay::remove(const Session& session, bool willComeBack)
{
    const std::lock_guard lock(_mutex);
    if (const auto seat = _seats.extract(&session)) {
        seat.mapped().room->leave(seat.mapped().actor, willComeBack, _environment.now());
        _environment.notice(session.uid() + " left a room as actor " + std::to_string(seat.mapped().actor) +
                            (willComeBack ? ", and may come back" : ""));
    }
}

} // namespace service
