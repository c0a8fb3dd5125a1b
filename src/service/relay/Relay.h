#pragma once

#include "service/Environment.h"
#include "service/accounts/ByteBudgets.h"
#include "service/accounts/Throttle.h"
#include "service/relay/Meetings.h"
#include "service/relay/Room.h"

#include <list>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace service {

// The rooms of this process: matches players into them and routes what they send. Nothing here is stored, and
// nothing waits for the store. A player is always the account that is signed in on the link, and an account has one
// seat at a time. An account may make so many rooms a minute and keep places in so many, and a link may send so many
// events a second, so that no one player fills the rooms or floods a room. Rooms are found by name, and a random
// search finds a room only for a while after it was made, among a bounded number of those that have a property that it
// asks for: no request walks all the rooms. The rooms whose masters are on one network are found by random searches
// only so many at a time, the newest, so that many free accounts on a few networks cannot hold most of the rooms that
// searches find; and the searches of one address come into only so many rooms of other networks a minute, and those of
// a network no more than an even share of all that searches came into, so that bots that search cannot sit in the room
// of every honest network in turn; and what an address and a network meet of other networks, in their rooms or in its
// own, is held to those shares together, so that finds earned by staying add to no more, while an address of which one
// account alone has met them, one player, host and guest in turn, meets as often again as it may come into rooms. The
// game makes its rooms only by searches that found none, and searches only so, each asking for what the game's rooms
// all have: rooms made outright, searches that would make no room, and rooms made by searches that asked for what the
// searcher's room would not have, meet those of the game's kind only a few times a minute from other networks, so that
// bots on many networks that sit in rooms of their own or in others' catch few honest searches. A player who comes
// into a room of another network and leaves again before a game's length, while one whom it came to is still there
// and its game has not begun, walked out: the game never does, and the room may be found again, while the walker's
// address and network keep what it cost them and its network stands no more in the whole of all networks, so that bots
// of many networks that leave each room at once neither keep honest rooms from being found nor keep each other within
// their even shares. Safe on any thread.
class Relay {
public:
    explicit Relay(const Environment& environment)
        : _environment(environment), _roomsMadeByAddress(environment.roomsMadePerAddress),
          _roomsMadeByNetwork(environment.roomsMadePerAddress * environment.addressesPerNetwork)
    {
    }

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

    // Who made a room: the network and address that it counts against while it lasts.
    struct Maker {
        std::string address;
        std::string network;
        // What the room holds, as the bytes of all rooms count it: what it holds for itself, its name and its
        // properties, which stay as they are, and besides them what its players' places and its offer to random
        // searches hold, which change as players come and go.
        size_t bytes = 0;
        size_t fixedBytes = 0;
    };

    // How much of something that all rooms hold (rooms, or their bytes) each network and address has made, and how many
    // networks, and addresses of each network, hold each amount, so that the most is known at once.
    class Holdings {
    public:
        void add(const Maker& maker, size_t amount);
        void remove(const Maker& maker, size_t amount);
        size_t total() const { return _total; }
        size_t ofNetwork(const std::string& network) const;
        size_t networks() const { return _ofNetwork.size(); }
        // Whether the network holds the most of all, and the address the most of its network: neither holds none.
        bool holdMost(const std::string& network, const std::string& address) const;

    private:
        void move(const Maker& maker, size_t amount, bool isAdded);

        size_t _total = 0;
        std::unordered_map<std::string, size_t> _ofNetwork;
        std::unordered_map<std::string, size_t> _ofAddress;
        std::map<size_t, size_t> _networksHolding;
        std::unordered_map<std::string, std::map<size_t, size_t>> _addressesHoldingIn;
    };

