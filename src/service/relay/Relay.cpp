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
constexpr size_t kRoomNameDigits = 16;
constexpr int64_t kSecondsInAMinute = 60;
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

// Whether a room's properties or a search's filter stay within what a room may keep, counting each value, map and list,
// and the bytes of keys and texts; it stops looking once they are past it.
bool fitsRoomProperties(const firebase::Variant& value, size_t& values, size_t& bytes)
{
    if (++values > kMaxRoomPropertyValues)
        return false;
    if (value.is_string()) {
        bytes += value.text().size();
    } else if (value.is_blob()) {
        bytes += value.blob_size();
    } else if (value.is_vector()) {
        for (const firebase::Variant& element : value.vector()) {
            if (!fitsRoomProperties(element, values, bytes))
                return false;
        }
    } else if (value.is_map()) {
        for (const auto& [key, child] : value.map()) {
            bytes += key.AsString().text().size();
            if (bytes > kMaxRoomPropertyBytes || !fitsRoomProperties(child, values, bytes))
                return false;
        }
    }
    return bytes <= kMaxRoomPropertyBytes;
}

// What a room that keeps the properties holds for them, as the bytes of all rooms count it: their keys and texts, and
// so much more for each value; none when they are past what a room may keep. The map that holds them is not one of
// them.
std::optional<size_t> heldByRoomProperties(const firebase::Variant& properties)
{
    size_t values = 0;
    size_t bytes = 0;
    if (properties.is_map()) {
        for (const auto& [key, value] : properties.map()) {
            bytes += key.AsString().text().size();
            if (bytes > kMaxRoomPropertyBytes || !fitsRoomProperties(value, values, bytes))
                return std::nullopt;
        }
    } else if (!properties.is_null() && !fitsRoomProperties(properties, values, bytes)) {
        return std::nullopt;
    }
    return bytes + values * kRoomPropertyValueHeldBytes;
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
    Deliveries out;
    const std::lock_guard lock(_mutex);
    // Each entry is told to the room, so that joining and leaving over and over would flood it as events do.
    if (!spendEvent(*session))
        return;
    try {
        if (_seats.contains(session.get()))
            refuse(RelayError::AlreadyInRoom);
        if (request.roomName.size() > kMaxRoomNameBytes || request.playerName.size() > kMaxRoomNameBytes)
            refuse(RelayError::InvalidOperation);
        if (!heldByRoomProperties(request.settings.properties) || !heldByRoomProperties(request.filter))
            refuse(RelayError::LimitReached, "a room's properties, and a search's filter, hold " +
                                                 std::to_string(kMaxRoomPropertyValues) + " values and " +
                                                 std::to_string(kMaxRoomPropertyBytes) + " bytes at most");

        expireDue();
        const std::string uid = session->uid();
        if (request.mode != JoinMode::Rejoin && countKeptPlaces(uid, _environment.now()) >= kMaxKeptPlaces)
            refuse(RelayError::LimitReached, "an account keeps places in " + std::to_string(kMaxKeptPlaces) +
                                                 " rooms at most, and this one keeps them all");
        // One seat for each account: a seat that it has on another link is given up, as a game that has connected
        // anew would give it up.
        if (const auto other = _seatOfAccount.find(uid); other != _seatOfAccount.end()) {
            const std::weak_ptr<Session> before = _seats.at(other->second).session;
            removeLocked(*other->second, false, out);
            if (const auto link = before.lock())
                link->send({RoomLeft{}});
        }
        bool isFoundOutside = false;
        Room& room = chooseRoom(*session, request, isFoundOutside);
        // A new place in a room that is there already holds bytes of all rooms, as a new room does; a kept place that
        // is taken back was counted while it was kept.
        if (request.mode != JoinMode::Rejoin && !room.isAbandoned())
            checkNewPlace(room);
        // The entry is told to each player present, as an event of the newcomer's names would be.
        const size_t recipients = room.countPresent();
        const double cost = static_cast<double>(recipients) *
                            static_cast<double>(uid.size() + request.playerName.size() + kRelayDeliveryBytes);
        if (recipients > 0 && !spendDeliveries(*session, cost))
            return;
        // Only now is the player sure to come in, so that an entry refused for its cost uses up no share of the rooms
        // of other networks.
        Seat::Outside outside;
        const bool isFound = isFoundOutside && countEntryFromOutside(*session, room, request, outside);
        const int actor = room.enter(session, uid, std::move(request.playerName), out);
        if (request.mode == JoinMode::Rejoin)
            forgetKeptPlace(uid, room.name());
        _seats[session.get()] = {
            &room, actor, uid, session, isFound ? _environment.now() : -1, _foundSince, std::move(outside)};
        _seatOfAccount[uid] = session.get();
        look(room);
        _environment.noticeFrom(session->address(), uid + " entered a room as actor " + std::to_string(actor));
    } catch (const Refusal& refusal) {
        if (refusal.error == static_cast<int>(RelayError::LimitReached))
            _environment.noticeFrom(session->address(), session->uid() + " may not enter a room: " + refusal.what());
        session->send({JoinRefused{static_cast<RelayError>(refusal.error), refusal.what()}});
    }
}

