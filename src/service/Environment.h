#pragma once

#include "platform/protocol/Limits.h"
#include "service/LogThrottle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace service {

class AccountLinks;
class Throttle;

// What the service takes from the program around it: a clock, a log, and the settings that an operator may change.
// The functions are called on any thread.
struct Environment {
    static int64_t systemMilliseconds();
    static std::shared_ptr<AccountLinks> makeAccountLinks();

    // Wall time, in milliseconds since the epoch.
    std::function<int64_t()> now = systemMilliseconds;

    enum class Severity { Notice, Error };
    // One line for each notable event. Lines hold no secret, and no text that a client chose.
    std::function<void(Severity, const std::string&)> log = [](Severity, const std::string&) {};

    // Links open at once from one network address, and device sign-ins and rooms that it may make in a minute. A
    // server behind a proxy, which all links seem to come from, raises them.
    int linksPerAddress = protocol::kDefaultLinksPerAddress;
    int deviceSignInsPerAddress = protocol::kDefaultDeviceSignInsPerAddress;
    int roomsMadePerAddress = protocol::kDefaultRoomsMadePerAddress;
    // Accounts that one network address may make in an hour, with an e-mail address or by a device's first sign-in.
    int signUpsPerAddress = protocol::kDefaultSignUpsPerAddressPerHour;
    // What the events of the links of one network address may make the relay send a second, counting each event's
    // bytes and a fixed cost for each player that it goes to; and of all links together.
    size_t relayBytesPerAddress = protocol::kDefaultRelayBytesPerAddress;
    size_t relayBytesInAll = protocol::kDefaultRelayBytesInAll;
    // Rooms whose masters are on one network that random searches may find at a time.
    int roomsOfferedPerNetwork = protocol::kDefaultRoomsOfferedPerNetwork;
    // Rooms of one network into which random searches from other networks may bring players in a minute.
    int roomsFoundPerNetwork = protocol::kDefaultRoomsFoundPerNetwork;
    // Random searches that the accounts of one network address may make a second, and twice as many at once.
    int randomSearchesPerAddress = protocol::kDefaultRandomSearchesPerAddress;
    // Rooms that the relay holds at once, for all accounts together.
    size_t maxRooms = protocol::kDefaultMaxRooms;
    // The bytes that all rooms hold at once, as their names and properties and what each holds beside them count.
    size_t maxRoomBytes = protocol::kDefaultMaxRoomBytes;
    // Links on which one account may be signed in at once, and links open at once in all.
    int linksPerAccount = protocol::kDefaultLinksPerAccount;
    int maxLinks = protocol::kDefaultMaxLinks;
    // Addresses are also counted by their network, the first so many bits of an IPv4 or IPv6 address, which may do
    // as much as so many addresses together.
    int networkBits4 = protocol::kDefaultNetworkBits4;
    int networkBits6 = protocol::kDefaultNetworkBits6;
    int addressesPerNetwork = protocol::kDefaultAddressesPerNetwork;
    // What a player's own record may hold.
    size_t recordQuotaBytes = protocol::kDefaultRecordQuotaBytes;
    // What the writes of one account, and of the accounts of one network address, may bring to the store a second, the
    // bytes of every path and text that they write, replaced or not; and of all accounts together, on this server.
    size_t writtenBytesPerAccount = protocol::kDefaultWrittenBytesPerAccount;
    size_t writtenBytesPerAddress = protocol::kDefaultWrittenBytesPerAddress;
    size_t writtenBytesInAll = protocol::kDefaultWrittenBytesInAll;
    // What a player may add outside the record.
    size_t outsideQuotaBytes = protocol::kDefaultOutsideQuotaBytes;
    // What the accounts of all addresses may hold in the database together, in and outside their records.
    size_t databaseBytes = protocol::kDefaultDatabaseBytes;
    // Seconds in which a message that has begun to arrive must have arrived whole.
    int messageDeadlineSeconds = static_cast<int>(protocol::kMessageDeadline.count());

    int64_t seconds() const { return now() / 1000; }
    // The network that an address lies in, as a text; the address itself if it is not one of IP.
    std::string networkOf(const std::string& address) const;
    // Admits an attempt from `address`, and from its network, which may make as many as its share of addresses.
    bool admitFrom(Throttle& byAddress, Throttle& byNetwork, const std::string& address) const;
    void notice(const std::string& line) const { log(Severity::Notice, line); }
    // For a line that what comes from outside causes: `source`, the far end's network address, may cause only so
    // many a second, its network as many as its share of addresses, and all of them together so many more.
    void noticeFrom(const std::string& source, const std::string& line) const
    {
        const std::string network = networkOf(source);
        const auto admitted = network == source ? throttle->admit(source, line, now())
                                                : throttle->admit(source, network, addressesPerNetwork, line, now());
        if (admitted)
            notice(*admitted);
    }
    std::shared_ptr<LogThrottle> throttle = std::make_shared<LogThrottle>();
    // Who is signed in on which links, for `linksPerAccount`.
    std::shared_ptr<AccountLinks> accountLinks = makeAccountLinks();
    void error(const std::string& line) const { log(Severity::Error, line); }
};

} // namespace service