    struct Seat {
        Room* room;
        int actor;
        std::string uid;
        std::weak_ptr<Session> session;
        // Where the entry was a room found from outside, in the minute that began at `foundMinute`: when, in
        // milliseconds, so that a player who stays for a game earns its network one more of its own rooms found.
        int64_t foundAt = -1;
        int64_t foundMinute = -1;
        // Where the entry was into a room of another network that its search found: what it took of that room's finds
        // from outside, which a player who walks out again before a game's length, leaving others there, gives back.
        struct Outside {
            int64_t at = -1;
            std::string network;
            std::string host;
            // Not a rematch: counted in the whole of all networks, and among the room's entries from outside.
            bool isAnew = false;
        } outside;
        // Whether the player has closed the room, or hidden it: one who leaves a room that another closed, as the game
        // does once its room is full or its wait for more players is over, leaves a game that has begun.
        bool hasClosedRoom = false;
    };

    // Sets `isFoundOutside` when a random search has chosen a room of another network.
    Room& chooseRoom(const Session& session, protocol::JoinRoom& request, bool& isFoundOutside);
    // `keptBytes` is what the room keeps besides its name and properties, as the bytes of all rooms count it.
    Room& createRoom(const Session& session, protocol::JoinRoom& request, size_t keptBytes = 0);
    // Names in `heldBackBy` the bound that kept the searcher out of a room that would have suited: of a room of another
    // network, its address's or its network's share of those rooms this minute, more than an even share of them, or the
    // rooms of all networks in which the game's kind of search or room may meet another kind; of any room, the bytes of
    // all rooms, of which its maker holds the most.
    Room* findRandomRoom(const Session& session, const protocol::JoinRoom& request, std::string& heldBackBy);
    // Counts a random search's entry into a room of another network, once nothing can refuse it: against the
    // searcher's address and network, the room's network's share of being found from outside, and the rooms of all
    // networks in which the game's kind of search or room meets another kind. True when it counted one more room of
    // that network found; `entry` keeps what it counted of the room.
    bool countEntryFromOutside(const Session& session, const Room& room, const protocol::JoinRoom& request,
                               Seat::Outside& entry);
    // A player who came into a room of another network and leaves it again before a game's length, while one whom it
    // came to is still there, walked out: the room gets back what its entry took of its finds from outside, while its
    // master's address and network keep the meeting, its own what it spent, and its network and its entries leave the
    // whole of all networks for the rest of the minute.
    void takeBackWalkOut(const Seat& seat);
    // Counts one more, or one fewer, standing meeting with another network's players of a network this minute.
    void countMeetingOutside(const std::string& network, int change);
    // Whether the search and the room are of different kinds: one of the game's kind, a search that makes a room when
    // it finds none or a room that such a search made, and the other not; or both of it, and the room made by a search
    // that asked for what the searcher's room would not have. The game makes and finds its rooms only so, and asks
    // every room for the same.
    bool meetsOtherKind(const Room& room, const protocol::JoinRoom& request) const;
    // Takes a random search from the share of the link's address and network, or refuses it naming the bound.
    void spendSearch(const Session& session);
    // Into how many rooms of the network random searches from other networks have brought players this minute, less
    // the games that its own players played in rooms of other networks that they found so.
    int foundFromOutside(const std::string& network);
    // Counts the account among those of its address that met players of other networks this minute.
    void noteMeeting(const std::string& address, const std::string& uid);
    // Begins this minute's counts of entries into rooms of other networks, if it is a new one.
    void turnMinute();
    size_t countKeptPlaces(const std::string& uid, int64_t now);
    // The account's place in the room is no longer kept: it has come back, or the place has expired.
    void forgetKeptPlace(const std::string& uid, const std::string& room);
    // False when the link has sent more than its share of the room's stream: its events, switches, entries and leaves.
    bool spendEvent(Session& session);
    // False when what an event, a switch or an entry would make the relay send, `cost`, is past the share of the link,
    // its account, address or network, or of all links while all of it is taken; the link is then closed, naming the
    // bound.
    bool spendDeliveries(Session& session, double cost);
    // Names the bound that `cost` is past, or none, and counts it unless it is past one or `isForced`: a leave, which
    // cannot be refused, is counted all the same.
    std::string chargeDeliveries(const Session& link, const std::string& uid, double cost, bool isForced);
    Room* findRoom(const std::string& name);
    void removeLocked(const Session& session, bool willComeBack, Deliveries& out);
    // What a room's state may have changed: whether random searches find it, and whether it is gone.
    void look(Room& room);
    // Keeps the one timer of the room at the next time that it changes by itself, if any.
    void schedule(Room& room, int64_t now);
    void expireDue();
    void offer(Room& room, const std::string& network);
    void withdraw(Room& room);
    // Refuses a new room past the whole, of rooms or of the bytes that they hold, to the network that holds the most,
    // and within it to the address that does.
    void checkRoomsOfAll(const Session& session);
    // Refuses a new place in the room past the bytes of all rooms as a new room of its maker would be refused; the
    // bound names it, and is empty while the room may take one.
    void checkNewPlace(const Room& room);
    std::string boundOfNewPlace(const Room& room);
    // `who` names the network and `within` its address, which the refusal falls on; the bound names what refuses it, or
    // is empty.
    std::string boundOfHoldings(const Maker& holder, const Holdings& holdings, size_t whole, const std::string& past,
                                const std::string& who, const std::string& within);
    void checkHoldings(const Maker& holder, const Holdings& holdings, size_t whole, const std::string& past,
                       const std::string& who, const std::string& within);
    // Counts against its maker what the room holds now, as its places and its offer change.
    void recount(const Room& room);