Room& Relay::chooseRoom(const Session& session, JoinRoom& request, bool& isFoundOutside)
{
    const std::string uid = session.uid();
    const JoinMode mode = request.mode;
    if (mode == JoinMode::Create)
        return createRoom(session, request);

    if (mode == JoinMode::Random || mode == JoinMode::RandomOrCreate) {
        spendSearch(session);
        std::string heldBackBy;
        if (Room* room = findRandomRoom(session, request, heldBackBy)) {
            isFoundOutside = _offeredUnder.at(room).network != _environment.networkOf(session.address());
            return *room;
        }
        if (mode == JoinMode::Random && !heldBackBy.empty())
            refuse(RelayError::LimitReached, heldBackBy);
        if (mode == JoinMode::Random)
            refuse(RelayError::NoMatchFound);
        // The room keeps the filter of the search that made it, which tells its kind, and counts it as it does its
        // properties.
        Room& room = createRoom(session, request, heldByRoomProperties(request.filter).value_or(0));
        _madeBySearch.emplace(&room, std::move(request.filter));
        return room;
    }

    Room* room = findRoom(request.roomName);
    if (!room && mode == JoinMode::JoinOrCreate)
        return createRoom(session, request);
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
// of them, so that a search costs the same however many rooms there are. Of those that suit, it takes the one of the
// network whose rooms searches from elsewhere found least lately, and skips the networks whose rooms they found as
// often as a network's may be in a minute: rooms held open on a few networks catch only a few searches from outside.
Room* Relay::findRandomRoom(const Session& session, const JoinRoom& request, std::string& heldBackBy)
{
    const firebase::Variant& filter = request.filter;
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

    const std::string uid = session.uid();
    const std::string& address = session.address();
    const std::string network = _environment.networkOf(address);
    turnMinute();
    const auto entered = [](const std::unordered_map<std::string, int>& table, const std::string& key) {
        const auto count = table.find(key);
        return count == table.end() ? 0 : count->second;
    };
    if (_searchedByNetwork.insert(network).second && _meetingsOutsideOf.contains(network) &&
        !_walkedOutByNetwork.contains(network))
        ++_networksSharingOutside;
    // Past its address's and its network's shares, or once it has come into more rooms of other networks this minute
    // than an even share of those that the searches of all came into, among the networks that searched and met another
    // network's players so, a network waits for the others: the few networks of bots that search far more often than
    // players do come into about as many rooms of others as a network of players does, while a network that alone
    // goes outside has its shares.
    // A room that a search from outside has come into already this minute may still be filled past the even share,
    // which bounds how many networks' rooms a network sits in, not how full it makes one: players of one busy address
    // fill the room that the first of them found. Nor does it keep players who have met from a rematch: a room whose
    // master the searcher met in a room this minute, and has not met again, may be come into past it once, and counts
    // neither in it nor in the rooms of the master's network found from outside, so that players of a few networks on a
    // quiet server, who search again as each game ends, have a quick game and a rematch, whoever of them makes the
    // room; while a bot whose room they filled once catches each of them at most twice a minute, not at every search.
    // An address or network meets other networks' players only so often a minute, whether its searches come into
    // their rooms or theirs come into its own, each player whom its room takes in one more, so that a room held open
    // and filled again as its players leave meets no more than a room found once: a game that its player stayed for in
    // another network's room earns it one more room found, but no more than that share leaves, so that bots that stay
    // in each honest room that they come into, and are found in turn for each stay, catch no more honest searches than
    // a player who searches as often. An address whose one account alone has met players of other networks this minute
    // is one player, host and guest in turn, game after game: it meets as often as it may come into rooms of other
    // networks and be found as often again, and one of its rooms found besides. Its share counted its own games, and
    // the bots' entries into its rooms, and a player whose games lasted 10 s came to it within the minute and then met
    // nobody.
    const int addressShare = kMaxRoomsEnteredOutsidePerAddress + _environment.roomsFoundPerNetwork;
    const int playerShare = 2 * kMaxRoomsEnteredOutsidePerAddress + _environment.roomsFoundPerNetwork;
    const int networkShare =
        kMaxRoomsEnteredOutsidePerAddress * _environment.addressesPerNetwork + _environment.roomsFoundPerNetwork;
    const auto isMeetingsPast = [&](const std::string& ofAddress, const std::string& ofNetwork) {
        return entered(_enteredOutsideByAddress, ofAddress) + entered(_metInRoomsOfAddress, ofAddress) >=
                   (_addressesOfManyMeeting.contains(ofAddress) ? addressShare : playerShare) ||
               entered(_enteredOutsideByNetwork, ofNetwork) + entered(_metInRoomsOfNetwork, ofNetwork) >= networkShare;
    };
    const int ofNetwork = entered(_enteredOutsideByNetwork, network);
    std::string outsideBound;
    bool mayFillFound = false;
    if (isMeetingsPast(address, network)) {
        outsideBound = "the accounts of an address meet players of other networks, in their rooms or in its own, " +
                       std::to_string(addressShare) + " times a minute at most (one account alone " +
                       std::to_string(playerShare) + "), and those of its network " + std::to_string(networkShare);
    } else if (entered(_enteredOutsideByAddress, address) >= kMaxRoomsEnteredOutsidePerAddress ||
               ofNetwork >= kMaxRoomsEnteredOutsidePerAddress * _environment.addressesPerNetwork) {
        outsideBound = "the accounts of an address come into " + std::to_string(kMaxRoomsEnteredOutsidePerAddress) +
                       " rooms of other networks a minute at most, and those of its network " +
                       std::to_string(kMaxRoomsEnteredOutsidePerAddress * _environment.addressesPerNetwork);
    } else if (static_cast<int64_t>(entered(_metAnewByNetwork, network)) *
                   static_cast<int64_t>(_networksSharingOutside) >
               _enteredOutsideInAll) {
        outsideBound = "the accounts of a network come into no more rooms of other networks a minute than an even "
                       "share of those that the searches of all networks came into";
        // A network whose players walked out of a room of another network this minute does not: bots that leave as
        // soon as they are in would fill an honest room, and have their rematch in it, one after another.
        mayFillFound = !_walkedOutByNetwork.contains(network);
    }
    const bool mayGoOutside = outsideBound.empty();
    // The searches and rooms of the game's kind meet those of other kinds only so often a minute in all, whatever the
    // networks.
    const bool mayMeetOtherKinds = _otherKindsFoundOutside < kMaxRoomsOfOtherKindsFoundPerMinute;
    const auto otherKindsBound = [] {
        return "searches that make a room when they find none, and the rooms that they made, meet searches and rooms "
               "of other kinds in " +
               std::to_string(kMaxRoomsOfOtherKindsFoundPerMinute) +
               " rooms of other networks a minute at most, for all networks together";
    };
    Room* chosen = nullptr;
    int chosenFound = 0;
    // Rooms passed over for what their network or their kind has had this minute are counted apart from those looked
    // at, up to a bound of their own: bots on more networks than a search looks at, each keeping a room older than any
    // honest one, would otherwise fill all that it looks at with rooms that it may not come into, and honest players
    // would never find each other's newer rooms.
    size_t looked = 0;
    size_t passedOver = 0;
    for (const auto& [serial, room] : *candidates) {
        if (looked >= kMaxRoomsLookedAt || passedOver >= kMaxRoomsPassedOver)
            break;
        const std::string& host = _offeredUnder.at(room).network;
        int found = 0;
        if (host != network) {
            // A room that a search from outside has come into this minute already may be filled from outside, by as
            // many players as the game's room holds beside its master, and players who have met may play once more.
            const auto entries = _roomsFoundFromOutside.find(room->serial());
            const bool isFound =
                entries != _roomsFoundFromOutside.end() && entries->second % kMaxEntriesFromOutsidePerFoundRoom != 0;
            const bool isMet = _meetings.mayMeetAgain(uid, room->masterUid());
            if (!mayGoOutside && !(mayFillFound && (isFound || isMet))) {
                ++looked;
                if (heldBackBy.empty() && room->suitsRandomJoin(uid, filter))
                    heldBackBy = outsideBound;
                continue;
            }
            // A room that searches from outside found this minute may be filled past the bound only where the kinds
            // met in it already: a search of its own kind from another network opens it to none of the other kind.
            if (!mayMeetOtherKinds && !isMet && meetsOtherKind(*room, request) &&
                !_roomsWhereKindsMet.contains(room->serial())) {
                ++passedOver;
                if (heldBackBy.empty() && room->suitsRandomJoin(uid, filter))
                    heldBackBy = otherKindsBound();
                continue;
            }
            found = isFound || isMet ? 0 : foundFromOutside(host);
            // A rematch and a fill are held to it too: each stay of a bot in an honest room, each of its rooms found,
            // and each player let into a room found already would otherwise give it one more honest search caught.
            if (found >= _environment.roomsFoundPerNetwork || isMeetingsPast(room->masterAddress(), host)) {
                ++passedOver;
                continue;
            }
        }
        ++looked;
        // A room that may take no new place, for its maker holds the most of the bytes of all rooms, is passed over,
        // so that the searcher finds another or makes its own rather than being refused for it.
        if (const std::string bound = boundOfNewPlace(*room); !bound.empty()) {
            if (heldBackBy.empty() && room->suitsRandomJoin(uid, filter))
                heldBackBy = bound;
            continue;
        }
        if (found >= _environment.roomsFoundPerNetwork || (chosen && found >= chosenFound) ||
            !room->suitsRandomJoin(uid, filter))
            continue;
        chosen = room;
        chosenFound = found;
        if (found == 0)
            break;
    }
    return chosen;
}

// An entry into a room whose master the searcher has met this minute, and not met again, spends that pair's rematch and
// is counted only against the shares of its address and network: the room is not one more found from outside, and the
// searcher's network meets nobody anew.
bool Relay::countEntryFromOutside(const Session& session, const Room& room, const JoinRoom& request,
                                  Seat::Outside& entry)
{
    bool isFound = false;
    const std::string& address = session.address();
    const std::string network = _environment.networkOf(address);
    const std::string& host = _offeredUnder.at(&room).network;
    const std::string uid = session.uid();
    if (!_meetings.meetAgain(uid, room.masterUid())) {
        // A room of more places than the game's is found anew by each so many players from outside, so that one bot
        // in a room of 16 does not catch 15 searches where a room of the game's catches 3.
        if (_roomsFoundFromOutside[room.serial()]++ % kMaxEntriesFromOutsidePerFoundRoom == 0) {
            ++_foundFromOutside[host];
            isFound = true;
        }
        if (meetsOtherKind(room, request) && _roomsWhereKindsMet.insert(room.serial()).second)
            ++_otherKindsFoundOutside;
        ++_metAnewByNetwork[network];
        if (!_walkedOutByNetwork.contains(network))
            ++_enteredOutsideInAll;
        entry.isAnew = true;
    }
    entry.at = _environment.now();
    entry.network = network;
    entry.host = host;
    ++_enteredOutsideByAddress[address];
    ++_enteredOutsideByNetwork[network];
    noteMeeting(address, uid);
    // Each player whom a search from outside brings in is one more met by the address and the network of the room's
    // master, a rematch's and a fill's among them: a room held open, which players leave and others fill again, meets
    // no more than its master could by coming into theirs.
    ++_metInRoomsOfAddress[room.masterAddress()];
    ++_metInRoomsOfNetwork[host];
    noteMeeting(room.masterAddress(), room.masterUid());
    countMeetingOutside(network, 1);
    countMeetingOutside(host, 1);
    // The newcomer meets the players in the room, as many as a room holds; pairs that have met already keep what is
    // left of their rematch.
    for (const std::string& present : room.presentUids())
        _meetings.meet(uid, present);
    return isFound;
}

void Relay::countMeetingOutside(const std::string& network, int change)
{
    int& meetings = _meetingsOutsideOf[network];
    const bool wasSharing = meetings > 0;
    meetings = std::max(meetings + change, 0);
    const bool isSharing = meetings > 0;
    if (!isSharing)
        _meetingsOutsideOf.erase(network);
    if (wasSharing != isSharing && _searchedByNetwork.contains(network) && !_walkedOutByNetwork.contains(network)) {
        if (isSharing)
            ++_networksSharingOutside;
        else if (_networksSharingOutside > 0)
            --_networksSharingOutside;
    }
}

namespace {

void lower(std::unordered_map<std::string, int>& table, const std::string& key)
{
    if (const auto count = table.find(key); count != table.end() && --count->second <= 0)
        table.erase(count);
}

} // namespace

// The room may be found, and filled, from outside as though the walker had never come, while its master's address and
// network keep the meeting, so that a room whose newcomers all walk out again meets no more than its share. The
// walker's address and network keep what it spent of theirs, and its network its entries in its even share, but from
// then on this minute neither it nor its entries stand in the whole of all networks, which its walk-outs would
// otherwise make smaller, and nor does the room's network unless another of its meetings stands: bots that come into
// rooms of other networks and leave at once spend their shares, widen nobody's, and give honest players back their
// rooms. Nor does the walker keep a rematch with those it left.
void Relay::takeBackWalkOut(const Seat& seat)
{
    const Seat::Outside& entry = seat.outside;
    if (entry.isAnew)
        if (const auto entries = _roomsFoundFromOutside.find(seat.room->serial());
            entries != _roomsFoundFromOutside.end() && entries->second > 0 &&
            --entries->second % kMaxEntriesFromOutsidePerFoundRoom == 0)
            lower(_foundFromOutside, entry.host);
    if (_walkedOutByNetwork.insert(entry.network).second) {
        const auto anew = _metAnewByNetwork.find(entry.network);
        _enteredOutsideInAll -= std::min(_enteredOutsideInAll, anew == _metAnewByNetwork.end() ? 0 : anew->second);
        if (_searchedByNetwork.contains(entry.network) && _meetingsOutsideOf.contains(entry.network) &&
            _networksSharingOutside > 0)
            --_networksSharingOutside;
    }
    countMeetingOutside(entry.network, -1);
    countMeetingOutside(entry.host, -1);
    for (const std::string& present : seat.room->presentUids())
        if (present != seat.uid)
            _meetings.meetAgain(seat.uid, present);
}

void Relay::noteMeeting(const std::string& address, const std::string& uid)
{
    if (_addressesOfManyMeeting.contains(address))
        return;
    if (const auto first = _firstToMeetOfAddress.try_emplace(address, uid).first; first->second != uid) {
        _firstToMeetOfAddress.erase(first);
        _addressesOfManyMeeting.insert(address);
    }
}

// At the minute's turn, which the first request to come into a room after it sees, whatever its kind, so that the
// minute's pairs are let go before any more are remembered.
void Relay::turnMinute()
{
    if (const int64_t now = _environment.seconds(); now < _foundSince || now >= _foundSince + kSecondsInAMinute) {
        _foundSince = now;
        _foundFromOutside.clear();
        _metInRoomsOfAddress.clear();
        _firstToMeetOfAddress.clear();
        _addressesOfManyMeeting.clear();
        _metInRoomsOfNetwork.clear();
        _foundOutsideBy.clear();
        _roomsFoundFromOutside.clear();
        _enteredOutsideByAddress.clear();
        _enteredOutsideByNetwork.clear();
        _searchedByNetwork.clear();
        _meetingsOutsideOf.clear();
        _networksSharingOutside = 0;
        _walkedOutByNetwork.clear();
        _enteredOutsideInAll = 0;
        _metAnewByNetwork.clear();
        _meetings.clear();
        _roomsWhereKindsMet.clear();
        _otherKindsFoundOutside = 0;
    }
}

namespace {

// Whether the properties have each key of the filter with its value, as a room must for a random search to find it,
// for a search finds only rooms offered under each of the properties that it asks for: a property asked for as nothing
// is one that the properties do not have, not one that every room has.
bool hasAll(const firebase::Variant& properties, const firebase::Variant& filter)
{
    return std::ranges::all_of(filter.map(), [&](const auto& wanted) {
        const auto have = properties.map().find(wanted.first);
        return have != properties.map().end() && have->second == wanted.second;
    });
}

} // namespace

// Two of the game's kind are of one kind only where each would have found the other's room: the room was made by a
// search whose filter the searcher's own room would have, as the game's searches all ask every room for the same. A
// room made by a search that asked for something of its own, and so found none and made it, is of another kind.
bool Relay::meetsOtherKind(const Room& room, const JoinRoom& request) const
{
    const bool makesRoom = request.mode == JoinMode::RandomOrCreate;
    const auto made = _madeBySearch.find(&room);
    if (makesRoom != (made != _madeBySearch.end()))
        return true;
    return makesRoom && !hasAll(request.settings.properties, made->second);
}

int Relay::foundFromOutside(const std::string& network)
{
    turnMinute();
    const auto found = _foundFromOutside.find(network);
    const auto owed = _foundOutsideBy.find(network);
    return std::max(
        (found == _foundFromOutside.end() ? 0 : found->second) - (owed == _foundOutsideBy.end() ? 0 : owed->second), 0);
}

Room& Relay::createRoom(const Session& session, JoinRoom& request, size_t keptBytes)
{
    checkRoomsOfAll(session);
    if (!request.roomName.empty() && findRoom(request.roomName))
        refuse(RelayError::RoomExists);
    // A name that the relay draws is never one that a room has, which would take the other's entry.
    while (request.roomName.empty() || findRoom(request.roomName))
        request.roomName = randomDigits(kRoomNameDigits);
    if (!_roomsMade.admit(session.uid(), _environment.seconds()))
        refuse(RelayError::LimitReached,
               "an account makes " + std::to_string(kMaxRoomsMadePerMinute) + " rooms a minute at most");
    if (!_environment.admitFrom(_roomsMadeByAddress, _roomsMadeByNetwork, session.address()))
        refuse(RelayError::LimitReached,
               "the accounts of an address make " + std::to_string(_environment.roomsMadePerAddress) +
                   " rooms a minute at most, and those of its network " +
                   std::to_string(_environment.roomsMadePerAddress * _environment.addressesPerNetwork));
    const int64_t offeredUntil = _environment.now() + std::chrono::milliseconds(kRoomOfferTime).count();
    const size_t propertyBytes = heldByRoomProperties(request.settings.properties).value_or(0);
    Room& room = _rooms.emplace_back(request.roomName, std::move(request.settings), ++_lastRoomSerial, offeredUntil);
    _roomsByName[room.name()] = std::prev(_rooms.end());
    const std::string& address = session.address();
    const size_t fixedBytes = kRoomHeldBytes + room.name().size() + propertyBytes + keptBytes;
    const Maker& maker =
        _makers[&room] = {address, session.network().empty() ? address : session.network(), fixedBytes, fixedBytes};
    _roomsHeld.add(maker, 1);
    _roomBytesHeld.add(maker, maker.bytes);
    return room;
}

namespace {

// Moves one holder from the amount `before` to `after` among those that hold each amount.
void moveHolder(std::map<size_t, size_t>& holding, size_t before, size_t after)
{
    if (before > 0)
        if (const auto at = holding.find(before); at != holding.end() && --at->second == 0)
            holding.erase(at);
    if (after > 0)
        ++holding[after];
}

size_t mostOf(const std::map<size_t, size_t>& holding)
{
    return holding.empty() ? 0 : holding.rbegin()->first;
}

size_t heldBy(const std::unordered_map<std::string, size_t>& table, const std::string& key)
{
    const auto held = table.find(key);
    return held == table.end() ? 0 : held->second;
}

} // namespace

void Relay::Holdings::move(const Maker& maker, size_t amount, bool isAdded)
{
    const auto recount = [&](std::unordered_map<std::string, size_t>& table, std::map<size_t, size_t>& holding,
                             const std::string& key) {
        size_t& held = table[key];
        const size_t before = held;
        held = isAdded ? held + amount : held - std::min(held, amount);
        moveHolder(holding, before, held);
        if (held == 0)
            table.erase(key);
    };
    _total = isAdded ? _total + amount : _total - std::min(_total, amount);
    recount(_ofNetwork, _networksHolding, maker.network);
    std::map<size_t, size_t>& inNetwork = _addressesHoldingIn[maker.network];
    recount(_ofAddress, inNetwork, maker.address);
    if (inNetwork.empty())
        _addressesHoldingIn.erase(maker.network);
}

void Relay::Holdings::add(const Maker& maker, size_t amount)
{
    move(maker, amount, true);
}

void Relay::Holdings::remove(const Maker& maker, size_t amount)
{
    move(maker, amount, false);
}

size_t Relay::Holdings::ofNetwork(const std::string& network) const
{
    return heldBy(_ofNetwork, network);
}

bool Relay::Holdings::holdMost(const std::string& network, const std::string& address) const
{
    const size_t ofNetwork = heldBy(_ofNetwork, network);
    if (ofNetwork == 0 || ofNetwork < mostOf(_networksHolding))
        return false;
    return heldBy(_ofAddress, address) >= mostOf(_addressesHoldingIn.at(network));
}

// Past the whole, a network that holds less than the one that holds the most still gets its room, and so does an
// address of that network that holds less than another of it, so that a newcomer is never the one refused; past the
// overrun, only a network within an even share does.
std::string Relay::boundOfHoldings(const Maker& holder, const Holdings& holdings, size_t whole, const std::string& past,
                                   const std::string& who, const std::string& within)
{
    if (holdings.total() < whole)
        return {};
    if (holdings.holdMost(holder.network, holder.address))
        return past + ", and " + who + ", and " + within + ", have made the most of them";
    const size_t evenShare = kMaxRoomsOverrun * whole / std::max<size_t>(holdings.networks(), 1);
    if (holdings.total() >= kMaxRoomsOverrun * whole && holdings.ofNetwork(holder.network) >= evenShare)
        return past + " " + std::to_string(kMaxRoomsOverrun) + " times over, and " + who + " more than an even share";
    return {};
}

void Relay::checkHoldings(const Maker& holder, const Holdings& holdings, size_t whole, const std::string& past,
                          const std::string& who, const std::string& within)
{
    if (const std::string bound = boundOfHoldings(holder, holdings, whole, past, who, within); !bound.empty())
        refuse(RelayError::LimitReached, bound);
}

namespace {

std::string pastRoomBytes(size_t whole)
{
    return "the relay's rooms hold " + std::to_string(whole) + " bytes";
}

} // namespace

void Relay::checkRoomsOfAll(const Session& session)
{
    const std::string& address = session.address();
    const Maker holder{address, session.network().empty() ? address : session.network()};
    const char* who = "the network of this address";
    const char* within = "this address within it";
    checkHoldings(holder, _roomsHeld, _environment.maxRooms,
                  "the relay holds " + std::to_string(_environment.maxRooms) + " rooms", who, within);
    checkHoldings(holder, _roomBytesHeld, _environment.maxRoomBytes, pastRoomBytes(_environment.maxRoomBytes), who,
                  within);
}

// Past the whole, the places that a room takes count against the network and address that made it, as the room does:
// a room of a network that holds less than the most is still filled, and a newcomer's room too.
std::string Relay::boundOfNewPlace(const Room& room)
{
    const auto maker = _makers.find(&room);
    if (maker == _makers.end() || _roomBytesHeld.total() < _environment.maxRoomBytes)
        return {};
    return boundOfHoldings(maker->second, _roomBytesHeld, _environment.maxRoomBytes,
                           pastRoomBytes(_environment.maxRoomBytes), "the network that made this room",
                           "its address within it");
}

void Relay::checkNewPlace(const Room& room)
{
    if (const std::string bound = boundOfNewPlace(room); !bound.empty())
        refuse(RelayError::LimitReached, bound);
}

void Relay::recount(const Room& room)
{
    const auto maker = _makers.find(&room);
    if (maker == _makers.end())
        return;
    size_t bytes = maker->second.fixedBytes + room.placeBytes();
    // While random searches may find it, each key that they find it under is held twice: in the index, and in the
    // offer that takes it out of there again, whose copy was built up piece by piece and may hold twice its length.
    if (const auto offer = _offeredUnder.find(&room); offer != _offeredUnder.end()) {
        bytes += kRoomOfferHeldBytes + offer->second.network.size();
        for (const std::string& key : offer->second.keys)
            bytes += kRoomOfferKeyHeldBytes + 3 * key.size();
    }
    if (bytes == maker->second.bytes)
        return;
    _roomBytesHeld.remove(maker->second, maker->second.bytes);
    maker->second.bytes = bytes;
    _roomBytesHeld.add(maker->second, bytes);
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

void Relay::forgetKeptPlace(const std::string& uid, const std::string& room)
{
    const auto kept = _keptBy.find(uid);
    if (kept == _keptBy.end())
        return;
    kept->second.erase(room);
    if (kept->second.empty())
        _keptBy.erase(kept);
}

void Relay::look(Room& room)
{
    const int64_t now = _environment.now();
    for (const std::string& uid : room.dropExpiredPlaces(now))
        forgetKeptPlace(uid, room.name());
    if (room.isAbandoned()) {
        withdraw(room);
        _superseded.erase(&room);
        _madeBySearch.erase(&room);
        if (const auto timer = _timerOf.find(&room); timer != _timerOf.end()) {
            _timers.erase({timer->second, room.serial()});
            _timerOf.erase(timer);
        }
        if (const auto maker = _makers.find(&room); maker != _makers.end()) {
            _roomsHeld.remove(maker->second, 1);
            _roomBytesHeld.remove(maker->second, maker->second.bytes);
            _makers.erase(maker);
        }
        const auto entry = _roomsByName.find(room.name());
        const Rooms::iterator place = entry->second;
        _roomsByName.erase(entry);
        _rooms.erase(place);
        return;
    }
    schedule(room, now);
    recount(room);
    const bool isOffered = room.isOffered(now) && !_superseded.contains(&room);
    if (!isOffered)
        return withdraw(room);
    // A room whose master has changed counts against the new master's network.
    const std::string network = _environment.networkOf(room.masterAddress());
    if (const auto offer = _offeredUnder.find(&room); offer != _offeredUnder.end() && offer->second.network != network)
        withdraw(room);
    if (!_offeredUnder.contains(&room))
        offer(room, network);
}

void Relay::offer(Room& room, const std::string& network)
{
    std::map<uint64_t, Room*>& ofNetwork = _offeredByNetwork[network];
    if (ofNetwork.size() >= static_cast<size_t>(std::max(_environment.roomsOfferedPerNetwork, 1))) {
        Room& oldest = *ofNetwork.begin()->second;
        if (oldest.serial() > room.serial()) {
            _superseded.insert(&room);
            return;
        }
        _superseded.insert(&oldest);
        withdraw(oldest);
    }
    Offer& offer = _offeredUnder[&room];
    offer.network = network;
    offer.keys.emplace_back();
    if (room.settings().properties.is_map())
        for (const auto& [key, value] : room.settings().properties.map())
            offer.keys.push_back(offerKey(key, value));
    for (const std::string& key : offer.keys)
        _offered[key][room.serial()] = &room;
    _offeredByNetwork[network][room.serial()] = &room;
    recount(room);
}

void Relay::withdraw(Room& room)
{
    const auto under = _offeredUnder.find(&room);
    if (under == _offeredUnder.end())
        return;
    for (const std::string& key : under->second.keys) {
        const auto offered = _offered.find(key);
        offered->second.erase(room.serial());
        if (offered->second.empty())
            _offered.erase(offered);
    }
    if (const auto ofNetwork = _offeredByNetwork.find(under->second.network); ofNetwork != _offeredByNetwork.end()) {
        ofNetwork->second.erase(room.serial());
        if (ofNetwork->second.empty())
            _offeredByNetwork.erase(ofNetwork);
    }
    _offeredUnder.erase(under);
    recount(room);
}

// However often players come and go, a room waits for one time only, the first at which it changes by itself.
void Relay::schedule(Room& room, int64_t now)
{
    const std::optional<int64_t> next = room.nextChange(now);
    const auto timer = _timerOf.find(&room);
    if (timer != _timerOf.end()) {
        if (next == timer->second)
            return;
        _timers.erase({timer->second, room.serial()});
        _timerOf.erase(timer);
    }
    if (!next)
        return;
    _timers.emplace(std::pair{*next, room.serial()}, &room);
    _timerOf.emplace(&room, *next);
}

// Rooms are looked at again when their timers are due, in the course of the requests that come: a room that nobody
// asks for costs nothing meanwhile. Looking at a room sets its next timer, which is later than now.
void Relay::expireDue()
{
    turnMinute();
    const int64_t now = _environment.now();
    while (!_timers.empty() && _timers.begin()->first.first <= now) {
        Room& room = *_timers.begin()->second;
        _timers.erase(_timers.begin());
        _timerOf.erase(&room);
        look(room);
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
    Deliveries out;
    const std::lock_guard lock(_mutex);
    if (!spendEvent(*session))
        return;
    const auto seat = _seats.find(session.get());
    if (seat == _seats.end())
        return;
    // A switch that nobody is told of costs what one told to a single player would, for the room is offered anew.
    const size_t recipients = seat->second.room->countRecipients(seat->second.actor, {});
    if (!spendDeliveries(*session, static_cast<double>(std::max<size_t>(recipients, 1) * kRelayDeliveryBytes)))
        return;
    seat->second.hasClosedRoom = seat->second.hasClosedRoom || !request.isOn;
    seat->second.room->flip(seat->second.actor, request, out);
    look(*seat->second.room);
}

void Relay::serve(const SessionPtr& session, uint64_t, RoomEvent event)
{
    Deliveries out;
    const std::lock_guard lock(_mutex);
    if (!spendEvent(*session))
        return;
    // Each player that an event names is looked for among those of the room, under the lock that all rooms share.
    if (event.targets.size() > kMaxPlayersPerRoom)
        return session->hangUp("it names more than " + std::to_string(kMaxPlayersPerRoom) +
                               " players, all that a room holds, as the targets of an event");
    const auto seat = _seats.find(session.get());
    if (seat == _seats.end())
        return;
    // What the event makes the relay send, whose writes to the other players' links take the network threads' time
    // outside the turns of the sender's network. One that goes to nobody, for it names only players who are not there,
    // costs what one to a single player would: the relay has read it and looked for each of them all the same.
    const size_t recipients = seat->second.room->countRecipients(seat->second.actor, event.targets);
    const double cost = static_cast<double>(std::max<size_t>(recipients, 1)) *
                        static_cast<double>(event.content.size() + kRelayDeliveryBytes);
    if (!spendDeliveries(*session, cost) || recipients == 0)
        return;
    seat->second.room->pass(seat->second.actor, std::move(event), out);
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

namespace {

// Whether the budget of `key`, which fills at `perSecond` up to as many seconds of it as a link's burst holds, has
// `cost` left; `spend` then takes it.
bool take(auto& table, const auto& key, double cost, double perSecond, int64_t now)
{
    return table.take(key, cost, perSecond,
                      perSecond * static_cast<double>(kMaxRelayByteBurst) / kMaxRelayBytesPerSecond, now);
}

void spend(auto& table, const auto& key, double cost)
{
    table.spend(key, cost);
}

} // namespace

void Relay::spendSearch(const Session& session)
{
    const int64_t now = _environment.now();
    const std::string& address = session.address();
    const std::string& network = session.network().empty() ? address : session.network();
    const int ofAddress = _environment.randomSearchesPerAddress;
    const int ofNetwork = ofAddress * _environment.addressesPerNetwork;
    const bool isAddressWithin = take(_searchesOfAddress, address, 1, ofAddress, now);
    if (!isAddressWithin || !take(_searchesOfNetwork, network, 1, ofNetwork, now))
        refuse(RelayError::LimitReached,
               std::string(isAddressWithin ? "the accounts of a network" : "the accounts of an address") +
                   " search for random rooms " + std::to_string(isAddressWithin ? ofNetwork : ofAddress) +
                   " times a second at most");
    spend(_searchesOfAddress, address, 1);
    spend(_searchesOfNetwork, network, 1);
}

bool Relay::spendDeliveries(Session& session, double cost)
{
    const std::string bound = chargeDeliveries(session, session.uid(), cost, false);
    if (bound.empty())
        return true;
    if (!session.isClosed())
        session.hangUp(bound);
    return false;
}

// While all links together have made the relay send all that they may in a quarter, the refusal falls on the one that
// holds the most of it: the network that has made it send the most in the quarter, and within it the address that has,
// and within that the link. An event of any other goes on, as does one of a network within an even share of the
// quarter's, among the networks that made it send anything in it, so that a newcomer or a network that sends little is
// never the one refused. Past twice the whole, the refusal falls on every network past an even share.
std::string Relay::chargeDeliveries(const Session& link, const std::string& uid, double cost, bool isForced)
{
    const int64_t now = _environment.now();
    const std::string& address = link.address();
    const std::string& network = link.network().empty() ? address : link.network();
    const auto perLink = static_cast<double>(kMaxRelayBytesPerSecond);
    const auto perAddress = static_cast<double>(_environment.relayBytesPerAddress);
    const double perNetwork = perAddress * _environment.addressesPerNetwork;
    const int64_t window = kRelayShareOfAllTime.count();
    const double inAll = static_cast<double>(_environment.relayBytesInAll) * static_cast<double>(window) / 1000;
    const std::string bytes = " bytes a second, counting " + std::to_string(kRelayDeliveryBytes) +
                              " for each player that an event goes to, beside its own";
    // Each budget is brought up to date, so that a forced charge finds all four.
    const bool isLinkWithin = take(_sentForLink, &link, cost, perLink, now);
    const bool isAccountWithin = take(_sentForAccount, uid, cost, perLink, now);
    const bool isAddressWithin = take(_sentForAddress, address, cost, perAddress, now);
    const bool isNetworkWithin = take(_sentForNetwork, network, cost, perNetwork, now);
    std::string bound;
    if (!isLinkWithin)
        bound = "it makes the relay send more than " + std::to_string(kMaxRelayBytesPerSecond) + bytes;
    else if (!isAccountWithin)
        bound =
            "the links of its account make the relay send more than " + std::to_string(kMaxRelayBytesPerSecond) + bytes;
    else if (!isAddressWithin)
        bound = "the links of its address make the relay send more than " +
                std::to_string(static_cast<size_t>(perAddress)) + bytes;
    else if (!isNetworkWithin)
        bound = "the links of its network make the relay send more than " +
                std::to_string(static_cast<size_t>(perNetwork)) + bytes;

    const SharesOfTurn<const Session*>::Past past =
        _sentThisTurn.check(network, address, &link, cost, inAll, kRelayOverrunOfAll, window, now);
    if (bound.empty() && past != SharesOfTurn<const Session*>::Past::None) {
        bound = "the links of all networks make the relay send more than " +
                std::to_string(_environment.relayBytesInAll) + bytes +
                ", and those of its network more than an even share of it";
        bound += past == SharesOfTurn<const Session*>::Past::TheMost
                     ? ", the most of any network"
                     : " while they all make it send " + std::to_string(kRelayOverrunOfAll) + " times as much";
    }
    if (!bound.empty() && !isForced)
        return bound;
    spend(_sentForLink, &link, cost);
    spend(_sentForAccount, uid, cost);
    spend(_sentForAddress, address, cost);
    spend(_sentForNetwork, network, cost);
    _sentThisTurn.spend(network, address, &link, cost);
    return bound;
}

void Relay::remove(const Session& session, bool willComeBack)
{
    Deliveries out;
    const std::lock_guard lock(_mutex);
    removeLocked(session, willComeBack, out);
}

void Relay::removeLocked(const Session& session, bool willComeBack, Deliveries& out)
{
    const auto seat = _seats.extract(&session);
    if (!seat)
        return;
    const auto& [room, actor, uid, link, foundAt, foundMinute, outside, hasClosedRoom] = seat.mapped();
    if (const auto account = _seatOfAccount.find(uid); account != _seatOfAccount.end() && account->second == &session)
        _seatOfAccount.erase(account);
    const int64_t now = _environment.now();
    const bool isThisMinute = foundMinute == _foundSince && _environment.seconds() < _foundSince + kSecondsInAMinute;
    // A player who came into a room of another network that its search found, and stayed for a game, has its network
    // owed the find: one more of its own rooms may be found from outside this minute. Bots that leave as soon as they
    // come in, or sit where they came in, earn none.
    if (foundAt >= 0 && isThisMinute && now - foundAt >= kMinGameEarningAFind.count())
        ++_foundOutsideBy[_environment.networkOf(session.address())];
    // One who leaves before a game's length, while a player whom it came to is still there and the room is open, or
    // closed by nobody but itself, walked out; the game never leaves a room that holds another player before its game
    // has begun, and plays it for longer. One who leaves as the others it came to have gone, while a newcomer slips
    // into the room, does not.
    const bool isGameBegun = !room->settings().isOpen && !hasClosedRoom;
    if (outside.at >= 0 && isThisMinute && now - outside.at < kMinGameEarningAFind.count() && !isGameBegun &&
        room->hasPresentBefore(actor))
        takeBackWalkOut(seat.mapped());
    if (willComeBack && countKeptPlaces(uid, now) >= kMaxKeptPlaces) {
        willComeBack = false;
        _environment.noticeFrom(session.address(), uid + " keeps places in " + std::to_string(kMaxKeptPlaces) +
                                                       " rooms already, and gives up this one");
    }
    // The leave is told to each player left, and costs its link what an event to them would. It is not refused, for a
    // player may always go, but a link past its share is closed.
    if (const size_t recipients = room->countRecipients(actor, {}); recipients > 0) {
        const std::string bound =
            chargeDeliveries(session, uid, static_cast<double>(recipients * kRelayDeliveryBytes), true);
        if (const auto open = link.lock(); open && !bound.empty() && !open->isClosed())
            open->hangUp(bound);
    }
    room->leave(actor, willComeBack, now, out);
    // A room that keeps no places for those who leave remembers none.
    if (willComeBack && room->keepsPlaceFor(uid, now))
        _keptBy[uid].insert(room->name());
    _environment.noticeFrom(session.address(), uid + " left a room as actor " + std::to_string(actor) +
                                                   (willComeBack ? ", and may come back" : ""));
    look(*room);
}

void Relay::close(const Session& session)
{
    Deliveries out;
    const std::lock_guard lock(_mutex);
    removeLocked(session, false, out);
    _eventBudgets.erase(&session);
    _sentForLink.budgets.erase(&session);
    _sentThisTurn.forget(session.network().empty() ? session.address() : session.network(), session.address(),
                         &session);
}

} // namespace service
