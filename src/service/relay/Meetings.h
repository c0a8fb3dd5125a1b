#pragma once

#include "platform/protocol/Limits.h"

#include <string>
#include <unordered_map>

namespace service {

// The pairs of players who met this minute in a room of another network that a random search came into, each of which
// may meet once more: a search comes into the room of a player whom its own player met so, once for each pair, and
// the pair is spent. So honest players of a quiet server have a quick game and a rematch, while a bot whose room they
// filled once catches each of them twice a minute at most. Past `capacity` pairs a new meeting is not remembered, and
// its players get no rematch. The relay's lock guards it.
class Meetings {
public:
    explicit Meetings(size_t capacity = protocol::kMaxMetPairs) : _capacity(capacity) {}

    // Remembers that the two have met, unless they have already this minute: a pair spent stays spent.
    void meet(const std::string& uid, const std::string& other);
    // Whether the two have met and not yet met again.
    bool mayMeetAgain(const std::string& uid, const std::string& other) const;
    // Spends the pair's rematch; false if it had none.
    bool meetAgain(const std::string& uid, const std::string& other);
    void clear() { _pairs.clear(); }
    size_t size() const { return _pairs.size(); }

private:
    size_t _capacity;
    // Each pair under its two players' ids in order, and whether it has met again.
    std::unordered_map<std::string, bool> _pairs;
};

} // namespace service