    const Environment& _environment;
    std::mutex _mutex;
    Rooms _rooms;
    uint64_t _lastRoomSerial = 0;
    // In the order of their names, not by a hash of them: the makers choose the names, and names that share one hash
    // would have each lookup walk them all under the lock.
    std::map<std::string, Rooms::iterator> _roomsByName;
    // The rooms that random searches may find, oldest first, under each of their properties as key and value, and
    // under the empty text for a search that asks for none.
    std::unordered_map<std::string, std::map<uint64_t, Room*>> _offered;
    struct Offer {
        std::vector<std::string> keys;
        // The network of the master when the room was offered, which it counts against.
        std::string network;
    };
    std::unordered_map<const Room*, Offer> _offeredUnder;
    // The rooms offered for the masters of each network, oldest first, and those that newer ones of their network
    // have taken the place of: they are not offered again.
    std::unordered_map<std::string, std::map<uint64_t, Room*>> _offeredByNetwork;
    std::unordered_set<const Room*> _superseded;
    // The rooms made by a random search that found none, as the game makes them, while they last, with the filter of
    // that search.
    std::unordered_map<const Room*, firebase::Variant> _madeBySearch;
    // Of each network this minute: how many of its rooms searches from other networks found, and how many games its
    // own players played in rooms of other networks that their searches found, each of which earns it one more of its
    // own rooms found: players who play as guests as often as they are hosts are found as often as they search, while
    // bots that leave at once, or sit where they came in, or only wait to be found, are found so many times a minute.
    std::unordered_map<std::string, int> _foundFromOutside;
    std::unordered_map<std::string, int> _foundOutsideBy;
    // How many players searches from other networks brought into the rooms of each address this minute, by the
    // master's address as each came in, a rematch's and a fill's among them, and of each network: with the rooms of
    // other networks that its searches came into, what it met of other networks, which the share of an address
    // bounds, as the counts of its network bound its network's.
    std::unordered_map<std::string, int> _metInRoomsOfAddress;
    std::unordered_map<std::string, int> _metInRoomsOfNetwork;
    // Of each address that has met players of other networks this minute, the one account that has, until a second
    // has too: the address then holds to the share of an address, rather than the share of one player.
    std::unordered_map<std::string, std::string> _firstToMeetOfAddress;
    std::unordered_set<std::string> _addressesOfManyMeeting;
    // Into how many rooms of other networks the searches of each address and network have brought players this minute.
    std::unordered_map<std::string, int> _enteredOutsideByAddress;
    std::unordered_map<std::string, int> _enteredOutsideByNetwork;
    // This minute: the networks whose players searched at random; how many times the players of each came into a room
    // of another network, or a search from another network came into its room, less the entries walked out of; how
    // many networks are both, none of whose players walked out; and how many rooms of other networks the searches of
    // those came into. A network comes into no more than an even share of those among those networks, so that networks
    // that only search, finding nothing, make no share smaller, and nor do networks whose players walk out, or whose
    // rooms only they came into: bots of many networks that leave each room as soon as they are in it widen no share.
    std::unordered_set<std::string> _searchedByNetwork;
    std::unordered_map<std::string, int> _meetingsOutsideOf;
    size_t _networksSharingOutside = 0;
    int _enteredOutsideInAll = 0;
    // Of those, the entries of each network that were not a rematch, which the even share counts; and the pairs of
    // players who met in a room of another network that a random search came into this minute. Players who have met
    // may play once more: an entry into a room whose master the newcomer has met and not met again counts neither in
    // the even share nor against the rooms of the master's network found from outside, which bound how many networks'
    // players a network meets, not whether the same players have a rematch.
    std::unordered_map<std::string, int> _metAnewByNetwork;
    Meetings _meetings;
    // The networks whose players walked out of rooms of other networks this minute, which fill no room found from
    // outside and have no rematch past their even share.
    std::unordered_set<std::string> _walkedOutByNetwork;
    // The rooms that searches from outside their network came into this minute, and how many players they brought
    // into each: a room may be filled from outside by kMaxEntriesFromOutsidePerFoundRoom at a time, each so many
    // counting as one more room of its network found from outside.
    std::unordered_map<uint64_t, int> _roomsFoundFromOutside;
    // The rooms of other networks in which the game's kind of search or room met another kind this minute, and how
    // many: they are few a minute for all networks together.
    std::unordered_set<uint64_t> _roomsWhereKindsMet;
    int _otherKindsFoundOutside = 0;
    int64_t _foundSince = 0;
    // When rooms are to be looked at again: once their time to be found is over, or a kept place has expired. Each room
    // has one timer at most, by the time and its serial, and a room that is gone has none.
    std::map<std::pair<int64_t, uint64_t>, Room*> _timers;
    std::unordered_map<const Room*, int64_t> _timerOf;
    // Who made each room; the rooms that each network and address holds, and the bytes that they hold.
    std::unordered_map<const Room*, Maker> _makers;
    Holdings _roomsHeld;
    Holdings _roomBytesHeld;
    std::unordered_map<const Session*, Seat> _seats;
    std::unordered_map<std::string, const Session*> _seatOfAccount;
    // The rooms in which each account keeps a place, which go with the places: no more than the rooms hold.
    std::unordered_map<std::string, std::set<std::string>> _keptBy;
    Throttle _roomsMade{protocol::kMaxRoomsMadePerMinute};
    // Rooms made by all the accounts on one address, and on one network.
    Throttle _roomsMadeByAddress;
    Throttle _roomsMadeByNetwork;
    // Of each link that has sent to a room: the events that it may still send at once, as of a time in milliseconds.
    struct EventBudget {
        double events;
        int64_t asOf;
    };
    std::unordered_map<const Session*, EventBudget> _eventBudgets;
    // What each link, account, address and network may still make the relay send at once, in bytes; one that has its
    // whole burst again is forgotten once its table has grown.
    ByteBudgets<const Session*> _sentForLink;
    ByteBudgets<std::string> _sentForAccount;
    ByteBudgets<std::string> _sentForAddress;
    ByteBudgets<std::string> _sentForNetwork;
    // The random searches that the accounts of each address and network may still make at once.
    ByteBudgets<std::string> _searchesOfAddress;
    ByteBudgets<std::string> _searchesOfNetwork;
    // What the links of each network, address and link, and of all together, have made it send in this quarter of a
    // second.
    SharesOfTurn<const Session*> _sentThisTurn;
};

} // namespace service
