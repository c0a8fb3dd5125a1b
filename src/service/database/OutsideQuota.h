#pragma once

#include "platform/protocol/Limits.h"
#include "service/store/Change.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace service {

class Store;

// Holds what each player adds outside their own record (best-list entries, join logs, logs, and the shared counters
// that they make) to a number of bytes, counted as the record quota counts them: the bytes of each value's path and
// text. A write is charged what it adds less what it replaces, so that changing a value costs nothing more. What all
// the accounts write from one network address is held to so many accounts' quotas together, and what they write from
// one network to its share of addresses, so that free accounts give no more room than one address's few. The store
// keeps each account's figure, and each address's and network's, in the same transaction as the write, so that they
// hold over restarts and for all the servers of one database.
class OutsideQuota {
public:
    // Who writes: the account, and the address and network of its link; an address that is not one of IP is its own
    // network, and a write with no address counts for its account alone.
    struct Writer {
        const std::string& uid;
        const std::string& address;
        const std::string& network;
    };

    OutsideQuota(size_t bytes, int addressesPerNetwork, size_t databaseBytes = protocol::kDefaultDatabaseBytes);

    // Why the changes that `writer` wants to make may not be made; if they may, they are counted.
    std::optional<std::string> admit(Store& store, const Writer& writer, std::span<const Change> changes) const;

private:
    int64_t _bytes;
    int64_t _bytesPerAddress;
    int64_t _bytesPerNetwork;
    // What an address may hold past its network's share, and the room for all such addresses of a network.
    int64_t _bytesOfAFirst;
    int64_t _bytesPastNetworkShare;
    // What all addresses may hold in the database together, in and outside their records.
    int64_t _databaseBytes;
};

} // namespace service
